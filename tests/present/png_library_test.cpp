// The table of libpng's functions, which pictures of the screen load when first
// written. This test links the library itself: every entry must be the very
// function its type says, or a call through it goes astray.
#include "present/png_library.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace wx {
namespace {

template <typename F>
std::pair<const void*, const void*> entry(F loaded, F linked) {
  return {reinterpret_cast<const void*>(loaded), reinterpret_cast<const void*>(linked)};
}

TEST(PngLibrary, EachEntryIsTheFunctionOfItsName) {
  ASSERT_EQ(loadPng(), "");
  ASSERT_EQ(loadPng(), "");  // loaded once; a second call is free
  const std::vector<std::pair<const void*, const void*>> entries = {
      entry(png.create_write_struct, &png_create_write_struct),
      entry(png.create_info_struct, &png_create_info_struct),
      entry(png.destroy_write_struct, &png_destroy_write_struct),
      entry(png.set_longjmp_fn, &png_set_longjmp_fn),
      entry(png.longjmp, &png_longjmp),
      entry(png.error, &png_error),
      entry(png.set_write_fn, &png_set_write_fn),
      entry(png.get_io_ptr, &png_get_io_ptr),
      entry(png.set_IHDR, &png_set_IHDR),
      entry(png.set_PLTE, &png_set_PLTE),
      entry(png.write_info, &png_write_info),
      entry(png.write_row, &png_write_row),
      entry(png.write_end, &png_write_end),
  };
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].first, entries[i].second) << i;
}

}  // namespace
}  // namespace wx
