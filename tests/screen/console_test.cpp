/*
 * Drives a Console with no keyboard or window and checks what it leaves behind: characters,
 * colours and blinking in the text cells, lit pixels on the graphics screen, and the cursor. Tests
 * on the GraphicsScreen fixture start with graphicsScreen() already called; plain Console tests
 * build their own object and switch mode themselves. Drawing is read back through pixel() or as a
 * set from litPixels(), so a stray pixel fails a test as surely as a lost one. Rows and columns
 * count from 1 and pixels from 0; on the graphics screen a cell covers 8 by 8 pixels.
 */
#include "screen/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "screen/glyphs.h"

namespace wx {
namespace {

using Pixel = std::pair<int, int>;

// Colour 0 counts as unlit, so blanks and erased areas do not show up here. The set holds
// everything drawn since the last clear, not just the latest call.
std::set<Pixel> litPixels(const Console& c) {
  std::set<Pixel> lit;
  for (int y = 0; y < Console::kHeight; ++y)
    for (int x = 0; x < Console::kWidth; ++x)
      if (c.pixel(x, y) != 0) lit.insert({x, y});
  return lit;
}

// GoogleTest builds a new fixture for each test, so each starts with an empty graphics screen.
// Cases looped over inside one test share the console and must clear it themselves.
class GraphicsScreen : public ::testing::Test {
 protected:
  void SetUp() override { console.graphicsScreen(); }
  Console console;
};

TEST(Console, GraphicsPrimitivesDrawNothingOnTheTextScreen) {
  Console c;
  c.locate(5, 5);
  c.print("x");
  // Read after the print, so that an unchanged value speaks for the drawing calls alone.
  const auto before = c.revision();
  c.point(1, 1, 15);
  c.line(0, 0, 10, 10, 15);
  c.box(0, 0, 10, 10, 15);
  c.fillBox(0, 0, 639, 479, 15);
  c.circle(20, 20, 5, 15);
  EXPECT_EQ(c.mode(), ScreenMode::Text);
  // The text screen holds no pixel buffer, yet pixel() must still answer 0 instead of reading from
  // it.
  EXPECT_TRUE(c.pixels().empty());
  EXPECT_EQ(c.pixel(1, 1), 0);
  EXPECT_EQ(c.revision(), before);
  EXPECT_EQ(c.rowText(1), std::string(80, ' '));
  EXPECT_EQ(c.cell(5, 5).ch, 'x');
}

TEST(Console, RoundsHalvesToEven) {
  struct Case {
    float value;
    int expected;
  };
  // Ties go to the even neighbour: 18.5 gives 18 but 19.5 gives 20. 2.5000002f is the next float
  // above 2.5, no longer a tie, so it gives 3. NaN becomes 0, and huge values stop at 1000000000
  // either way, which still fits an int.
  const std::vector<Case> cases = {
      {18.5f, 18}, {19.5f, 20}, {0.5f, 0}, {-0.5f, 0}, {-1.5f, -2}, {2.4999999f, 2}, {2.5000002f, 3},
      {std::numeric_limits<float>::quiet_NaN(), 0}, {1e30f, 1000000000}, {-1e30f, -1000000000},
  };
  for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.value), c.expected) << c.value;
}

TEST_F(GraphicsScreen, CoordinatesAndColoursRoundHalfToEven) {
  // The point lands on (18, 20) in colour 14. The line runs from x 0 to 4 at y 2, with 13.5 also
  // becoming colour 14. The box spans 100 to 102 both ways, nine pixels, because 100.5 goes down
  // and 101.5 goes up.
  console.point(18.5f, 19.5f, 14.5f);
  console.line(0.5f, 2.5f, 3.5f, 2.5f, 13.5f);
  console.fillBox(100.5f, 100.5f, 101.5f, 101.5f, 3);
  const std::set<Pixel> expected = {{18, 20}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2},
                                    {100, 100}, {101, 100}, {100, 101}, {101, 101}, {102, 100},
                                    {102, 101}, {100, 102}, {101, 102}, {102, 102}};
  EXPECT_EQ(litPixels(console), expected);
  EXPECT_EQ(console.pixel(18, 20), 14);
  EXPECT_EQ(console.pixel(0, 2), 14);
  console.locate(2.5f, 3.5f);
  EXPECT_EQ(console.cursorRow(), 2);
  EXPECT_EQ(console.cursorColumn(), 4);
}

