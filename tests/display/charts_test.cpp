#include "display/charts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "display/hour_marks.h"
#include "support/fakes.h"

namespace wx {
namespace {

SessionSettings displaySettings() {
  SessionSettings s;
  s.averagingCount = 120;
  s.chartCapacity = 544;
  s.chartScrollStep = 144;
  s.windCentreX = 610;
  s.windCentreY = 444;
  s.windRadius = 29;
  s.piValue = 3.14f;
  s.balanceColour = 9;
  s.windSpeedColour = 12;
  s.hourMarkSign = 1;
  return s;
}

// One run's chart records on a fresh graphics screen; every repaint of the value
// table is recorded with the scale labels standing at that moment.
class ChartTest : public ::testing::Test {
 protected:
  void SetUp() override { console.graphicsScreen(); }

  int addChannel(char type, float colour) {
    const int k = ++channels.channelCount;
    channels.channels[k].setType(type);
    channels.channels[k].colour = colour;
    if (type == 'd') channels.pressureChannel = k;
    return k;
  }
  // The main cycle raises the index, then plots.
  void period(const std::vector<float>& means) {
    for (std::size_t i = 0; i < means.size(); ++i) measurement.channelMean[i + 1] = means[i];
    chart.periodIndex += 1;
    plotPeriod(ctx);
  }
  int count(int colour, int x0 = 0, int y0 = 0, int x1 = 639, int y1 = 479) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += console.pixel(x, y) == colour;
    return n;
  }

