// Snapshot writers. The PNG is a plain 8-bit palette image with the 16 VGA
// colours, so a test can compare it index by index.
#include "present/snapshot.h"

#include <csetjmp>
#include <cstdio>

#include "base/errors.h"
#include "os/files.h"
#include "present/png_library.h"
#include "screen/cp437.h"

namespace wx {
namespace {

// Case counts: "s.TXT" does not end in ".txt" and so becomes a PNG.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// libpng reports errors by longjmp, so nothing in here may need a destructor.
const char* encodePng(std::string& out, const ScreenImage& image) {
  if (const std::string& missing = loadPng(); !missing.empty()) return missing.c_str();
  // Outlives the return, as the caller gets a pointer into it; one per thread, so encoders running
  // side by side don't overwrite each other's text. It holds until the next error on the same
  // thread.
  static thread_local char message[200];
  png_structp p = png.create_write_struct(
      PNG_LIBPNG_VER_STRING, nullptr,
      [](png_structp p, png_const_charp msg) {
        std::snprintf(message, sizeof message, "%s", msg);
        png.longjmp(p, 1);
      },
      [](png_structp, png_const_charp) {});
  if (!p) return "out of memory";
  png_infop info = png.create_info_struct(p);
  if (!info) {
    png.destroy_write_struct(&p, nullptr);
    return "out of memory";
  }
  // What png_jmpbuf(p) says, through the table.
  if (setjmp(*png.set_longjmp_fn(p, std::longjmp, sizeof(std::jmp_buf)))) {
    // Reached by longjmp from any libpng call below. p and info are unchanged since setjmp, so
    // their values still hold here. Bytes already appended to out stay there.
    png.destroy_write_struct(&p, &info);
    return message;
  }
  png.set_write_fn(
      p, &out,
      [](png_structp p, png_bytep data, png_size_t size) {
        // An exception must not pass through libpng's C frames, and png.error leaves by longjmp,
        // which must not jump out of a catch block. So the handler only notes the failure, and the
        // error is raised after it has ended.
        bool stored = true;
        try {
          static_cast<std::string*>(png.get_io_ptr(p))->append(reinterpret_cast<const char*>(data), size);
        } catch (...) {
          stored = false;
        }
        if (!stored) png.error(p, "out of memory");
      },
      [](png_structp) {});
  png.set_IHDR(p, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = {kVgaPalette[i].r, kVgaPalette[i].g, kVgaPalette[i].b};
  png.set_PLTE(p, info, palette, 16);
  png.write_info(p, info);
  // One byte per pixel, the palette index, so row y starts at y * width. The cast comes first so
  // the product is not computed in int.
  for (int y = 0; y < image.height; ++y) {
    png.write_row(p, image.pixels.data() + static_cast<std::size_t>(y) * image.width);
  }
  png.write_end(p, nullptr);
  png.destroy_write_struct(&p, &info);
  return nullptr;
}

std::string numberedSnapshotPath(const std::string& path, int n) {
  char number[16];
  std::snprintf(number, sizeof number, "-%03d", n);
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // A leading dot starts a hidden name, not an ending.
  const bool hasEnding = dot != std::string::npos && dot > nameStart;
  // A dot in a directory is no ending either: in "out.d/shot" the last dot lies before the name,
  // so 7 gives "out.d/shot-007". From 1000 on the number simply grows longer.
  if (!hasEnding) return path + number;
  return path.substr(0, dot) + number + path.substr(dot);
}

std::string snapshotText(const Console& console) {
  std::string out;
  const bool graphics = console.mode() == ScreenMode::Graphics;
  for (int row = 1; row <= console.rows(); ++row) {
    std::string line;
    for (int column = 1; column <= Console::kColumns; ++column) {
      const TextCell& c = console.cell(row, column);
      line += static_cast<char>(graphics && !c.text ? ' ' : c.ch);
    }
    // In a row of blanks only, npos + 1 wraps to 0 and the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += cp437ToUtf8(line);
    out += '\n';
  }
  return out;
}

ScreenImage snapshotImage(const Console& console) {
  ScreenImage image;
  drawScreen(console, true, image);
  return image;
}

std::string snapshotBytes(const Console& console, const std::string& path) {
  if (endsWith(path, ".txt")) return snapshotText(console);
  std::string bytes;
  // Bytes from a failed encoding are dropped with the throw, and the message is copied into the
  // exception.
  if (const char* error = encodePng(bytes, snapshotImage(console))) throw PlatformError(path + ": " + error);
  return bytes;
}

// The bytes are complete before replaceFile starts, so a failed encoding leaves an existing file
// as it was.
void writeSnapshot(const Console& console, const std::string& path) { replaceFile(path, snapshotBytes(console, path)); }

}  // namespace wx
