// Cost of the chart drawing that runs between value sets: one period's plot and
// a full redraw of a full chart (the redraw key, a scale step, the scroll).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "display/charts.h"
#include "display/hour_marks.h"
#include "display/value_table.h"
#include "present/snapshot.h"
#include "support/fakes.h"

namespace wx {
namespace {

// A full chart: 544 periods of 8 charted channels, both bars on, 30 hour marks.
struct FullChart {
  Console console;
  ChartState chart;
  HourMarkerList hourMarkers;
  WindRoseState windRose;
  ChannelTable channels;
  StationParameters parameters;
  SessionSettings settings;
  MeasurementState measurement;
  test::FakeClock clock;
  AcquisitionCounters counters;
  PressureHistory pressure;
  float periodCount = 544;
  float poorReceptionPeriods = 0;
  DisplayContext ctx{.console = console,
                     .chart = chart,
                     .hourMarkers = hourMarkers,
                     .windRose = windRose,
                     .channels = channels,
                     .parameters = parameters,
                     .settings = settings,
                     .measurement = measurement,
                     // As the program repaints: the values closed as they stand, then shown.
                     .repaintPeriodValues = [this] {
                       showValueTable(console,
                                      closePeriod({settings, channels, parameters, measurement, counters, pressure,
                                                   periodCount, poorReceptionPeriods},
                                                  clock.read()),
                                      channels, settings);
                       showPoorReceptionCount(console, poorReceptionPeriods);
                     }};

  FullChart() {
    settings.averagingCount = 120;
    settings.chartCapacity = 544;
    settings.chartScrollStep = 144;
    settings.balanceColour = 9;
    settings.windSpeedColour = 12;
    settings.hourMarkSign = 1;
    settings.showBalance = settings.measureWindSpeed = settings.measureWindDirection = true;
    const char types[] = {'t', 'd', 'f', 'w', 'h', '*', 't', 'f'};
    channels.channelCount = 8;
    for (int k = 1; k <= 8; ++k) {
      channels.channels[k].setType(types[k - 1]);
      channels.channels[k].colour = static_cast<float>(k + 1);
      channels.channels[k].name = "Kanal";
    }
    channels.pressureChannel = 2;
    chart.temperatureOffset = 12;
    chart.pressureOffset = 1000;
    console.graphicsScreen();
    for (int p = 1; p <= 543; ++p) {
      setMeans(p);
      chart.periodIndex = static_cast<float>(p);
      if (p % 18 == 0) addHourMarker(console, hourMarkers, chart, settings, "12");
      plotPeriod(ctx);
    }
    chart.periodIndex = 544;
  }
  // Smooth traces within the scales, so no period steps a scale.
  void setMeans(int p) {
    const float s = std::sin(static_cast<float>(p) / 20);
    const float means[] = {15 + 5 * s, 995 + 5 * s, 60 + 30 * s, 180 + 170 * s, 50 + 40 * s, 40 + 20 * s, 10 + 4 * s, 70 + 20 * s};
    for (int k = 1; k <= 8; ++k) measurement.channelMean[k] = means[k - 1];
    measurement.balance = s;
    measurement.windSpeed = 3 + 2 * s;
  }
};

void plotPeriodBench(benchmark::State& state) {
  auto f = std::make_unique<FullChart>();
  f->setMeans(300);
  for (auto _ : state) {
    // A mid-chart column, plotted again and again with the same values.
    f->chart.periodIndex = 300;
    plotPeriod(f->ctx);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(plotPeriodBench)->Name("display/plotPeriod");

void fullRedrawBench(benchmark::State& state) {
  auto f = std::make_unique<FullChart>();
  if (f->hourMarkers.markerCount != 30) state.SkipWithError("expected 30 hour marks");
  for (auto _ : state) {
    redrawCharts(f->ctx);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(fullRedrawBench)->Name("display/redrawCharts_full")->Unit(benchmark::kMicrosecond);

// The screen a snapshot usually shows: a full chart with its layout, not a
// pattern made to be hard to compress.
void fullChartSnapshotBench(benchmark::State& state) {
  auto f = std::make_unique<FullChart>();
  redrawCharts(f->ctx);
  const std::string path = (std::filesystem::temp_directory_path() / "wx_bench_full_chart.png").string();
  for (auto _ : state) writeSnapshot(f->console, path);
  std::filesystem::remove(path);
}
BENCHMARK(fullChartSnapshotBench)->Name("display/snapshotPng_fullChart")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wx
