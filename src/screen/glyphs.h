// Code page 437 glyphs of the VGA console fonts, generated at build time.
#pragma once

#include <cstdint>

namespace wx {

// Row bytes of each glyph, most significant bit leftmost.
extern const std::uint8_t kGlyphs8x8[256][8];
extern const std::uint8_t kGlyphs8x16[256][16];

}  // namespace wx
