/*
 * Compares the picture drawScreen makes with the console it came from, for the text and the
 * graphics screen in both blink phases. The two fill functions prepare the screens. The text
 * picture is checked against a second, slower calculation from cells and glyph rows, the graphics
 * picture against the console's own pixels.
 */
#include "screen/raster.h"

#include <gtest/gtest.h>

#include "screen/glyphs.h"

namespace wx {
namespace {

// Text in several colours, blinking and not, with code page 437 letters.
void fillTextScreen(Console& c) {
  c.setColour(12, 1);
  c.print("Erfassung von Meteodaten f\x81r CONRAD");
  c.setColour(16 + 14, 1);  // blinking yellow on blue
  c.locate(10, 53);
  c.print("Anemometer 0,1,2 (0)    :");
  c.setColour(0, 15);
  // Eleven characters from column 70 end exactly in column 80, so the last cell of the screen is
  // covered.
  c.locate(25, 70);
  c.print("\xDB\xB0\xB1\xB2 H\x94he \x84");
}

void fillGraphicsScreen(Console& c) {
  c.graphicsScreen();
  c.line(0, 0, 639, 479, 14);
  c.fillBox(100, 100, 160, 140, 4);
  c.setColour(16 + 10);  // no blinking on the graphics screen
  c.locate(57, 61);
  c.print("0.25 \xF8");
}

TEST(DrawScreen, ShowsTheGraphicsPixelsOrEachCellsGlyphInItsColours) {
  for (bool graphics : {false, true}) {
    for (bool blinkOn : {true, false}) {
      SCOPED_TRACE(::testing::Message() << (graphics ? "graphics" : "text") << (blinkOn ? ", lit" : ", dark"));
      Console console;
      if (graphics) {
        fillGraphicsScreen(console);
      } else {
        fillTextScreen(console);
      }
      ScreenImage image;
      // A picture of the other screen before: its storage is reused.
      Console other;
      // The other console has the other height, so the image must change between 400 and 480 rows
      // when it is reused.
      if (!graphics) other.graphicsScreen();
      drawScreen(other, true, image);
      drawScreen(console, blinkOn, image);
      ASSERT_EQ(image.width, 640);
      ASSERT_EQ(image.height, graphics ? 480 : 400);
      ASSERT_EQ(screenImageHeight(console), image.height);
      ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
      if (graphics) {
        EXPECT_EQ(image.pixels, console.pixels());
        continue;
      }
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          const TextCell& cell = console.cell(y / 16 + 1, x / 8 + 1);
          // The highest bit is the leftmost pixel. At x = 10, y = 20 this is the cell in row 2,
          // column 2, glyph row 4 and mask 0x20.
          const bool glyph = kGlyphs8x16[cell.ch][y % 16] & (0x80 >> (x % 8));
          // In the dark phase a blinking character vanishes into its background; others stay lit.
          const std::uint8_t want = glyph && (blinkOn || !cell.blink) ? cell.fg : cell.bg;
          ASSERT_EQ(image.pixels[static_cast<std::size_t>(y) * image.width + x], want) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace wx