TEST_F(GraphicsScreen, LinesAreClippedAtTheEdges) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float x1, y1, x2, y2;
    std::vector<Pixel> lit;    // among others
    std::size_t count;         // pixels lit in all
  };
  // Clipping must keep the slope. From (320, 240) towards (2e30, 1e30) the line rises one pixel in
  // two, so x 600 gives y 240 + 140 = 380. Limiting each end to 1000000000 separately would make
  // the slope about 1 and put y at 520, off the screen. Huge finite ends still draw; a NaN or
  // infinite end drops the whole line.
  const std::vector<Case> cases = {
      {"to x 640", 600, 10, 640, 10, {{600, 10}, {639, 10}}, 40},
      {"to y 480", 7, 470, 7, 480, {{7, 470}, {7, 479}}, 10},
      {"diagonal to the corner", 0, 0, 640, 480, {{0, 0}, {639, 479}}, 640},
      {"diagonal through the screen", -100, -100, 700, 700, {{0, 0}, {479, 479}}, 480},
      {"huge horizontal", -1e30f, 5, 1e30f, 5, {{0, 5}, {639, 5}}, 640},
      {"huge vertical", 9, 1e30f, 9, -1e30f, {{9, 0}, {9, 479}}, 480},
      {"huge diagonal", -1e30f, -1e30f, 1e30f, 1e30f, {{0, 0}, {479, 479}}, 480},
      {"huge end, nearly level", 320, 240, 1e30f, 241, {{320, 240}, {639, 240}}, 320},
      {"huge end, slope one half", 320, 240, 2e30f, 1e30f, {{320, 240}, {600, 380}}, 320},
      {"huge steep", 100, -1e30f, 101, 1e30f, {{100, 0}, {100, 479}}, 480},
      {"wholly outside", 700, -5, 900, 600, {}, 0},
      {"nan", nan, 0, 10, 10, {}, 0},
      {"infinite", 0, 0, inf, 10, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, pixels from earlier cases would be counted too.
    console.clear();
    console.line(c.x1, c.y1, c.x2, c.y2, 15);
    const auto lit = litPixels(console);
    for (const Pixel& p : c.lit) EXPECT_TRUE(lit.count(p)) << p.first << "," << p.second;
    EXPECT_EQ(lit.size(), c.count);
  }
}

// Every combination of awkward ends: no crash, no hang (run it under the sanitizers).
TEST_F(GraphicsScreen, LinesBetweenExtremeEndsStayCheap) {
  // Nine values in four coordinates make 6561 lines. Some ends, such as -2.5e9, do not fit a
  // 32-bit int, so converting them unchecked would be undefined.
  const std::vector<float> ends = {-3.4e38f, -1e30f, -2.5e9f, -2048.5f, -0.5f, 319.5f, 639.5f, 4000.0f, 1e30f};
  for (float x1 : ends)
    for (float y1 : ends)
      for (float x2 : ends)
        for (float y2 : ends) console.line(x1, y1, x2, y2, 15);
  EXPECT_EQ(console.pixels().size(), static_cast<std::size_t>(Console::kWidth * Console::kHeight));
  EXPECT_EQ(console.pixel(0, 0), 15);
  EXPECT_EQ(console.pixel(639, 479), 15);
}

TEST_F(GraphicsScreen, OtherPrimitivesSurviveHugeAndInvalidValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  console.point(1e30f, 5, 15);
  // Must be dropped, not rounded: roundHalfEven turns NaN into 0, which would light (0, 5).
  console.point(nan, 5, 15);
  console.circle(1e30f, 1e30f, 5, 15);
  console.circle(320, 240, nan, 15);
  console.circle(320, 240, 1e30f, 15);
  console.fillBox(nan, 0, 10, 10, 15);
  // All four edges of the outline lie far outside, so nothing shows. The filled box below has the
  // same corners in reverse order and covers the whole screen.
  console.box(-1e30f, -1e30f, 1e30f, 1e30f, 15);
  EXPECT_TRUE(litPixels(console).empty());
  console.fillBox(1e30f, 1e30f, -1e30f, -1e30f, 4);
  EXPECT_EQ(litPixels(console).size(), static_cast<std::size_t>(Console::kWidth * Console::kHeight));
}

TEST_F(GraphicsScreen, WindDialCircle) {
  // The rightmost point is 610 + 29 = 639, the last column, so the dial just fits and clipping
  // must not cost it that pixel.
  console.circle(610, 444, 29, 15);
  const auto lit = litPixels(console);
  for (const Pixel& p : {Pixel{610, 415}, Pixel{639, 444}, Pixel{610, 473}, Pixel{581, 444}})
    EXPECT_TRUE(lit.count(p)) << p.first << "," << p.second;
  EXPECT_FALSE(lit.count({610, 444}));
  // Mirroring about the centre maps x to 2 * 610 - x and y to 2 * 444 - y.
  for (const Pixel& p : lit) {
    // Symmetric about the centre, and every point at the radius within half a pixel.
    EXPECT_TRUE(lit.count({1220 - p.first, p.second}));
    EXPECT_TRUE(lit.count({p.first, 888 - p.second}));
    EXPECT_NEAR(std::hypot(p.first - 610, p.second - 444), 29.0, 0.75);
  }
  // Clipped at the right edge: nothing wraps to the left of the screen.
  console.clear();
  // Spans x 627 to 643. In a buffer stored row by row, an unclipped x of 640 or more would land at
  // the start of the next row.
  console.circle(635, 10, 8, 15);
  for (const Pixel& p : litPixels(console)) EXPECT_GE(p.first, 627);
}