  Console console;
  ChartState chart;
  HourMarkerList hourMarkers;
  WindRoseState windRose;
  ChannelTable channels;
  StationParameters parameters;
  SessionSettings settings = displaySettings();
  MeasurementState measurement;
  struct Repaint {
    float temperatureOffset, pressureOffset;
    std::string leftTopLabel, rightTopLabel;
    float lastY1, lastY2;
  };
  std::vector<Repaint> repaints;
  DisplayContext ctx{.console = console,
                     .chart = chart,
                     .hourMarkers = hourMarkers,
                     .windRose = windRose,
                     .channels = channels,
                     .parameters = parameters,
                     .settings = settings,
                     .measurement = measurement,
                     // Every repaint of the value table, with the scale labels standing then.
                     .repaintPeriodValues = [this] {
                       repaints.push_back({chart.temperatureOffset, chart.pressureOffset,
                                           console.rowText(5).substr(1, 4), console.rowText(5).substr(74, 6),
                                           chart.lastY[1], chart.lastY[2]});
                     }};
};

TEST_F(ChartTest, InitialScalesFromTheFirstMeans) {
  struct Case {
    float temperature, pressure, temperatureOffset, pressureOffset;
  };
  const std::vector<Case> cases = {
      {20.6f, 1013.7f, 20, 1013}, {17.9f, 990.2f, 16, 990}, {-3.2f, 1000, -4, 1000},
      {-31, 0, -29, 0},           {38, 0, 40, 0},  // outside -28..40 the offset is left as it is
  };
  parameters.temperatureChannel = 2;
  channels.pressureChannel = 3;
  for (const Case& c : cases) {
    measurement.channelMean[2] = c.temperature;
    measurement.channelMean[3] = c.pressure;
    initChartScales(chart, measurement, channels, parameters);
    EXPECT_EQ(chart.temperatureOffset, c.temperatureOffset) << c.temperature;
    EXPECT_EQ(chart.pressureOffset, c.pressureOffset) << c.pressure;
  }
}

TEST_F(ChartTest, FirstPeriodIsAPointTheSecondJoinsIt) {
  const int t = addChannel('t', 14);
  chart.temperatureOffset = 20;
  period({20});  // y = 236
  EXPECT_EQ(console.pixel(50, 236), 14);
  EXPECT_EQ(count(14), 1);
  period({21});  // y = 226
  EXPECT_EQ(console.pixel(51, 226), 14);
  EXPECT_EQ(count(14, 50, 226, 51, 236), 11);  // one pixel per row of the steep segment
  EXPECT_EQ(chart.traceY[t][1], 236);
  EXPECT_EQ(chart.traceY[t][2], 226);
  EXPECT_EQ(chart.lastX[t], 51);
  EXPECT_EQ(chart.lastY[t], 226);
  EXPECT_TRUE(repaints.empty());
}

TEST_F(ChartTest, RedrawWithOneStoredPeriodDrawsBarsButNoTracePoint) {
  const int t = addChannel('t', 14);
  settings.showBalance = true;
  settings.measureWindSpeed = true;
  chart.temperatureOffset = 20;
  measurement.balance = 1;     // bar to y 56
  measurement.windSpeed = 2;   // bar to y 356
  period({21.5f});             // y 221
  redrawCharts(ctx);
  ASSERT_EQ(repaints.size(), 1u);
  EXPECT_EQ(count(14, 49, 1, 591, 395), 0);
  EXPECT_EQ(console.pixel(50, 56), 9);
  EXPECT_EQ(console.pixel(50, 75), 9);
  EXPECT_EQ(console.pixel(50, 76), 15);
  EXPECT_EQ(console.pixel(50, 55), 0);
  EXPECT_EQ(console.pixel(50, 356), 12);
  EXPECT_EQ(console.pixel(50, 395), 12);
  EXPECT_EQ(console.pixel(50, 355), 0);
  // The next period's segment starts from the stored end point.
  period({21.5f});
  EXPECT_EQ(console.pixel(50, 221), 14);
  EXPECT_EQ(console.pixel(51, 221), 14);
  EXPECT_EQ(chart.lastY[t], 221);
}

TEST_F(ChartTest, RedrawLayersHourLinesThenBarsThenTracesWithSlotOneOnTop) {
  addChannel('f', 10);
  addChannel('h', 11);
  settings.measureWindSpeed = true;
  measurement.windSpeed = 1;  // bar from 396 up to 376
  period({50, 50});           // both at y 296
  chart.periodIndex += 1;
  addHourMarker(console, hourMarkers, chart, settings, "12");  // line at x 51
  chart.periodIndex -= 1;
  period({50, 50});
  // While plotting, the higher slot is drawn last.
  EXPECT_EQ(console.pixel(50, 296), 11);
  EXPECT_EQ(console.pixel(51, 296), 11);
  redrawCharts(ctx);
  // The redraw draws the highest slot first, so slot 1 ends up on top; bars and
  // traces cover the hour line where they cross it.
  EXPECT_EQ(console.pixel(50, 296), 10);
  EXPECT_EQ(console.pixel(51, 296), 10);
  EXPECT_EQ(console.pixel(51, 380), 12);
  EXPECT_EQ(console.pixel(51, 300), 7);
  EXPECT_EQ(console.rowText(51).substr(5, 2), "12");  // column 47 / 8 = 5.875, rounded
}

TEST_F(ChartTest, WindDirectionDashesRedrawFromTheSecondStoredPeriod) {
  const int w = addChannel('w', 13);
  settings.measureWindDirection = true;
  period({0});    // dash 273..279 at x 50
  period({100});  // 233..239 at x 51
  period({200});  // 193..199 at x 52
  EXPECT_EQ(count(13, 50, 0, 50, 479), 7);
  EXPECT_EQ(console.pixel(50, 273), 13);
  EXPECT_EQ(console.pixel(50, 279), 13);
  EXPECT_EQ(chart.traceY[w][2], 236);
  redrawCharts(ctx);
  EXPECT_EQ(count(13, 50, 0, 50, 479), 0);
  EXPECT_EQ(count(13, 51, 0, 51, 479), 7);
  EXPECT_EQ(console.pixel(51, 233), 13);
  EXPECT_EQ(console.pixel(52, 199), 13);
  EXPECT_EQ(console.pixel(52, 200), 0);
}

TEST_F(ChartTest, PeriodsWithoutDirectionStayBlank) {
  const int w = addChannel('w', 13);
  settings.measureWindDirection = true;
  period({0});
  settings.measureWindDirection = false;
  period({100});
  EXPECT_EQ(chart.traceY[w][2], -99.9f);
  EXPECT_EQ(count(13, 51, 0, 51, 479), 0);
  settings.measureWindDirection = true;
  period({200});
  redrawCharts(ctx);
  EXPECT_EQ(count(13, 51, 0, 51, 479), 0);
  EXPECT_EQ(count(13, 52, 0, 52, 479), 7);
  settings.measureWindDirection = false;
  redrawCharts(ctx);
  EXPECT_EQ(count(13, 0, 0, 639, 399), 0);  // below, the value table shows the channel's mean in its colour
}

TEST_F(ChartTest, ChannelsWithoutAChartAreNeverDrawn) {
  const int grey = addChannel('t', 8);
  const int voltage = addChannel('u', 14);
  const int none = addChannel('0', 14);
  const int unknown = addChannel('x', 14);
  const int humidity = addChannel('f', 10);
  chart.temperatureOffset = 20;
  period({25, 50, 50, 50, 50});  // the grey temperature would sit at y 186
  period({25, 50, 50, 50, 60});
  EXPECT_EQ(count(14, 49, 1, 591, 395), 0);
  EXPECT_EQ(console.pixel(50, 186), 0);
  EXPECT_EQ(console.pixel(50, 296), 10);
  redrawCharts(ctx);
  EXPECT_EQ(count(14, 49, 1, 591, 395), 0);
  EXPECT_EQ(console.pixel(50, 186), 0);
  EXPECT_EQ(console.pixel(51, 276), 10);
  for (int k : {grey, voltage, none, unknown}) {
    EXPECT_EQ(chart.traceY[k][1], 0) << k;
    EXPECT_EQ(chart.lastY[k], 0) << k;
  }
  EXPECT_EQ(chart.traceY[humidity][2], 276);
}

TEST_F(ChartTest, ScaleStepsAtTheChartEdges) {
  struct Case {
    char type;
    float offset, mean, expectedOffset;
  };
  const std::vector<Case> cases = {
      {'t', 16, 39.5f, 24}, {'t', 16, 40, 16},   {'t', 16, 38.9f, 16}, {'t', 16, 0, 8},
      {'t', 16, 0.1f, 16},  {'d', 1000, 1015, 1008}, {'d', 1000, 1014.9f, 1000},
      {'d', 1000, 976, 992}, {'d', 1000, 976.1f, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " offset " << c.offset << " mean " << c.mean);
    console.graphicsScreen();
    channels = ChannelTable{};
    chart = ChartState{};
    repaints.clear();
    addChannel(c.type, 14);
    (c.type == 't' ? chart.temperatureOffset : chart.pressureOffset) = c.offset;
    period({c.mean});
    EXPECT_EQ(c.type == 't' ? chart.temperatureOffset : chart.pressureOffset, c.expectedOffset);
    EXPECT_EQ(repaints.size(), c.offset == c.expectedOffset ? 0u : 1u);
    EXPECT_EQ(chart.temperatureStep, 0);
    EXPECT_EQ(chart.pressureStep, 0);
  }
}

TEST_F(ChartTest, TemperatureStepMovesTracesDownAndRelabels) {
  const int t = addChannel('t', 14);
  const int f = addChannel('f', 10);
  chart.temperatureOffset = 16;
  period({30, 50});    // y 96
  period({39.5f, 50}); // y 1: steps the scale
  EXPECT_EQ(chart.temperatureOffset, 24);
  EXPECT_EQ(chart.traceY[t][1], 176);
  EXPECT_EQ(chart.traceY[t][2], 81);
  EXPECT_EQ(chart.lastY[t], 81);
  EXPECT_EQ(chart.traceY[f][2], 296);  // other kinds stay
  ASSERT_EQ(repaints.size(), 1u);
  EXPECT_EQ(repaints[0].leftTopLabel, " 44 ");
  EXPECT_EQ(console.pixel(50, 176), 14);
  EXPECT_EQ(console.pixel(51, 81), 14);
  EXPECT_EQ(console.pixel(50, 96), 0);
  EXPECT_EQ(console.pixel(51, 1), 0);
}

TEST_F(ChartTest, ColourEightTemperatureStillStepsItsScale) {
  addChannel('t', 8);
  chart.temperatureOffset = 16;
  period({39.5f});
  EXPECT_EQ(chart.temperatureOffset, 24);
  EXPECT_EQ(repaints.size(), 1u);
}

TEST_F(ChartTest, BothScalesSteppingRedrawTwiceTemperatureFirst) {
  addChannel('t', 14);
  addChannel('d', 11);
  chart.temperatureOffset = 16;
  chart.pressureOffset = 1000;
  period({39.5f, 1015});
  // Both offsets step before the first redraw; the traces move one kind per redraw.
  ASSERT_EQ(repaints.size(), 2u);
  EXPECT_EQ(repaints[0].leftTopLabel, " 44 ");
  EXPECT_EQ(repaints[0].rightTopLabel, " 1020 ");
  EXPECT_EQ(repaints[0].lastY1, 81);  // temperature moved first
  EXPECT_EQ(repaints[0].lastY2, 6);
  EXPECT_EQ(repaints[1].lastY1, 81);
  EXPECT_EQ(repaints[1].lastY2, 86);
}

TEST_F(ChartTest, BalanceAndWindSpeedBars) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  enum Bar { Balance, WindSpeed };
  struct Case {
    Bar bar;
    float value, storedY;
    std::vector<std::pair<int, int>> pixels;  // y, colour at x 50
  };
  const std::vector<Case> cases = {
      {Balance, 4, 0, {{0, 9}, {75, 9}, {76, 15}, {77, 0}}},  // never above y 0
      {Balance, -2, 116, {{75, 0}, {76, 15}, {77, 9}, {116, 9}, {117, 0}}},
      {Balance, 1e30f, 0, {{0, 9}, {76, 15}}},
      {Balance, nan, nan, {{75, 0}, {76, 15}, {77, 0}}},  // bad data draws no bar
      {Balance, -inf, inf, {{75, 0}, {76, 15}, {77, 0}}},
      {WindSpeed, 0, 396, {{395, 0}, {396, 12}}},
      {WindSpeed, 19.8f, 0, {{0, 12}, {200, 12}, {396, 12}}},
      {WindSpeed, 25, -104, {{0, 12}, {396, 12}}},  // clipped at the top
      {WindSpeed, 1e30f, -2e31f, {{0, 12}, {396, 12}}},
      {WindSpeed, nan, nan, {{396, 0}}},
      {WindSpeed, inf, -inf, {{396, 0}}},
  };
  auto same = [](float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= 1e-3f * std::max(1.0f, std::fabs(b));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.bar == Balance ? "balance " : "wind speed ") << c.value);
    console.graphicsScreen();
    chart = ChartState{};
    settings.showBalance = c.bar == Balance;
    settings.measureWindSpeed = c.bar == WindSpeed;
    (c.bar == Balance ? measurement.balance : measurement.windSpeed) = c.value;
    period({});
    const float stored = c.bar == Balance ? chart.balanceY[1] : chart.windSpeedY[1];
    EXPECT_TRUE(same(stored, c.storedY)) << stored;
    EXPECT_EQ(c.bar == Balance ? chart.windSpeedY[1] : chart.balanceY[1], c.bar == Balance ? 396 : 76);
    for (auto [y, colour] : c.pixels) EXPECT_EQ(console.pixel(50, y), colour) << "y " << y;
  }
}

