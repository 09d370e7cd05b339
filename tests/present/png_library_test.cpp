// The table of libpng's functions, which pictures of the screen load when first
// written. This test links the library itself: every entry must be the very
// function its type says, or a call through it goes astray.
#include "present/png_library.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/library_table.h"

namespace wx {
namespace {

using test::entry;

TEST(PngLibrary, EachEntryIsTheFunctionOfItsName) {
  ASSERT_EQ(loadPng(), "");
  ASSERT_EQ(loadPng(), "");  // loaded once; a second call is free
  const std::vector<test::TableEntry> entries = {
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
  test::expectEachEntryLinked(entries);
}

}  // namespace
}  // namespace wx
