/*
 * Turns the console model into palette-index pixels, then into scaled 32-bit colour, without
 * touching a display. windowImage draws the screen and lays the cursor over it; scaleRows expands
 * a chosen range of those rows, so a caller can convert just the bands that changed. Nothing is
 * kept between calls except the colour table, built on first use.
 */
#include "present/window_frame.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace wx {
namespace {

// Pixel rows of the cursor's underline within a cell: the VGA text cursor's
// scan lines, and the lowest row of an 8x8 cell.
constexpr int kTextCursorFirst = 13, kTextCursorEnd = 15;
constexpr int kGraphicsCursorFirst = 7, kGraphicsCursorEnd = 8;

const std::array<std::uint32_t, 16>& rgbPalette() {
  static const std::array<std::uint32_t, 16> palette = [] {
    std::array<std::uint32_t, 16> p{};
    for (std::size_t i = 0; i < p.size(); ++i) {
      p[i] = static_cast<std::uint32_t>(kVgaPalette[i].r) << 16 | static_cast<std::uint32_t>(kVgaPalette[i].g) << 8 |
             kVgaPalette[i].b;
    }
    return p;
  }();
  return palette;
}

void drawCursor(const Console& console, ScreenImage& image) {
  int row = console.cursorRow();
  int column = console.cursorColumn();
  // Past the last column the next character goes to the start of the next row.
  if (column > Console::kColumns) {
    // From row 2, column 81, the bar moves to row 3, column 1; on the last row it stays under
    // column 80 instead.
    if (row < console.rows()) {
      ++row;
      column = 1;
    } else {
      column = Console::kColumns;
    }
  }
  // The clamps keep the writes below inside the picture, which must already have the size of the
  // current mode.
  row = std::clamp(row, 1, console.rows());
  column = std::clamp(column, 1, Console::kColumns);
  const bool text = console.mode() == ScreenMode::Text;
  const int cellHeight = text ? kTextCellHeight : kGraphicsCellHeight;
  const int first = text ? kTextCursorFirst : kGraphicsCursorFirst;
  const int end = text ? kTextCursorEnd : kGraphicsCursorEnd;
  const auto colour = static_cast<std::uint8_t>(console.foreground() & 15);
  for (int dy = first; dy < end; ++dy) {
    // For row 2, column 3 of the graphics screen, dy is 7 and the bar starts at pixel row 15, x
    // 16.
    std::uint8_t* p = &image.pixels[static_cast<std::size_t>((row - 1) * cellHeight + dy) * image.width +
                                    static_cast<std::size_t>(column - 1) * 8];
    std::memset(p, colour, 8);
  }
}

}  // namespace

int frameWidth(const Console& /*console*/, int scale) { return Console::kWidth * scale; }
int frameHeight(const Console& console, int scale) { return screenImageHeight(console) * scale; }

bool blinkShows(const Console& console) {
  if (console.cursorShown()) return true;
  if (console.mode() != ScreenMode::Text) return false;
  // Stops at the first blinking cell; only a screen without any is scanned to its end.
  for (int row = 1; row <= Console::kTextRows; ++row) {
    for (int column = 1; column <= Console::kColumns; ++column) {
      if (console.cell(row, column).blink) return true;
    }
  }
  return false;
}

void windowImage(const Console& console, bool blinkOn, ScreenImage& image) {
  drawScreen(console, blinkOn, image);
  if (blinkOn && console.cursorShown()) drawCursor(console, image);
}

void scaleRows(const ScreenImage& image, int scale, int firstRow, int endRow, std::uint32_t* out) {
  const auto& palette = rgbPalette();
  const std::size_t outWidth = static_cast<std::size_t>(image.width) * scale;
  for (int y = firstRow; y < endRow; ++y) {
    const std::uint8_t* src = &image.pixels[static_cast<std::size_t>(y) * image.width];
    // Output is counted from firstRow, so out needs room for (endRow - firstRow) * scale rows. At
    // scale 2, the second source row starts at output row 2.
    std::uint32_t* row = out + static_cast<std::size_t>(y - firstRow) * scale * outWidth;
    std::uint32_t* p = row;
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t rgb = palette[src[x] & 15];
      for (int k = 0; k < scale; ++k) *p++ = rgb;
    }
    // The first output row is finished by now and is copied scale - 1 times; at scale 1 nothing is
    // copied.
    for (int k = 1; k < scale; ++k) std::memcpy(row + k * outWidth, row, outWidth * sizeof(std::uint32_t));
  }
}

}  // namespace wx
