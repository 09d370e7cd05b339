// The end of a period: the value table on the screen and the line appended to
// the data file, which is opened and closed for it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "recording/value_table.h"
#include "support/fakes.h"

namespace {

void BM_EndOfPeriodOutput(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "wx42-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  wx::Console console;
  console.graphicsScreen();
  wx::test::FakeClock clock;
  wx::SessionSettings settings;
  settings.dataFileName = dir + "/96042314.dat";
  settings.averagingCount = 480;
  settings.measureWindSpeed = true;
  settings.measureWindDirection = true;
  settings.stationHeight = 460;
  settings.windSpeedColour = 12;
  settings.directionNames = {"",    " N ", "NNE", " NE", "ENE", " E ", "ESE", " SE", "SSE",
                             " S ", "SSW", " SW", "WSW", " W ", "WNW", " NW", "NNW"};
  wx::ChannelTable channels;
  channels.channelCount = 8;
  for (int i = 1; i <= 8; ++i) channels.channels[i].colour = static_cast<float>(i + 7);
  channels.pressureChannel = 2;
  channels.windDirectionChannel = 4;
  wx::StationParameters parameters;
  parameters.temperatureChannel = 1;
  wx::MeasurementState m;
  m.channelMean = {0, 15.0f, 950.0f, 80.0f, 200.0f, 12.5f, 3.3f, 100.0f, 7.1f};
  m.humidityChannel = 3;
  m.vapourPressure = 13.6f;
  m.dewPoint = 11.6f;
  m.windSpeed = 3.5f;
  wx::AcquisitionCounters counters;
  counters.attemptsInPeriod = 480;
  counters.rejectedInPeriod = 5;
  wx::PressureHistory pressure;
  pressure.pressureTendency = -1.3f;
  float periodCount = 0;
  float poorReception = 0;
  // A run without RAM drive: every line goes straight to the data file.
  std::vector<std::string> notices;
  const wx::RamDrivePlace place{"", dir};
  wx::RecordingState recording = wx::startRecording(settings, place, false, notices);
  wx::PeriodOutputContext ctx{console,     clock,         settings,  channels, parameters, m, counters, pressure,
                              periodCount, poorReception, recording, [] {}};

  for (auto _ : state) {
    // A new run now and then, so the file stays small.
    if (periodCount >= 1000) {
      state.PauseTiming();
      recording = {};
      std::filesystem::remove(settings.dataFileName);
      recording = wx::startRecording(settings, place, false, notices);
      periodCount = 0;
      state.ResumeTiming();
    }
    periodCount += 1;
    wx::endOfPeriodOutput(ctx);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EndOfPeriodOutput);

}  // namespace
