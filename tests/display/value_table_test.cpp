/*
 * Checks the value table as it is filled from the record of a period. The fixture holds the state
 * of a station; close turns it into a record through closePeriod, and showValueTable prints that
 * record into fixed cells. From there two paths differ: output takes over the record's count of
 * poorly received periods before showing it, while repaint shows the count as it stands. Neither
 * helper clears the screen, so a cell that is skipped keeps its old text, and some tests depend on
 * that.
 */
#include "display/value_table.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/fakes.h"

namespace wx {
namespace {

// A station with temperature (1), pressure (2), humidity (3) and wind direction
// (4).
class ValueTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console.graphicsScreen();
    clock.day = "04-23-1996";
    clock.time = "14:07:55";
    settings.dataFileName = "96042314.dat";
    settings.averagingCount = 480;
    settings.measureWindSpeed = true;
    settings.measureWindDirection = true;
    settings.stationHeight = 460;
    settings.windSpeedColour = 12;
    // Index 1 is north and the names go clockwise to index 16. Each is three characters wide, so a
    // new name fully covers the last one.
    settings.directionNames = {"",    " N ", "NNE", " NE", "ENE", " E ", "ESE", " SE", "SSE",
                               " S ", "SSW", " SW", "WSW", " W ", "WNW", " NW", "NNW"};
    channels.channelCount = 4;
    const float colours[] = {0, 10, 9, 11, 14};
    for (int i = 1; i <= 4; ++i) channels.channels[i].colour = colours[i];
    channels.pressureChannel = 2;
    channels.windDirectionChannel = 4;
    parameters.temperatureChannel = 1;
    // Means are indexed by channel number from 1, so entry 0 is only a filler.
    m.channelMean = {0, 15.0f, 950.0f, 80.0f, 200.0f, 0, 0, 0, 0};
    m.humidityChannel = 3;
    m.vapourPressure = 13.6f;
    m.dewPoint = 11.6f;
    m.windSpeed = 3.5f;
    counters.attemptsInPeriod = 480;
    counters.rejectedInPeriod = 5;
    periodCount = 1;
  }

  PeriodResult close() {
    return closePeriod({.settings = settings,
                        .channels = channels,
                        .parameters = parameters,
                        .measurement = m,
                        .counters = counters,
                        .pressure = pressure,
                        .periodCount = periodCount,
                        .poorReceptionPeriods = poorReception},
                       clock.read());
  }
  // The table's part of the end of a period; the period's line would come
  // between showing the record and counting.
  PeriodResult output() {
    const PeriodResult period = close();
    showValueTable(console, period, channels, settings);
    // The count is carried into the next closePeriod, so it has to be stored here for a run of
    // periods to add up.
    poorReception = period.poorReceptionPeriods;
    showPoorReceptionCount(console, poorReception);
    return period;
  }
  // After a full redraw: the values as they stand, nothing counted.
  void repaint() {
    // The record's own count is ignored here; taking it over would count the same period again
    // with every repaint.
    showValueTable(console, close(), channels, settings);
    showPoorReceptionCount(console, poorReception);
  }
  std::string at(int row, int column, int width) const { return console.rowText(row).substr(column - 1, width); }
  int colourAt(int row, int column) const { return console.cell(row, column).fg; }

  Console console;
  test::FakeClock clock;
  SessionSettings settings;
  ChannelTable channels;
  StationParameters parameters;
  MeasurementState m;
  AcquisitionCounters counters;
  PressureHistory pressure;
  float periodCount = 0;
  float poorReception = 0;
};