TEST_F(GraphicsScreen, BoxAndFilledBox) {
  console.box(20, 15, 10, 10, 4);  // corners in any order
  const auto lit = litPixels(console);
  // The box is 11 pixels wide and 6 high: two full rows of 11, plus two sides of 4 without the
  // corners already counted.
  EXPECT_EQ(lit.size(), 11u * 2 + 4u * 2);
  for (const Pixel& p : {Pixel{10, 10}, Pixel{20, 10}, Pixel{10, 15}, Pixel{20, 15}, Pixel{15, 10}, Pixel{20, 12}})
    EXPECT_TRUE(lit.count(p));
  EXPECT_EQ(console.pixel(15, 12), 0);

  console.fillBox(630, 470, 700, 500, 9);
  EXPECT_EQ(console.pixel(639, 479), 9);
  EXPECT_EQ(console.pixel(630, 470), 9);
  EXPECT_EQ(console.pixel(629, 470), 0);
}

TEST_F(GraphicsScreen, PrintPaintsWholeCellsOnColourZero) {
  console.line(0, 4, 639, 4, 2);  // through the middle of text row 1
  console.fillBox(0, 8, 639, 15, 1);  // all of text row 2
  console.setColour(14);
  console.locate(1, 2);
  console.print("A ");
  console.locate(2, 1);
  console.print("\xDB");  // full block
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The top bit of a glyph row is its leftmost pixel, hence 0x80 shifted right by x.
      const bool on = kGlyphs8x8['A'][y] & (0x80 >> x);
      EXPECT_EQ(console.pixel(8 + x, y), on ? 14 : 0) << x << "," << y;
      EXPECT_EQ(console.pixel(16 + x, y), 0);  // the blank erased the line
      EXPECT_EQ(console.pixel(x, 8 + y), (kGlyphs8x8[0xDB][y] & (0x80 >> x)) ? 14 : 0);
    }
  }
  // Pixels just outside the printed cells keep the earlier drawing: x 7 and x 24 border columns 2
  // and 3, and (8, 8) is in column 2 of row 2.
  EXPECT_EQ(console.pixel(7, 4), 2);
  EXPECT_EQ(console.pixel(24, 4), 2);
  EXPECT_EQ(console.pixel(8, 8), 1);
  EXPECT_EQ(console.cell(1, 2).ch, 'A');
  EXPECT_EQ(console.cell(1, 2).fg, 14);
  EXPECT_TRUE(console.cell(1, 2).text);
  console.point(9, 1, 3);  // drawn over: no longer a clean text cell
  EXPECT_FALSE(console.cell(1, 2).text);
  EXPECT_TRUE(console.cell(1, 3).text);
}

struct Placed {
  int row, column;
  char ch;
};

// Printing starts at row and column. The cells listed are only those worth checking, and
// cursorColumn may be 81.
struct PrintCase {
  const char* name;
  ScreenMode mode;
  int row, column;
  std::string text;
  bool newLineAfter;
  std::vector<Placed> cells;
  int cursorRow, cursorColumn;
};

