// The end of a period: the value table on the screen and the line appended to
// the data file, which is opened and closed for it; with the argument 1 also
// the period for the web server, with 2 for the web server and MQTT (a broker
// at WX_BENCH_MQTT=HOST:PORT, else one that is down), with 3 the period handed
// to the archive's writer (stored on its own thread) and no network: set
// beside 0, the data line's time with the archive on and off.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "acquisition/dialog.h"
#include "archive/archive_writer.h"
#include "net/network.h"
#include "wx42/wiring.h"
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
  wx::NetworkSettings net;
  if (state.range(0) >= 1) net.http = wx::HttpSettings{.address = "127.0.0.1", .port = 0};
  if (state.range(0) >= 2) {
    const char* broker = std::getenv("WX_BENCH_MQTT");
    const std::string where = broker ? broker : "127.0.0.1:1";
    const std::size_t colon = where.rfind(':');
    net.mqtt = wx::MqttSettings{.host = where.substr(0, colon), .port = std::stoi(where.substr(colon + 1)),
                                .topic = "wx42-bench/" + std::to_string(::getpid())};
  }
  const wx::EventLog log;
  std::unique_ptr<wx::NetworkOutput> network;
  std::unique_ptr<wx::ArchiveWriter> archive;
  wx::PeriodConsumers consumers;
  if (state.range(0) == 3) {
    archive = std::make_unique<wx::ArchiveWriter>(
        wx::ArchiveSettings{.path = dir + "/archive.sqlite", .station = "bench", .directory = dir}, log);
    consumers.add(*archive);
    consumers.runStarted({settings, channels, run.parameters});
  } else if (state.range(0) >= 1) {
    network = std::make_unique<wx::NetworkOutput>(net, log);
    consumers.add(*network);
    consumers.runStarted({settings, channels, run.parameters});
  }
  const wx::PeriodOperations ops = wx::makePeriodOperations(fake.platform, consumers);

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
  archive.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EndOfPeriodOutput)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

}  // namespace
