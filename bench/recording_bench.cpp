// The end of a period: the value table on the screen and the line appended to
// the data file, which is opened and closed for it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "acquisition/dialog.h"
#include "acquisition/wiring.h"
#include "support/fake_platform.h"

namespace {

void BM_EndOfPeriodOutput(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "wx42-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  wx::test::FakePlatform fake;
  fake.console.graphicsScreen();
  wx::RunRecord run;
  wx::SessionSettings& settings = run.settings;
  settings.dataFileName = dir + "/96042314.dat";
  settings.averagingCount = 480;
  settings.measureWindSpeed = true;
  settings.measureWindDirection = true;
  settings.stationHeight = 460;
  settings.windSpeedColour = 12;
  wx::fillDirectionNames(settings);
  wx::ChannelTable& channels = run.channels;
  channels.channelCount = 8;
  for (int i = 1; i <= 8; ++i) channels.channels[i].colour = static_cast<float>(i + 7);
  channels.pressureChannel = 2;
  channels.windDirectionChannel = 4;
  run.parameters.temperatureChannel = 1;
  wx::MeasurementState& m = run.measurement;
  m.channelMean = {0, 15.0f, 950.0f, 80.0f, 200.0f, 12.5f, 3.3f, 100.0f, 7.1f};
  m.humidityChannel = 3;
  m.vapourPressure = 13.6f;
  m.dewPoint = 11.6f;
  m.windSpeed = 3.5f;
  run.counters.attemptsInPeriod = 480;
  run.counters.rejectedInPeriod = 5;
  run.pressure.pressureTendency = -1.3f;
  // A run without RAM drive: every line goes straight to the data file.
  std::vector<std::string> notices;
  const wx::RamDrivePlace place{"", dir};
  run.recording = wx::startRecording(settings, place, false, notices);
  const wx::PeriodOperations ops = wx::makePeriodOperations(fake.platform);

  for (auto _ : state) {
    // A new run now and then, so the file stays small.
    if (run.periodCount >= 1000) {
      state.PauseTiming();
      run.recording = {};
      std::filesystem::remove(settings.dataFileName);
      run.recording = wx::startRecording(settings, place, false, notices);
      run.periodCount = 0;
      state.ResumeTiming();
    }
    run.periodCount += 1;
    ops.endOfPeriodOutput(run);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EndOfPeriodOutput);

}  // namespace