// Wrapping waits for the next character. After "ab" from column 79 the cursor rests at column 81
// of row 3; a third character then goes to row 4, column 1. A new line from column 81 therefore
// moves down one row, not two. On the last row the same step scrolls and the cursor stays on that
// row.
TEST(Console, PrintWrapsAtColumn80AndScrollsAtTheLastRow) {
  const std::vector<PrintCase> cases = {
      {"fills column 80", ScreenMode::Text, 3, 79, "ab", false, {{3, 79, 'a'}, {3, 80, 'b'}, {4, 1, ' '}}, 3, 81},
      {"wraps", ScreenMode::Text, 3, 79, "abc", false, {{3, 80, 'b'}, {4, 1, 'c'}}, 4, 2},
      {"new line after column 80", ScreenMode::Text, 3, 79, "ab", true, {{3, 80, 'b'}, {4, 1, ' '}}, 4, 1},
      {"scrolls at row 25", ScreenMode::Text, 25, 80, "xy", false, {{24, 80, 'x'}, {25, 1, 'y'}, {25, 80, ' '}}, 25, 2},
      {"new line at row 25", ScreenMode::Text, 25, 1, "z", true, {{24, 1, 'z'}, {25, 1, ' '}}, 25, 1},
      {"scrolls at row 60", ScreenMode::Graphics, 60, 80, "xy", false, {{59, 80, 'x'}, {60, 1, 'y'}}, 60, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Console console;
    if (c.mode == ScreenMode::Graphics) console.graphicsScreen();
    console.locate(static_cast<float>(c.row), static_cast<float>(c.column));
    console.print(c.text);
    if (c.newLineAfter) console.newLine();
    for (const Placed& p : c.cells) EXPECT_EQ(console.cell(p.row, p.column).ch, p.ch) << p.row << "," << p.column;
    EXPECT_EQ(console.cursorRow(), c.cursorRow);
    EXPECT_EQ(console.cursorColumn(), c.cursorColumn);
  }
}

TEST_F(GraphicsScreen, ScrollMovesPixelsUpOneTextRow) {
  console.point(5, 479, 12);
  console.point(5, 3, 12);
  console.locate(60, 1);
  // A new line on the last row scrolls by 8 pixels: y 479 moves to 471, while y 3 leaves at the
  // top, so one lit pixel remains.
  console.newLine();
  EXPECT_EQ(console.pixel(5, 471), 12);
  EXPECT_EQ(console.pixel(5, 479), 0);
  EXPECT_EQ(litPixels(console).size(), 1u);
}

TEST(Console, ColoursFromSixteenBlinkOnTheTextScreen) {
  Console c;
  // 30 is 14 + 16: colour 14, blinking.
  c.setColour(30, 1);
  c.print("a");
  c.setColour(14);
  c.print("b");
  c.setColour(15, 0);
  c.print("c");
  EXPECT_EQ(c.cell(1, 1).fg, 14);
  EXPECT_EQ(c.cell(1, 1).bg, 1);
  EXPECT_TRUE(c.cell(1, 1).blink);
  EXPECT_EQ(c.cell(1, 2).fg, 14);
  EXPECT_EQ(c.cell(1, 2).bg, 1);  // foreground only: the background stays
  EXPECT_FALSE(c.cell(1, 2).blink);
  EXPECT_FALSE(c.cell(1, 3).blink);
  EXPECT_EQ(c.cell(1, 3).bg, 0);

  c.graphicsScreen();
  // The graphics screen takes the same 30 as plain 14, with no blink.
  c.setColour(30);
  c.print("\xDB");
  EXPECT_EQ(c.pixel(0, 0), 14);
  EXPECT_FALSE(c.cell(1, 1).blink);
}

TEST(Console, ClearUsesTheBackgroundOnTheTextScreen) {
  Console c;
  c.setColour(15, 1);
  c.locate(10, 10);
  c.print("x");
  c.clear();
  EXPECT_EQ(c.cell(10, 10).ch, ' ');
  EXPECT_EQ(c.cell(25, 80).bg, 1);
  EXPECT_EQ(c.cursorRow(), 1);
  EXPECT_EQ(c.cursorColumn(), 1);
  // Switching the mode starts with background 0; the 1 set for the text screen does not carry over
  // to the cells.
  c.graphicsScreen();
  EXPECT_EQ(c.rows(), 60);
  EXPECT_EQ(c.cell(60, 80).bg, 0);
}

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
    // Printing blanks gives every cell the text mark, so a lost mark can be seen. A full row
    // leaves the cursor at column 81 without wrapping, so row 60 does not scroll.
    for (int row = 1; row <= 60; ++row) {
      console.locate(static_cast<float>(row), 1);
      console.print(std::string(80, ' '));
    }
    console.line(c.x1, c.y1, c.x2, c.y2, 9);
    int lit = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) lit += console.pixel(x, y) == 9;
    // One of the two factors is 1, so the product is the length of the run: y 0 to 20 at x 100
    // gives 21 pixels.
    EXPECT_EQ(lit, (c.lastX - c.firstX + 1) * (c.lastY - c.firstY + 1)) << c.x1 << "," << c.y1;
    EXPECT_EQ(console.pixel(c.firstX, c.firstY), 9);
    EXPECT_EQ(console.pixel(c.lastX, c.lastY), 9);
    for (int row = 1; row <= 60; ++row)
      for (int col = 1; col <= 80; ++col) {
        // Dividing by 8 turns a pixel into a cell counted from 0. The run at x 100 from y 0 to 20
        // crosses column 13 in rows 1 to 3.
        const bool crossed = col - 1 >= c.firstX / 8 && col - 1 <= c.lastX / 8 && row - 1 >= c.firstY / 8 &&
                             row - 1 <= c.lastY / 8;
        EXPECT_EQ(console.cell(row, col).text, !crossed) << row << "," << col;
      }
  }
}

}  // namespace
}  // namespace wx