// A balance far below zero ends its bar at the chart's bottom edge, drawn and
// redrawn: the hour marks and the value table below stay as they were.
TEST_F(ChartTest, ALowBalanceStopsAtTheChartsBottomEdge) {
  addChannel('t', 14);
  channels.channels[1].name = "Aussen";
  settings.showBalance = true;
  redrawCharts(ctx);
  auto below = [&] {
    std::vector<int> pixels;
    for (int y = 397; y < 480; ++y)
      for (int x = 0; x < 640; ++x) pixels.push_back(console.pixel(x, y));
    return pixels;
  };
  const std::vector<int> table = below();
  ASSERT_NE(std::count(table.begin(), table.end(), 0), static_cast<long>(table.size()));
  for (const float balance : {-17.0f, -50.0f, -1e30f}) {
    SCOPED_TRACE(balance);
    measurement.balance = balance;
    period({20});
    const int x = roundHalfEven(chart.periodIndex) + 49;
    EXPECT_EQ(chart.balanceY[roundHalfEven(chart.periodIndex)], 396);
    EXPECT_EQ(console.pixel(x, 396), 9);
    EXPECT_EQ(below(), table);
  }
  // Redrawn from the stored bars: below the chart as without them.
  redrawCharts(ctx);
  EXPECT_EQ(console.pixel(50, 396), 9);
  const std::vector<int> withBars = below();
  settings.showBalance = false;
  redrawCharts(ctx);
  EXPECT_EQ(withBars, below());
}

