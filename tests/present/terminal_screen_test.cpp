// The graphics screen as the terminal shows it: Braille patterns for pixels,
// characters for text, folded into half the rows, or a request for a larger
// terminal.
#include "present/terminal_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace wx {
namespace {

// Unicode's Braille patterns start at U+2800 and keep their dots in the low eight bits: dot n sets
// bit n - 1, so kBraille + 0x09 shows dots 1 and 4.
constexpr char32_t kBraille = 0x2800;

// Rows and columns count from 1, while the cells lie row by row from index 0: row 2, column 3 of
// an 80-column frame is cell 82. A column beyond the width would quietly read from the next row.
const TerminalCell& at(const TerminalFrame& f, int row, int column) {
  return f.cells.at(static_cast<std::size_t>(row - 1) * f.columns + (column - 1));
}

// resize also cuts, so an expected text longer than the width would lose its end.
std::u32string padded(std::u32string s, std::size_t width) {
  s.resize(width, U' ');
  return s;
}

// Gives one character per column, so offset i in the result is column i + 1; the substr calls
// below rely on that.
std::u32string rowText(const TerminalFrame& f, int row) {
  std::u32string s;
  for (int c = 1; c <= f.columns; ++c) s += at(f, row, c).ch;
  return s;
}

class GraphicsFrameTest : public ::testing::Test {
 protected:
  GraphicsFrameTest() { console.graphicsScreen(); }
  Console console;
};

// One drawing on an empty graphics screen and what a single cell of the resulting frame must then
// hold. Pixels count from 0, but row and column from 1.
struct DrawCase {
  const char* what;
  std::function<void(Console&)> draw;
  bool folded;
  int row, column;  // terminal cell
  char32_t ch;
  int fg;
};

// A full-size cell covers 8x8 pixels and each of its dots 4x2. Pixel (639, 479) thus falls in
// column 639 / 8 + 1 = 80 and row 479 / 8 + 1 = 60, and as the cell's last pixel it lights dot 8.
TEST_F(GraphicsFrameTest, DrawingsBecomeBraillePatternsInTheirMainColour) {
  const std::vector<DrawCase> cases = {
      {"nothing drawn", [](Console&) {}, false, 1, 1, U' ', 7},
      {"top left pixel: dot 1", [](Console& c) { c.point(0, 0, 12); }, false, 1, 1, kBraille + 0x01, 12},
      {"x 3 is still the left column", [](Console& c) { c.point(3, 1, 12); }, false, 1, 1, kBraille + 0x01, 12},
      {"x 4 is the right column: dot 4", [](Console& c) { c.point(4, 0, 2); }, false, 1, 1, kBraille + 0x08, 2},
      {"pixel rows 2-3: dot 2", [](Console& c) { c.point(0, 3, 2); }, false, 1, 1, kBraille + 0x02, 2},
      {"pixel rows 4-5 right: dot 6", [](Console& c) { c.point(7, 4, 2); }, false, 1, 1, kBraille + 0x20, 2},
      {"pixel row 6: dot 7", [](Console& c) { c.point(0, 6, 2); }, false, 1, 1, kBraille + 0x40, 2},
      {"bottom right pixel: dot 8", [](Console& c) { c.point(639, 479, 9); }, false, 60, 80, kBraille + 0x80, 9},
      {"line along the top", [](Console& c) { c.line(0, 0, 639, 0, 8); }, false, 1, 40, kBraille + 0x09, 8},
      {"line down the left", [](Console& c) { c.line(0, 0, 0, 479, 3); }, false, 30, 1, kBraille + 0x47, 3},
      {"box round one cell", [](Console& c) { c.box(8, 8, 15, 15, 14); }, false, 2, 2, kBraille + 0xFF, 14},
      {"inside of a large box is empty", [](Console& c) { c.box(0, 0, 100, 100, 14); }, false, 3, 3, U' ', 7},
      {"filled box", [](Console& c) { c.fillBox(16, 8, 23, 11, 5); }, false, 2, 3, kBraille + 0x1B, 5},
      {"diagonal", [](Console& c) { c.line(0, 0, 7, 7, 10); }, false, 1, 1, kBraille + 0xA3, 10},
      {"most pixels decide the colour",
       [](Console& c) {
         // Three pixels of colour 4 stand against four of colour 6. They light dots 1 and 7, 0x01
         // + 0x40, and both dots take the winner's colour, as a cell has one foreground.
         c.line(0, 0, 2, 0, 4);
         c.line(0, 7, 3, 7, 6);
       },
       false, 1, 1, kBraille + 0x41, 6},
      {"pixels of two colours in one row: the more frequent",
       [](Console& c) {
         // The points replace three of the line's eight pixels, which leaves five of colour 4
         // against three of colour 6.
         c.line(0, 1, 7, 1, 4);
         for (float x : {1.0f, 2.0f, 6.0f}) c.point(x, 1, 6);
       },
       false, 1, 1, kBraille + 0x09, 4},
      {"pixels of two colours in one row: the other more frequent",
       [](Console& c) {
         // Five of the eight pixels change colour, so the line drawn first keeps three and loses.
         c.line(0, 1, 7, 1, 4);
         for (float x : {1.0f, 2.0f, 3.0f, 5.0f, 6.0f}) c.point(x, 1, 6);
       },
       false, 1, 1, kBraille + 0x09, 6},
      {"pixels of three colours in one row",
       [](Console& c) {
         // Two pixels of colour 4, two of 6 and four of 9 remain: the largest share wins without
         // being more than half.
         c.line(0, 1, 7, 1, 4);
         for (float x : {1.0f, 2.0f}) c.point(x, 1, 6);
         for (float x : {3.0f, 5.0f, 6.0f, 7.0f}) c.point(x, 1, 9);
       },
       false, 1, 1, kBraille + 0x09, 9},
      {"a tie goes to the drawing over the grey grid",
       [](Console& c) {
         // Four pixels each. The rule of the lower number would pick 8, so grey has to be treated
         // apart from the other colours.
         c.line(0, 2, 3, 2, 8);
         c.line(4, 2, 7, 2, 12);
       },
       false, 1, 1, kBraille + 0x12, 12},
      {"a tie of two colours goes to the lower number",
       [](Console& c) {
         // One pixel each. The lower number wins although it is drawn last and further right, so
         // neither drawing order nor position settles the tie.
         c.point(0, 0, 5);
         c.point(7, 0, 3);
       },
       false, 1, 1, kBraille + 0x09, 3},
      // Folded: a terminal row holds 16 pixel rows, a dot 4x4 pixels.
      {"folded: pixel row 3 is still dot 1", [](Console& c) { c.point(0, 3, 12); }, true, 1, 1, kBraille + 0x01, 12},
      {"folded: pixel row 4 is dot 2", [](Console& c) { c.point(1, 4, 12); }, true, 1, 1, kBraille + 0x02, 12},
      {"folded: the lower cell's last row is dot 8", [](Console& c) { c.point(7, 15, 12); }, true, 1, 1,
       kBraille + 0x80, 12},
      {"folded: rows 59 and 60 are terminal row 30", [](Console& c) { c.point(8, 464, 1); }, true, 30, 2,
       kBraille + 0x01, 1},
      {"folded: the colour counts over both cells",
       [](Console& c) {
         // The line has 8 pixels in the upper cell, the box 16 in the lower, so colour 4 wins only
         // if both are counted together. Pixel row 0 gives dots 1 and 4 (0x09), rows 8-9 give dots
         // 3 and 6 (0x24), together 0x2D.
         c.line(0, 0, 7, 0, 2);
         c.fillBox(0, 8, 7, 9, 4);
       },
       true, 1, 1, kBraille + 0x2D, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new console for each case, hiding the fixture's, keeps pixels of one case out of the next.
    Console console;
    console.graphicsScreen();
    c.draw(console);
    const TerminalFrame f = graphicsFrame(console, c.folded);
    // The size is asserted before any cell is read, because at() works out its index from the
    // frame's columns.
    ASSERT_EQ(f.rows, c.folded ? 30 : 60);
    ASSERT_EQ(f.columns, 80);
    EXPECT_EQ(at(f, c.row, c.column).ch, c.ch);
    EXPECT_EQ(at(f, c.row, c.column).fg, c.fg);
    EXPECT_EQ(at(f, c.row, c.column).bg, 0);
    EXPECT_FALSE(at(f, c.row, c.column).blink);
  }
}

// Every pattern of dots, each from one pixel somewhere in its block, against
// the dot numbering of Unicode: dots 1, 2, 3, 7 down the left, 4, 5, 6, 8 down
// the right.
TEST_F(GraphicsFrameTest, EveryDotPatternFromAnyPixelOfItsBlock) {
  const int dotNumber[4][2] = {{1, 4}, {2, 5}, {3, 6}, {7, 8}};
  // The fixed seed makes every run pick the same pixels and colours, so a failing pattern can be
  // repeated.
  std::mt19937 random(42);
  for (bool folded : {false, true}) {
    const int dotHeight = folded ? 4 : 2;
    for (int pattern = 0; pattern < 256; ++pattern) {
      // Without this the dots of earlier patterns would still be lit.
      console.clear();
      for (int dotRow = 0; dotRow < 4; ++dotRow) {
        for (int dotColumn = 0; dotColumn < 2; ++dotColumn) {
          // Bit n - 1 of the pattern stands for dot n: pattern 0x41 draws one pixel for dot 1 and
          // one for dot 7 and skips the other six.
          if (!(pattern & (1 << (dotNumber[dotRow][dotColumn] - 1)))) continue;
          const int x = 80 + dotColumn * 4 + static_cast<int>(random() % 4);
          // Folded, the last dot row covers y 28 to 31, the end of the block that starts at 16; at
          // full size it covers 22 and 23.
          const int y = 16 + dotRow * dotHeight + static_cast<int>(random() % dotHeight);
          // Colours run from 1 to 15. Colour 0 is the background's and would light no dot.
          console.point(static_cast<float>(x), static_cast<float>(y), 1 + static_cast<float>(random() % 15));
        }
      }
      // The block starts at pixel (80, 16): column 80 / 8 + 1 = 11, and row 16 / 8 + 1 = 3 at full
      // size or 16 / 16 + 1 = 2 when folded.
      const TerminalCell cell = at(graphicsFrame(console, folded), folded ? 2 : 3, 11);
      EXPECT_EQ(cell.ch, pattern == 0 ? U' ' : kBraille + static_cast<char32_t>(pattern))
          << "pattern " << pattern << (folded ? " folded" : "");
    }
  }
}

TEST_F(GraphicsFrameTest, TextShowsAsItsCharactersInItsColour) {
  // Pixel row 412 belongs to text row 52 and 416 is the first of row 53, so the text printed below
  // lands on a drawn line and has to win over it.
  console.line(0, 412, 639, 412, 7);
  console.line(0, 416, 639, 416, 7);
  console.locate(53, 57);
  console.setColour(15);
  console.print("12:34:56");
  console.locate(53, 1);
  console.setColour(13);
  console.print("Min:\x94");  // cp437 "ö"
  const TerminalFrame f = graphicsFrame(console);
  EXPECT_EQ(rowText(f, 53).substr(0, 5), U"Min:\u00F6");
  EXPECT_EQ(rowText(f, 53).substr(56, 8), U"12:34:56");
  EXPECT_EQ(at(f, 53, 57).fg, 15);
  EXPECT_EQ(at(f, 53, 1).fg, 13);
  EXPECT_EQ(at(f, 53, 10).ch, kBraille + 0x09);  // the line through the row's first pixel row
  // A blank printed over a drawing is text too: it shows blank.
  console.locate(53, 20);
  console.print(" ");
  EXPECT_EQ(at(graphicsFrame(console), 53, 20).ch, U' ');
  // Drawing over text makes the cell a picture again.
  console.line(456, 416, 463, 416, 4);
  const TerminalCell drawn = at(graphicsFrame(console), 53, 58);
  EXPECT_GE(drawn.ch, kBraille);
  EXPECT_LE(drawn.ch, kBraille + 0xFF);
}

// Text rows 2n - 1 and 2n share terminal row n. Where both hold text the lower one shows, and text
// in either hides pixels in the other.
TEST_F(GraphicsFrameTest, FoldedRowsShowTextBeforePicturesAndTheLowerTextFirst) {
  console.line(0, 412, 639, 412, 7);  // in row 52, beside row 51's text
  console.locate(51, 10);
  console.setColour(14);
  console.print("17");                 // upper cell of terminal row 26, over the line's cells
  console.locate(53, 1);
  console.print("Luft");               // rows 53 and 54 share terminal row 27
  console.locate(54, 3);
  console.setColour(2);
  console.print("xy");
  console.locate(60, 79);
  console.print("z");
  const TerminalFrame f = graphicsFrame(console, true);
  // Column 9 has no text and shows the line: y 412 is 12 pixels below the top of terminal row 26,
  // which is the fourth dot row, dots 7 and 8, or 0xC0.
  EXPECT_EQ(rowText(f, 26).substr(8, 3), U"\u28C017");
  EXPECT_EQ(at(f, 26, 10).fg, 14);
  EXPECT_EQ(at(f, 26, 9).fg, 7);
  // The choice is made cell by cell: "xy" covers columns 3 and 4, while "Lu" stays from the upper
  // row with its own colour.
  EXPECT_EQ(rowText(f, 27).substr(0, 5), U"Luxy ");
  EXPECT_EQ(at(f, 27, 3).fg, 2);
  EXPECT_EQ(at(f, 27, 2).fg, 14);
  EXPECT_EQ(at(f, 30, 79).ch, U'z');
}

// Folding halves the row, rounded up, and leaves the column alone: 41 becomes 21.
TEST_F(GraphicsFrameTest, CursorRowFollowsTheFold) {
  console.locate(41, 7);
  console.showCursor(true);
  const TerminalFrame full = graphicsFrame(console);
  EXPECT_TRUE(full.cursorShown);
  EXPECT_EQ(full.cursorRow, 41);
  EXPECT_EQ(full.cursorColumn, 7);
  EXPECT_EQ(graphicsFrame(console, true).cursorRow, 21);
}

// ---- Fitting the terminal --------------------------------------------------

struct FitCase {
  bool graphics;
  TerminalSize size;
  int rows;  // of the frame
  bool request;
};

// The graphics screen takes 60 rows, else 30 folded, else the request; the text screen takes 25 or
// the request. Fewer than 80 known columns lead to the request however many rows there are.
TEST(TerminalFit, EachScreenTakesTheLargestFormThatFits) {
  const std::vector<FitCase> cases = {
      {true, {0, 0}, 60, false},   {true, {60, 80}, 60, false},  {true, {100, 200}, 60, false},
      {true, {59, 80}, 30, false}, {true, {30, 80}, 30, false},  {true, {29, 80}, 1, true},
      {true, {60, 79}, 1, true},   {true, {30, 0}, 30, false},   {true, {20, 0}, 1, true},
      {false, {0, 0}, 25, false},  {false, {25, 80}, 25, false}, {false, {24, 80}, 1, true},
      {false, {50, 79}, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.graphics ? "graphics " : "text ") << c.size.columns << "x" << c.size.rows);
    Console console;
    if (c.graphics) console.graphicsScreen();
    // The Z lands in the first cell, where the request would put its "B", so that cell tells the
    // two apart.
    console.print("Z");
    const TerminalFrame f = terminalFrame(console, c.size);
    EXPECT_EQ(f.rows, c.rows);
    EXPECT_EQ(f.columns, c.size.columns == 0 ? 80 : std::min(c.size.columns, 80));
    EXPECT_EQ(rowText(f, 1).find(U"Bitte das Terminal") == 0, c.request);
    EXPECT_EQ(at(f, 1, 1).ch == U'Z', !c.request);
  }
}

TEST(TerminalFit, TheRequestNamesTheSizeNeededAndTheSizeFound) {
  Console console;
  console.showCursor(true);
  // The size goes in as rows, columns but is worded as columns x rows: {24, 100} reads "100x24".
  TerminalFrame f = terminalFrame(console, {24, 100});
  EXPECT_EQ(f.columns, 80);
  EXPECT_EQ(rowText(f, 1),
            padded(U"Bitte das Terminal auf mindestens 80x25 Zeichen vergr\u00F6\u00DFern (jetzt 100x24)", 80));
  EXPECT_FALSE(f.cursorShown);
  console.graphicsScreen();
  // The rows would do for the folded form; the missing column alone brings the request, which
  // names the folded size as the least needed.
  f = terminalFrame(console, {40, 79});
  EXPECT_EQ(rowText(f, 1),
            padded(U"Bitte das Terminal auf mindestens 80x30 Zeichen vergr\u00F6\u00DFern (jetzt 79x40)", 79));
}

TEST(TerminalFit, ANarrowTerminalGetsTheRequestWrappedToItsWidth) {
  Console console;
  console.graphicsScreen();
  // The first row holds 22 characters, and " mindestens" would make it 33, more than the 30 there
  // are, so the text breaks between words.
  TerminalFrame f = terminalFrame(console, {10, 30});
  EXPECT_EQ(f.columns, 30);
  ASSERT_EQ(f.rows, 3);
  EXPECT_EQ(rowText(f, 1), padded(U"Bitte das Terminal auf", 30));
  EXPECT_EQ(rowText(f, 2), padded(U"mindestens 80x30 Zeichen", 30));
  EXPECT_EQ(rowText(f, 3), padded(U"vergr\u00F6\u00DFern (jetzt 30x10)", 30));
  // Cut to the rows there are, and a word wider than the terminal is cut too.
  f = terminalFrame(console, {1, 5});
  EXPECT_EQ(f.rows, 1);
  EXPECT_EQ(rowText(f, 1), U"Bitte");
  f = terminalFrame(console, {2, 3});
  EXPECT_EQ(f.rows, 2);
  // The first word is cut to three letters and its rest dropped, not carried over, so the second
  // row starts with the next word.
  EXPECT_EQ(rowText(f, 2), U"das");
}

// ---- Sending graphics frames ---------------------------------------------

TEST_F(GraphicsFrameTest, OnlyChangedCellsAreSentAndASizeChangeRepaintsAll) {
  TerminalScreen screen;
  const std::string first = screen.update(terminalFrame(console, {60, 80}));
  // rfind with position 0 tests for a prefix: a first frame resets the colours and clears the
  // terminal before it paints.
  EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_EQ(screen.update(terminalFrame(console, {60, 80})), "");
  // These are the top left pixels of columns 2 and 3 in row 2, each giving dot 1. Colour 12, light
  // red, is sent as 91.
  console.point(8, 8, 12);
  console.point(16, 8, 12);
  // U+2801 in UTF-8 is E2 A0 81; the neighbour needs neither a move nor colours.
  EXPECT_EQ(screen.update(terminalFrame(console, {60, 80})),
            "\x1b[2;2H\x1b[0;91;40m\xE2\xA0\x81\xE2\xA0\x81");
  // A blank needs no colours of its own.
  console.clear();
  EXPECT_EQ(screen.update(terminalFrame(console, {60, 80})), "\x1b[2;2H  ");

  // Forty rows hold only the folded form, so the frame shrinks from 60 to 30 rows: row 30 is
  // addressed and row 31 is not.
  const std::string folded = screen.update(terminalFrame(console, {40, 80}));
  EXPECT_EQ(folded.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_NE(folded.find("\x1b[30;1H"), std::string::npos);
  EXPECT_EQ(folded.find("\x1b[31;1H"), std::string::npos);
  const std::string request = screen.update(terminalFrame(console, {20, 60}));
  EXPECT_EQ(request.rfind("\x1b[0m\x1b[2J", 0), 0u);
  // The literal is split because the "e" would otherwise be read as a further hex digit of \x9F.
  EXPECT_NE(request.find("vergr\xC3\xB6\xC3\x9F" "ern"), std::string::npos);
  EXPECT_EQ(request.find("\x1b[1;61H"), std::string::npos);  // nothing beyond the terminal's width
}

}  // namespace
}  // namespace wx
