/*
 * Checks the fixed picture around the measured values: scale labels, grid, frame, table lines and
 * channel names. Each test sets what it needs, calls draw and reads the console back, as text with
 * its colour or as single pixels. Character cells are 8 by 8 pixels and count from 1, so row 53
 * covers y 416 to 423 and column 7 covers x 48 to 55. Text and lines can therefore meet in one
 * cell, which is why some pixels next to labels are checked.
 */
#include "display/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wx {
namespace {

SessionSettings displaySettings() {
  SessionSettings s;
  s.windSpeedColour = 12;
  s.anemometerType = 0;
  return s;
}

class LayoutTest : public ::testing::Test {
 protected:
  void draw(float temperatureOffset, float pressureOffset) {
    drawScreenLayout(console, channels, settings, temperatureOffset, pressureOffset);
  }
  std::string text(int row, int column, int length) const {
    return console.rowText(row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
  }
  // Every cell of the text in the expected colour.
  void expectText(int row, int column, const std::string& expected, int colour) const {
    EXPECT_EQ(text(row, column, static_cast<int>(expected.size())), expected) << "row " << row << " col " << column;
    // Blanks are compared too, since each cell has a foreground colour of its own.
    for (int i = 0; i < static_cast<int>(expected.size()); ++i)
      EXPECT_EQ(console.cell(row, column + i).fg, colour) << "row " << row << " col " << column + i;
  }

  Console console;
  ChannelTable channels;
  SessionSettings settings = displaySettings();
};

TEST_F(LayoutTest, ScaleLabelsFollowTheOffsets) {
  struct Case {
    float temperatureOffset, pressureOffset;
    int row;
    std::string left, right;
  };
  // Labels fall by 4 every five rows, starting in row 5 at the temperature offset + 20 and the
  // pressure offset + 12. Row 25 with offsets 20 and 1000 thus gives 40 - 16 = 24 and 1012 - 16 =
  // 996. A minus sign takes the place of the leading blank. Rounding halves to even would turn
  // both 999.5 and 1000.5 into 1000, so the last case tells the two rules apart.
  const std::vector<Case> cases = {
      {20, 1000, 5, " 40 ", " 1012 "},  {20, 1000, 50, " 4 ", " 976 "},
      {20, 1000, 25, " 24 ", " 996 "},  {-8, 1000, 5, " 12 ", " 1012 "},
      {-8, 1000, 20, " 0 ", " 1000 "},  {-8, 1000, 25, "-4 ", " 996 "},
      {-8, 1000, 50, "-24 ", " 976 "},
      // The pressure offset is labelled as the whole number nearest to it, halves up.
      {20, 999.5f, 5, " 40 ", " 1012 "}, {20, 1000.49f, 5, " 40 ", " 1012 "},
      {20, 999.49f, 5, " 40 ", " 1011 "}, {20, 1000.5f, 5, " 40 ", " 1013 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "T " << c.temperatureOffset << " P " << c.pressureOffset);
    draw(c.temperatureOffset, c.pressureOffset);
    expectText(c.row, 2, c.left, 15);
    expectText(c.row, 75, c.right, 15);
  }
}

TEST_F(LayoutTest, GridFrameTableAndProgressMarks) {
  draw(20, 1000);
  struct Pixel {
    int x, y, colour;
    const char* what;
  };
  // Row 5 covers y 32 to 39, so its grid line at y 36 runs through the middle of the label row.
  // Column 75 starts at x 592, where the frame's right edge must survive the label's leading
  // blank. The double separators repeat every 56 pixels, or seven columns, from x 51 to x 443.
  // Dark pixels beside the lines catch a line that is too long or too wide.
  const std::vector<Pixel> pixels = {
      {49, 36, 8, "first grid line starts inside the frame"},
      {591, 356, 8, "grid line ends inside the frame"},
      {300, 236, 8, "grid line"},
      {300, 396, 7, "frame bottom covers the last grid line"},
      {48, 36, 7, "frame left edge"},
      {592, 36, 7, "frame right edge over the pressure label cell"},
      {300, 0, 7, "frame top"},
      {300, 395, 0, "chart inside"},
      {1, 412, 7, "table top"},
      {579, 412, 7, "table top right end"},
      {580, 412, 0, "table top ends at 579"},
      {300, 428, 15, "white table line"},
      {300, 444, 7, "table line"},
      {300, 460, 7, "table line"},
      {300, 479, 7, "table bottom"},
      {51, 470, 7, "separator"},
      {52, 470, 7, "separator"},
      {50, 470, 0, "beside separator"},
      {53, 470, 0, "beside separator"},
      {443, 420, 7, "last separator"},
      {444, 420, 7, "last separator"},
      {445, 420, 7, "status column line"},
      {517, 420, 7, "status column line"},
      {579, 479, 7, "right table edge reaches the last row"},
      {51, 479, 7, "separator reaches the last row"},
      {0, 396, 15, "progress end mark"},
      {4, 397, 15, "progress end mark"},
      {4, 0, 15, "progress end mark"},
      {0, 1, 15, "progress end mark"},
      {5, 396, 0, "progress end mark ends at x 4"},
      {0, 2, 0, "between progress end marks"},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(console.pixel(p.x, p.y), p.colour) << p.what << " (" << p.x << ", " << p.y << ")";
}

TEST_F(LayoutTest, FixedLabelsOfTheOtherQuantities) {
  draw(20, 1000);
  struct Label {
    int row, column;
    std::string text;
    int colour;
  };
  // The labels of one scale lie five rows apart. "10m/s" is a character longer than its neighbours
  // and starts one column earlier, so that it also ends in column 80.
  const std::vector<Label> labels = {
      {55, 57, "Z:", 15},    {53, 66, "F", 15},      {55, 66, "%", 15},      {57, 66, ">50%", 15},
      {57, 57, "Min:", 15},  {59, 57, "F U/min:", 15},
      {26, 77, "100%", 14},  {31, 77, "80%", 14},    {36, 77, "60%", 14},    {41, 77, "40%", 14},
      {46, 77, "20%", 14},   {19, 77, "300\xF8", 6}, {24, 77, "200\xF8", 6}, {29, 77, "100\xF8", 6},
      {34, 77, "0\xF8", 6},  {47, 77, "2m/s", 12},   {42, 77, "4m/s", 12},   {37, 77, "6m/s", 12},
      {32, 77, "8m/s", 12},  {27, 76, "10m/s", 12},
  };
  for (const Label& l : labels) expectText(l.row, l.column, l.text, l.colour);
}

TEST_F(LayoutTest, WindSpeedLabelDependsOnTheAnemometer) {
  for (float type : {0.0f, 1.0f, 2.0f}) {
    settings.anemometerType = type;
    draw(20, 1000);
    // Both texts are eight characters long, so one comparison covers the whole label for either
    // kind.
    EXPECT_EQ(text(59, 57, 8), type == 0 ? "F U/min:" : "F   m/s ") << "type " << type;
  }
}

TEST_F(LayoutTest, NamesAndUnitsOfTheConfiguredSlotsOnly) {
  channels.channelCount = 3;
  const char* names[] = {"", "Aussen", "Druck", "Feucht"};
  // The literal is split after \xF8 because C is a hexadecimal digit and would otherwise be read
  // as part of the escape.
  const char* units[] = {"", "\xF8" "C", "hPa", "%"};
  for (int k = 1; k <= 3; ++k) {
    channels.channels[k].name = names[k];
    channels.channels[k].unit = units[k];
  }
  channels.channels[4].name = "stale";  // beyond the channel count: not shown
  draw(20, 1000);
  for (int k = 1; k <= 3; ++k) {
    // Slot k starts at column 7k - 6, which puts the first three at columns 1, 8 and 15.
    expectText(53, 7 * k - 6, names[k], 15);
    expectText(55, 7 * k - 6, units[k], 7);
  }
  // Columns 22 to 56 span slots 4 to 8, including the one with the stale name.
  EXPECT_EQ(text(53, 22, 35), std::string(35, ' '));
  EXPECT_EQ(text(55, 22, 35), std::string(35, ' '));
  // A six-character name stops short of the separator lines.
  for (int y = 416; y <= 423; ++y) {
    EXPECT_EQ(console.pixel(51, y), 7);
    EXPECT_EQ(console.pixel(52, y), 7);
  }
}

TEST_F(LayoutTest, EachDrawingStartsFromAClearedScreen) {
  console.graphicsScreen();
  console.line(100, 100, 200, 200, 13);
  console.locate(51, 18);
  console.print("12");
  draw(20, 1000);
  // The old diagonal passed through this point, and no grid line does, so a dark pixel here means
  // that the screen was cleared.
  EXPECT_EQ(console.pixel(150, 150), 0);
  EXPECT_EQ(text(51, 18, 2), "  ");
  EXPECT_EQ(console.mode(), ScreenMode::Graphics);
}

}  // namespace
}  // namespace wx
