/*
 * Draws on an in-memory Console and reads it back cell by cell and pixel by pixel, first in text
 * mode, then on the 640x480 graphics screen with its 80x60 cells of 8x8 pixels.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

namespace wx {
namespace {

// The print still lands in cell 1,1, so the ignored line has not moved the text cursor either.
TEST(Console, GraphicsPrimitivesDrawNothingOnTheTextScreen) {
  Console c;
  c.line(0, 0, 10, 10, 15);
  c.print("x");
  EXPECT_EQ(c.mode(), ScreenMode::Text);
  EXPECT_EQ(c.cell(1, 1).ch, 'x');
}

}  // namespace
}  // namespace wx

namespace wx {
namespace {

// Vertical and horizontal runs are clamped to the screen and take the text
// mark off every cell they cross, and only those.
TEST(Console, AxisLinesClampToTheScreenAndMarkTheCellsTheyCross) {
  struct Case {
    float x1, y1, x2, y2;
    int firstX, firstY, lastX, lastY;  // the run on screen, inclusive
  };
  const Case cases[] = {
      {100, -50, 100, 20, 100, 0, 100, 20},     {100, 600, 100, 470, 100, 470, 100, 479},
      {-30, 100, 10, 100, 0, 100, 10, 100},     {700, 100, 630, 100, 630, 100, 639, 100},
      {17, 9, 17, 9, 17, 9, 17, 9},
  };
  for (const Case& c : cases) {
    Console console;
    console.graphicsScreen();
    // Marks all 4800 cells as text first; otherwise a cell the line wrongly spared or cleared
    // would look the same.
    for (int row = 1; row <= 60; ++row) {
      console.locate(static_cast<float>(row), 1);
      console.print(std::string(80, ' '));
    }
    console.line(c.x1, c.y1, c.x2, c.y2, 9);
    int lit = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) lit += console.pixel(x, y) == 9;
    EXPECT_EQ(lit, (c.lastX - c.firstX + 1) * (c.lastY - c.firstY + 1)) << c.x1 << "," << c.y1;
    EXPECT_EQ(console.pixel(c.firstX, c.firstY), 9);
    EXPECT_EQ(console.pixel(c.lastX, c.lastY), 9);
    for (int row = 1; row <= 60; ++row)
      for (int col = 1; col <= 80; ++col) {
        // Cells count from 1, pixels from 0. The run 630 to 639 at y 100 covers 630/8 = 78 to 79
        // and 100/8 = 12, so only cells 79 and 80 of row 13 lose the mark.
        const bool crossed = col - 1 >= c.firstX / 8 && col - 1 <= c.lastX / 8 && row - 1 >= c.firstY / 8 &&
                             row - 1 <= c.lastY / 8;
        EXPECT_EQ(console.cell(row, col).text, !crossed) << row << "," << col;
      }
  }
}

}  // namespace
}  // namespace wx