TEST_F(ValueTableTest, EndOfPeriodShowsEveryCellAndBlanksTheWindRose) {
  // Gives the blanking something to erase: the circle lies to the right of the table, in the area
  // scanned below.
  console.circle(610, 444, 29, 15);
  const PeriodResult shown = output();
  struct Cell {
    int row, column;
    std::string text;
    int colour;
  };
  // Unconfigured slots still print a mean, but in colour 0, the same as the background. The share
  // is 5 * 100 / 480 = 1.04, and 480 value sets make 4.00 minutes at 120 a minute.
  const Cell cells[] = {
      {55, 1, "  15.0", 10},   {55, 8, " 950.0", 9},   {55, 15, "  80.0", 11}, {55, 22, " 200.0", 14},
      {55, 29, "   0.0", 0},   {55, 50, "   0.0", 0},                          // channels not configured
      {57, 22, "SSW", 14},                                                     // direction 200
      {53, 57, "14:07:55", 15}, {53, 67, "   5", 13}, {55, 67, "  1.04", 13}, // time, rejected, share
      {55, 59, " 1 ", 15},     {57, 61, "4.00", 15},  {59, 68, "  3.5", 12},  // period, minutes, speed
      {57, 8, "1003.0", 9},                                                    // sea-level pressure
      {57, 15, "  13.6", 3},   {59, 15, "  11.6", 3},                          // vapour pressure, dew point
      {57, 70, " 0 ", 13},                                                     // poor reception
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
    EXPECT_EQ(at(c.row, c.column, static_cast<int>(c.text.size())), c.text);
    // The colour is read at the cell's last character, since the text may begin with padding.
    EXPECT_EQ(colourAt(c.row, c.column + static_cast<int>(c.text.size()) - 1), c.colour);
  }
  EXPECT_EQ(at(59, 8, 6), "      ");  // no tendency yet
  for (int y = 413; y < 480; ++y) {
    for (int x = 581; x < 640; ++x) ASSERT_EQ(console.pixel(x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(shown.time.timeOfDay, "14:07:55");  // the period's line carries the time shown
  EXPECT_FLOAT_EQ(shown.rejectedPercent, 5 * 100.0f / 480);
}

TEST_F(ValueTableTest, DirectionNameBySector) {
  // Sectors are 22.5 degrees wide and centred on their direction, so north runs from 348.75
  // through 0 up to just below 11.25. For example, (33.75 + 11.25) / 22.5 = 2 is the second sector
  // after north, NE, while 33.74 falls just short and stays NNE. The marker value -99.9 comes out
  // as north.
  const std::pair<float, const char*> cases[] = {
      {348.75f, " N "}, {0.0f, " N "},   {360.0f, " N "}, {11.25f, "NNE"}, {33.74f, "NNE"},
      {33.75f, " NE"},  {-99.9f, " N "}, {326.25f, "NNW"}, {348.74f, "NNW"}, {180.0f, " S "},
  };
  for (auto [degrees, name] : cases) {
    SCOPED_TRACE(degrees);
    m.channelMean[4] = degrees;
    repaint();
    EXPECT_EQ(at(57, 22, 3), name);
  }
}

TEST_F(ValueTableTest, NoDirectionNameWhileDirectionIsOff) {
  settings.measureWindDirection = false;
  repaint();
  EXPECT_EQ(at(57, 22, 3), "   ");
}

TEST_F(ValueTableTest, RejectionShareAndAveragingTime) {
  struct Case {
    float rejected, attempts, averagingCount;
    const char* share;
    const char* minutes;
  };
  // 600 rejected of 480 would be 125 percent and is held at 100. With no attempts the share is 0
  // instead of a division by zero. 1200 / 120 = 10.00 needs five characters in a field of four,
  // which puts a % in front and widens the text.
  const Case cases[] = {
      {5, 480, 480, "  1.04", "4.00"},
      {600, 480, 240, "100.00", "2.00"},  // re-reads can outnumber the value sets
      {0, 0, 1200, "  0.00", "%10.00"},   // nothing read yet; ten minutes overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.share);
    counters.rejectedInPeriod = c.rejected;
    counters.attemptsInPeriod = c.attempts;
    settings.averagingCount = c.averagingCount;
    repaint();
    EXPECT_EQ(at(55, 67, 6), c.share);
    EXPECT_EQ(at(57, 61, static_cast<int>(std::string(c.minutes).size())), c.minutes);
  }
}

TEST_F(ValueTableTest, TendencyShownWhenFoundAndLeftStandingAtZero) {
  pressure.pressureTendency = -1.3f;
  repaint();
  EXPECT_EQ(at(59, 8, 6), "  -1.3");
  EXPECT_EQ(colourAt(59, 13), 9);
  // A tendency of zero prints nothing, so the earlier value must still be there after the repaint.
  pressure.pressureTendency = 0;
  repaint();
  EXPECT_EQ(at(59, 8, 6), "  -1.3");
}

TEST_F(ValueTableTest, SultryVapourPressureInYellow) {
  // The limit is exclusive: 17.0 keeps colour 3 and only a higher value turns yellow. The dew
  // point below it keeps its colour in both cases.
  for (auto [vapour, colour] : {std::pair{17.0f, 3}, std::pair{17.1f, 14}}) {
    SCOPED_TRACE(vapour);
    m.vapourPressure = vapour;
    repaint();
    EXPECT_EQ(colourAt(57, 20), colour);
    EXPECT_EQ(colourAt(59, 20), 3);
  }
}

TEST_F(ValueTableTest, WindSpeedOffBlanksItsCell) {
  output();
  EXPECT_EQ(at(59, 68, 5), "  3.5");
  // Unlike a zero tendency, a speed that is switched off must overwrite its cell, or the 3.5 of
  // the first period would remain.
  settings.measureWindSpeed = false;
  periodCount = 2;
  output();
  EXPECT_EQ(at(59, 68, 5), "     ");
}

TEST_F(ValueTableTest, CellsOfMissingChannelsAreSkipped) {
  // Channel number 0 means that the station has no such channel. Without a pressure channel even a
  // tendency of 2 must not appear.
  channels.pressureChannel = 0;
  channels.windDirectionChannel = 0;
  m.humidityChannel = 0;
  pressure.pressureTendency = 2;
  repaint();
  EXPECT_EQ(at(57, 1, 56), std::string(56, ' '));
  EXPECT_EQ(at(59, 1, 56), std::string(56, ' '));
  // The row of means goes by slot, so this value is shown although no channel is marked as the
  // pressure channel.
  EXPECT_EQ(at(55, 8, 6), " 950.0");
}

TEST_F(ValueTableTest, PoorReceptionCountsFromTheSixthPeriod) {
  periodCount = 0;
  counters.attemptsInPeriod = 10;
  // The first five periods do not count, even at 90 percent. The sixth, at 60 percent, is the
  // first to do so; exactly 50 percent in the seventh is not enough, and the eighth raises the
  // count to 2.
  const std::pair<float, float> periods[] = {  // rejected of 10, count after
      {9, 0}, {9, 0}, {9, 0}, {9, 0}, {9, 0}, {6, 1}, {5, 1}, {10, 2},
  };
  for (auto [rejected, expected] : periods) {
    periodCount += 1;
    SCOPED_TRACE(periodCount);
    counters.rejectedInPeriod = rejected;
    output();
    EXPECT_EQ(poorReception, expected);
  }
  EXPECT_EQ(at(57, 70, 3), " 2 ");
  EXPECT_EQ(colourAt(57, 71), 13);
}

TEST_F(ValueTableTest, RepaintInMidPeriodShowsTheRunningCountsAndCountsNothing) {
  // Period 7 with 90 percent rejected would count if it were closed through output, so an
  // unchanged 1 shows that repaint leaves the count alone.
  periodCount = 7;
  poorReception = 1;
  counters.rejectedInPeriod = 9;
  counters.attemptsInPeriod = 10;
  repaint();
  EXPECT_EQ(at(53, 67, 4), "   9");
  EXPECT_EQ(at(55, 67, 6), " 90.00");
  EXPECT_EQ(at(55, 59, 3), " 7 ");
  EXPECT_EQ(at(57, 70, 3), " 1 ");
  EXPECT_EQ(poorReception, 1);
}

// Means past the float range reach the table as -99.9 (the averaging marks
// them); what the table works out from finite means must not show inf or nan
// either, so every cell keeps its width.
TEST_F(ValueTableTest, ValuesBeyondTheFloatRangeShowTheMarker) {
  const float largest = std::numeric_limits<float>::max();
  struct Case {
    const char* what;
    float temperature, pressure, height;
    std::string pressureCell, seaLevelCell;  // each cell's six characters
  };
  // A marked pressure is reduced like any other: the factor is 1003.0 / 950.0, about 1.056, which
  // makes -105.5 of -99.9. A result that overflows or has no finite value is replaced by -99.9. In
  // the last two cases the height matters: -273 is 0 K at height 0, whereas at 460 it takes
  // -274.38 to come close to it.
  const std::vector<Case> cases = {
      {"a marked pressure mean", 15.0f, -99.9f, 460, " -99.9", "-105.5"},
      // The later cells print over the rest of the too wide pressure.
      {"sea level past the limit", 15.0f, largest, 460, "%34028", " -99.9"},
      {"an air column at 0 K", -273.0f, 950.0f, 0, " 950.0", " -99.9"},
      {"an air column just above 0 K, up high", -274.38f, 950.0f, 460, " 950.0", " -99.9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new console keeps the overlong pressure text of one case from being read in the next.
    console = Console();
    console.graphicsScreen();
    m.channelMean[1] = c.temperature;
    m.channelMean[2] = c.pressure;
    settings.stationHeight = c.height;
    repaint();
    EXPECT_EQ(at(55, 8, 6), c.pressureCell);
    EXPECT_EQ(at(57, 8, 6), c.seaLevelCell);
  }
}

}  // namespace
}  // namespace wx
