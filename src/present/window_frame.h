// What the window shows, as pixels: the screen's picture with its blinking
// colours and the text cursor, scaled up by a whole number. Pure, so it can be compared
// with the screen model without a display.
#pragma once

#include <cstdint>

#include "screen/console.h"
#include "screen/raster.h"

namespace wx {

// Fills image with what the window shows in the given half of the blink cycle:
// the screen (see drawScreen) and, while blinkOn is true and the cursor is
// shown, the cursor underlining the cell where input goes, in the current
// foreground colour. Reuses image's storage.
void windowImage(const Console& console, bool blinkOn, ScreenImage& image);

// Whether the blink phase changes anything on the current screen.
bool blinkShows(const Console& console);

// Size of the window's picture at a scale.
int frameWidth(const Console& console, int scale);
int frameHeight(const Console& console, int scale);

// Rows [firstRow, endRow) of the image, each pixel scale x scale times, as
// 0x00RRGGBB pixels into out, which holds frame rows from firstRow * scale on
// (image.width * scale pixels each).
void scaleRows(const ScreenImage& image, int scale, int firstRow, int endRow, std::uint32_t* out);

}  // namespace wx
