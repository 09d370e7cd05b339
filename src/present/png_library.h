// libpng, loaded when a picture of the screen is first written (--snapshot,
// the web's /screen.png) rather than at every start of wx42. The header gives
// the types; each function encodePng calls is looked up once into the table.
#pragma once

#include <png.h>

#include <string>

namespace wx {

// The library as the package libpng16-16 installs it.
inline constexpr const char* kPngSoname = "libpng16.so.16";

// Named as the library names them without "png_": png.write_row(...) calls
// png_write_row(...).
struct PngLibrary {
  decltype(&png_create_write_struct) create_write_struct;
  decltype(&png_create_info_struct) create_info_struct;
  decltype(&png_destroy_write_struct) destroy_write_struct;
  decltype(&png_set_longjmp_fn) set_longjmp_fn;
  decltype(&png_longjmp) longjmp;
  decltype(&png_error) error;
  decltype(&png_set_write_fn) set_write_fn;
  decltype(&png_get_io_ptr) get_io_ptr;
  decltype(&png_set_IHDR) set_IHDR;
  decltype(&png_set_PLTE) set_PLTE;
  decltype(&png_write_info) write_info;
  decltype(&png_write_row) write_row;
  decltype(&png_write_end) write_end;
};

// Loads the library once, by whichever thread comes first. Returns "" when it
// is there, else one line naming the Debian package.
const std::string& loadPng();

// The functions; filled by loadPng(), to be called only after it worked.
extern const PngLibrary& png;

}  // namespace wx