TEST_F(ChartTest, BarsOffStoreTheirBaseAndComeBackAsSinglePixels) {
  period({});
  EXPECT_EQ(chart.balanceY[1], 76);
  EXPECT_EQ(chart.windSpeedY[1], 396);
  EXPECT_EQ(count(9) + count(12) + count(15), 0);
  settings.showBalance = true;
  settings.measureWindSpeed = true;
  redrawCharts(ctx);
  EXPECT_EQ(console.pixel(50, 76), 15);
  EXPECT_EQ(console.pixel(50, 75), 0);
  EXPECT_EQ(console.pixel(50, 396), 12);
}

TEST_F(ChartTest, ScrollKeepsTheNewest400Periods) {
  const int t = addChannel('t', 14);
  const int w = addChannel('w', 13);
  settings.showBalance = true;
  settings.measureWindSpeed = true;
  settings.measureWindDirection = true;
  chart.temperatureOffset = 20;
  for (int p = 1; p <= 544; ++p) {
    measurement.balance = static_cast<float>(p % 3);
    measurement.windSpeed = static_cast<float>(p % 7);
    // The main cycle marks the hours before plotting.
    if (p == 144 || p == 145 || p == 544) {
      chart.periodIndex = static_cast<float>(p);
      addHourMarker(console, hourMarkers, chart, settings, p == 544 ? "07" : "05");
      chart.periodIndex -= 1;
    }
    period({20 + static_cast<float>(p % 10) / 2, static_cast<float>(p % 360)});
  }
  EXPECT_EQ(chart.lastX[t], 449);
  const ChartState before = chart;
  scrollCharts(ctx);

  EXPECT_EQ(chart.periodIndex, 400);
  for (int p = 1; p <= 400; ++p) {
    ASSERT_EQ(chart.traceY[t][p], before.traceY[t][p + 144]) << p;
    ASSERT_EQ(chart.traceY[w][p], before.traceY[w][p + 144]) << p;
    ASSERT_EQ(chart.balanceY[p], before.balanceY[p + 144]) << p;
    ASSERT_EQ(chart.windSpeedY[p], before.windSpeedY[p + 144]) << p;
  }
  EXPECT_EQ(chart.traceY[t][544], before.traceY[t][544]);  // old contents until overwritten
  ASSERT_EQ(repaints.size(), 1u);

  // Hour marks: the one at x 193 is dropped, 194 moves to 50, 593 to 449.
  ASSERT_EQ(hourMarkers.markerCount, 2);
  EXPECT_EQ(hourMarkers.markerX[1], 50);
  EXPECT_EQ(hourMarkers.markerX[2], 449);
  EXPECT_EQ(hourMarkers.markerColumn[2], 55.625f);
  EXPECT_EQ(console.rowText(51).substr(55, 2), " 7");

  // Traces are redrawn up to period 400 (x 449) and nothing beyond.
  EXPECT_EQ(console.pixel(449, static_cast<int>(chart.traceY[t][400])), 14);
  EXPECT_EQ(count(14, 450, 0, 591, 399), 0);
  EXPECT_EQ(count(12, 450, 0, 591, 399), 0);

  // The next period is drawn at x 450, joined to the point at x 449.
  period({20, 300});
  EXPECT_EQ(chart.periodIndex, 401);
  EXPECT_EQ(console.pixel(450, 156), 13);
  EXPECT_EQ(console.pixel(450, 236), 14);
  EXPECT_EQ(console.pixel(449, static_cast<int>(before.traceY[t][544])), 14);
  EXPECT_EQ(chart.lastX[t], 450);
}

