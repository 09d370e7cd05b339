/*
 * Checks the hour marks of the chart: a vertical line at the period's x and the hour printed below
 * it. A mark goes in through addHourMarker, which draws it and stores its x, column and hour in
 * the marker list. Scrolling then edits that list alone, and redrawHourMarkers draws from it again
 * after the screen has been cleared. The expected positions follow from the period index p: x is p
 * + 49, and the label column is (p + 45) / 8.
 */
#include "display/hour_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wx {
namespace {

class HourMarkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console.graphicsScreen();
    settings.averagingCount = 120;
    settings.hourMarkSign = 1;
  }
  void markAt(float periodIndex, const std::string& hour) {
    chart.periodIndex = periodIndex;
    addHourMarker(console, markers, chart, settings, hour);
  }
  // Screen columns count from 1 and the row's string from 0, hence the minus one.
  std::string label(int column) const { return console.rowText(51).substr(static_cast<std::size_t>(column - 1), 2); }

  Console console;
  ChartState chart;
  HourMarkerList markers;
  SessionSettings settings;
};

TEST_F(HourMarkTest, LineAndLabelAtThePeriodColumn) {
  struct Case {
    float periodIndex;
    std::string hour;
    int x, column;
    std::string text;
  };
  const std::vector<Case> cases = {
      {100, "14", 149, 18, "14"},  // 145 / 8 = 18.125
      {103, "07", 152, 18, " 7"},  // 18.5 rounds to the even 18
      {111, "00", 160, 20, " 0"},  // 19.5 rounds to 20
      {544, "23", 593, 74, "23"},  // 73.625
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "periodIndex " << c.periodIndex);
    console.graphicsScreen();
    // Emptying the list makes this mark number 1 again, which is the slot read below.
    markers = HourMarkerList{};
    markAt(c.periodIndex, c.hour);
    EXPECT_EQ(markers.markerX[1], static_cast<float>(c.x));
    EXPECT_EQ(console.pixel(c.x, 1), 7);
    EXPECT_EQ(console.pixel(c.x, 200), 7);
    EXPECT_EQ(console.pixel(c.x, 396), 7);
    // The line runs from y 1 to 396; the pixels just above and below it must stay dark.
    EXPECT_EQ(console.pixel(c.x, 0), 0);
    EXPECT_EQ(console.pixel(c.x, 397), 0);
    EXPECT_EQ(label(c.column), c.text);
    // Blanks on both sides prove that the label begins exactly at the rounded column.
    EXPECT_EQ(console.cell(51, c.column - 1).ch, ' ');
    EXPECT_EQ(console.cell(51, c.column + 2).ch, ' ');
  }
}

TEST_F(HourMarkTest, LabelsAlternateWhiteGreyWhite) {
  markAt(100, "10");
  markAt(200, "11");
  markAt(300, "12");
  EXPECT_EQ(console.cell(51, 18).fg, 15);
  EXPECT_EQ(console.cell(51, 31).fg, 7);   // 245 / 8 = 30.625
  EXPECT_EQ(console.cell(51, 43).fg, 15);  // 345 / 8 = 43.125
  // A redraw continues the alternation where it stood.
  console.graphicsScreen();
  // Three marks ended on white, so the redraw has to begin with grey: clearing the screen must not
  // reset the alternation.
  redrawHourMarkers(console, markers);
  EXPECT_EQ(console.cell(51, 18).fg, 7);
  EXPECT_EQ(console.cell(51, 31).fg, 15);
  EXPECT_EQ(console.cell(51, 43).fg, 7);
  EXPECT_EQ(console.pixel(249, 100), 7);
}

TEST_F(HourMarkTest, LongPeriodsMarkEverySecondHour) {
  struct Case {
    float averagingCount;
    std::vector<float> markedX;
  };
  const std::vector<Case> cases = {
      {120, {59, 69, 79, 89}},
      {359, {59, 69, 79, 89}},
      {360, {59, 79}},
      {720, {59, 79}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "averagingCount " << c.averagingCount);
    console.graphicsScreen();
    markers = HourMarkerList{};
    settings.averagingCount = c.averagingCount;
    // Periods 10 to 40 give x 59 to 89. From an averagingCount of 360 only the first and third
    // hour are kept, at 59 and 79.
    for (int i = 1; i <= 4; ++i) markAt(10.0f * i, std::to_string(i));
    ASSERT_EQ(markers.markerCount, static_cast<float>(c.markedX.size()));
    for (std::size_t m = 0; m < c.markedX.size(); ++m) EXPECT_EQ(markers.markerX[m + 1], c.markedX[m]);
    EXPECT_EQ(console.pixel(69, 200), c.markedX.size() == 4 ? 7 : 0);
  }
}

TEST_F(HourMarkTest, ScrollDropsMarksThatLeaveTheChart) {
  markAt(144, "01");  // x 193
  markAt(145, "02");  // x 194
  markAt(300, "03");
  markAt(544, "04");  // x 593, column 73.625
  // The shift is 144 pixels, or 18 columns of 8. A mark at x 193 would land on 49 and is dropped,
  // while 194 lands on 50 and stays.
  shiftHourMarkers(markers);
  ASSERT_EQ(markers.markerCount, 3);
  const float x[] = {50, 205, 449};
  const float column[] = {23.75f - 18, 43.125f - 18, 55.625f};
  const float hour[] = {2, 3, 4};
  for (int m = 1; m <= 3; ++m) {
    EXPECT_EQ(markers.markerX[m], x[m - 1]);
    EXPECT_EQ(markers.markerColumn[m], column[m - 1]);
    EXPECT_EQ(markers.markerHour[m], hour[m - 1]);
  }
  console.graphicsScreen();
  redrawHourMarkers(console, markers);
  // Column 55.625 rounds to 56.
  EXPECT_EQ(label(56), " 4");
  EXPECT_EQ(console.pixel(449, 300), 7);
}

TEST_F(HourMarkTest, AThirtyFirstMarkReplacesTheOldest) {
  // The list is full at 30, so the last mark moves the others down one slot. Period 31 then stands
  // in slot 30 at x 31 + 49 = 80, with hour 31 % 24 = 7.
  for (int i = 1; i <= 31; ++i) markAt(static_cast<float>(i), std::to_string(i % 24));
  ASSERT_EQ(markers.markerCount, 30);
  EXPECT_EQ(markers.markerX[1], 51);   // the mark of period 2
  EXPECT_EQ(markers.markerX[30], 80);  // the newest
  EXPECT_EQ(markers.markerHour[30], 7);
  EXPECT_EQ(console.pixel(80, 200), 7);
}

}  // namespace
}  // namespace wx
