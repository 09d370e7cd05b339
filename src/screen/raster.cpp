/*
 * Turns the console model into one buffer of palette indexes, copying the graphics screen's pixels
 * or drawing each text cell from its glyph, at the height screenImageHeight gives for the mode.
 */
#include "screen/raster.h"

#include <algorithm>

#include "screen/glyphs.h"

namespace wx {
namespace {

void drawTextScreen(const Console& console, bool blinkOn, ScreenImage& image) {
  for (int row = 1; row <= Console::kTextRows; ++row) {
    for (int column = 1; column <= Console::kColumns; ++column) {
      const TextCell& c = console.cell(row, column);
      // In the blink's off phase the glyph takes its background colour, so it vanishes while the
      // cell stays painted.
      const std::uint8_t fg = c.blink && !blinkOn ? c.bg : c.fg;
      // Rows and columns count from 1: row 2, column 3 starts at 16 * 640 + 16 = 10256.
      std::uint8_t* p = &image.pixels[static_cast<std::size_t>((row - 1) * kTextCellHeight) * image.width +
                                      static_cast<std::size_t>(column - 1) * 8];
      for (int dy = 0; dy < kTextCellHeight; ++dy, p += image.width) {
        const std::uint8_t bits = kGlyphs8x16[c.ch][dy];
        for (int dx = 0; dx < 8; ++dx) p[dx] = (bits & (0x80 >> dx)) ? fg : c.bg;
      }
    }
  }
}

}  // namespace

int screenImageHeight(const Console& console) {
  return console.mode() == ScreenMode::Text ? Console::kTextRows * kTextCellHeight : Console::kHeight;
}

void drawScreen(const Console& console, bool blinkOn, ScreenImage& image) {
  image.width = Console::kWidth;
  image.height = screenImageHeight(console);
  // Must come before either branch, as both write into existing elements.
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  if (console.mode() == ScreenMode::Graphics) {
    std::copy(console.pixels().begin(), console.pixels().end(), image.pixels.begin());
  } else {
    drawTextScreen(console, blinkOn, image);
  }
}

}  // namespace wx
