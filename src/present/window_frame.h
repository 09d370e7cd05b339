// What the window shows, as pixels: the screen model with its blinking colours
// and the text cursor, scaled up by a whole number. Pure, so it can be compared
// with the screen model without a display.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/console.h"

namespace wx {

// The screen in palette indexes (kVgaPalette), unscaled: 640x480 of the graphics
// screen, or 640x400 of the text screen in the 8x16 glyphs.
struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row by row
};

// Fills image with what the window shows in the given half of the blink cycle:
// while blinkOn is false, blinking text shows only its background and the
// cursor is hidden; while it is true, the cursor underlines the cell where
// input goes, in the current foreground colour. Reuses image's storage.
void screenImage(const Console& console, bool blinkOn, ScreenImage& image);

// Whether the blink phase changes anything on the current screen.
bool blinkShows(const Console& console);

// Size of the window's picture at a scale.
int frameWidth(const Console& console, int scale);
int frameHeight(const Console& console, int scale);

// Rows [firstRow, endRow) of the image, each pixel scale x scale times, as
// 0x00RRGGBB pixels into out, which holds frame rows from firstRow * scale on
// (image.width * scale pixels each).
void scaleRows(const ScreenImage& image, int scale, int firstRow, int endRow, std::uint32_t* out);

// The whole picture: frameWidth x frameHeight pixels of 0x00RRGGBB.
void renderFrame(const Console& console, int scale, bool blinkOn, std::uint32_t* out);

}  // namespace wx
