// The screen model as a picture in palette indexes, the one drawing of it that
// the window and the PNG snapshots both show.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/console.h"

namespace wx {

// Palette indexes (kVgaPalette), row by row.
struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Pixel rows of a text cell on each screen.
inline constexpr int kTextCellHeight = 16;
inline constexpr int kGraphicsCellHeight = 8;

// Height of the picture of the current screen: 480 on the graphics screen, 400
// (25 rows of 8x16 glyphs) on the text screen; it is always 640 wide.
int screenImageHeight(const Console& console);

// Draws the screen into image, reusing its storage: the graphics screen's
// pixels as they are, or each text cell's 8x16 glyph in its colours. While
// blinkOn is false, blinking text shows only its background.
void drawScreen(const Console& console, bool blinkOn, ScreenImage& image);

}  // namespace wx