// Means that are no numbers or absurdly large, out-of-range period indexes and
// channel counts: nothing is drawn for a non-number, each scale steps once at
// most per period and stays finite, only the stored columns 1-544 and slots 1-8
// are written, and the next sound period is drawn where it belongs.
TEST_F(ChartTest, BadValuesNeitherCrashNorHang) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const int t = addChannel('t', 14);
  const int d = addChannel('d', 11);
  const int f = addChannel('f', 10);
  const int w = addChannel('w', 13);
  settings.measureWindDirection = true;
  chart.temperatureOffset = 20;
  chart.pressureOffset = 1000;
  // Pixels of the four traces inside the chart's frame.
  auto traced = [&] {
    int n = 0;
    for (int colour : {14, 11, 10, 13}) n += count(colour, 49, 1, 591, 395);
    return n;
  };
  auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };

  for (float v : {nan, inf, -inf, 1e30f, -1e30f}) {
    SCOPED_TRACE(testing::Message() << "mean " << v);
    const float temperatureOffset = chart.temperatureOffset, pressureOffset = chart.pressureOffset;
    const std::vector<std::uint8_t> screen = console.pixels();
    period({v, v, v, v});
    const int p = roundHalfEven(chart.periodIndex);
    if (!std::isfinite(v)) {
      EXPECT_EQ(traced(), 0);
      for (int k : {t, d, f, w}) EXPECT_FALSE(std::isfinite(chart.traceY[k][p])) << "slot " << k;
    }
    // No scale step to redraw: the screen is as it was.
    if (std::isnan(v)) {
      EXPECT_TRUE(console.pixels() == screen) << "the screen changed";
    }
    EXPECT_TRUE(std::isfinite(chart.temperatureOffset) && std::isfinite(chart.pressureOffset));
    EXPECT_LE(std::fabs(chart.temperatureOffset - temperatureOffset), 8);
    EXPECT_LE(std::fabs(chart.pressureOffset - pressureOffset), 8);
  }
  // -inf and -1e30 stepped the temperature scale down twice (20 -> 4); the
  // pressure scale went up and down twice (back to 1000).
  EXPECT_EQ(chart.temperatureOffset, 4);
  EXPECT_EQ(chart.pressureOffset, 1000);
  period({20, 1000, 50, 180});
  const struct {
    int slot;
    float y;
    int colour;
  } sound[] = {{t, 76, 14}, {d, 156, 11}, {f, 296, 10}, {w, 204, 13}};
  for (const auto& s : sound) {
    EXPECT_EQ(chart.traceY[s.slot][6], s.y) << "slot " << s.slot;
    EXPECT_EQ(console.pixel(55, static_cast<int>(s.y)), s.colour) << "slot " << s.slot;
  }

  // An index beyond the chart stores in its last column and nowhere else.
  const ChartState before = chart;
  chart.periodIndex = 5000;
  plotPeriod(ctx);
  for (int k = 0; k <= kMaxChannels; ++k) {
    for (int p = 0; p < kChartColumns; ++p) {
      ASSERT_TRUE(same(chart.traceY[k][p], before.traceY[k][p])) << "slot " << k << " column " << p;
    }
  }
  for (const auto& s : sound) EXPECT_EQ(chart.traceY[s.slot][kChartColumns], s.y) << "slot " << s.slot;
  shiftTraces(ctx, ChartRule::Temperature, 1);  // one step: 8 degrees of 10 pixels
  EXPECT_EQ(chart.traceY[t][kChartColumns], 76 + 80);
  EXPECT_EQ(chart.traceY[t][6], 76 + 80);

  // A negative index has no stored period to draw.
  chart.periodIndex = -3;
  redrawCharts(ctx);
  EXPECT_EQ(traced(), 0);

  // More channels than slots: the redraw draws slots 1-8, as with the four.
  chart.periodIndex = 6;
  redrawCharts(ctx);
  const std::vector<std::uint8_t> four = console.pixels();
  channels.channelCount = 12;
  redrawCharts(ctx);
  for (int y = 0; y <= 395; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(console.pixel(x, y), four[y * 640 + x]) << "x " << x << ", y " << y;
  }

  // Nothing was written outside the stored columns and slots: column 0, slot 0
  // and the slots without a channel are as a fresh chart has them.
  for (int k = 0; k <= kMaxChannels; ++k) {
    const bool used = k == t || k == d || k == f || k == w;
    EXPECT_EQ(chart.traceY[k][0], 0) << "slot " << k;
    if (!used) {
      EXPECT_EQ(chart.lastX[k], 0) << "slot " << k;
      EXPECT_EQ(chart.lastY[k], 0) << "slot " << k;
      for (int p = 1; p <= kChartColumns; ++p) ASSERT_EQ(chart.traceY[k][p], 0) << "slot " << k << " column " << p;
    }
  }
  EXPECT_EQ(chart.balanceY[0], 0);
  EXPECT_EQ(chart.windSpeedY[0], 0);
}

}  // namespace
}  // namespace wx
