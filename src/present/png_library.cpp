/*
 * Fills one shared table with libpng's function addresses on the first loadPng() call; callers
 * read it through png, a const reference, and must call loadPng() first.
 */
#include "present/png_library.h"

#include "os/dynamic_library.h"

namespace wx {
namespace {

// Same order as PngLibrary's members.
constexpr const char* kNames[] = {
    "png_create_write_struct",
    "png_create_info_struct",
    "png_destroy_write_struct",
    "png_set_longjmp_fn",
    "png_longjmp",
    "png_error",
    "png_set_write_fn",
    "png_get_io_ptr",
    "png_set_IHDR",
    "png_set_PLTE",
    "png_write_info",
    "png_write_row",
    "png_write_end",
};

PngLibrary table{};

}  // namespace

const PngLibrary& png = table;

// A failure is kept too: later calls return the same text without trying again.
const std::string& loadPng() {
  static const std::string failure = loadTable(kPngSoname, "libpng16-16", table, kNames);
  return failure;
}

}  // namespace wx
