// One accepted value set as the acquisition runs it: fourteen bytes from a
// scripted port with a key poll before each, the plausibility test, conversion and
// summing of eight channels, the wind needle, the live value line and the bar.
#include <benchmark/benchmark.h>

#include <array>

#include "acquisition/acquisition_cycle.h"
#include "wx42/wiring.h"
#include "support/fakes.h"

namespace {

// The same value set over and over, as a steady station sends it.
class RepeatingPort : public wx::SerialPort {
 public:
  void open(std::string_view) override {}
  void openWithoutPause(std::string_view) override {}
  void close() override {}
  bool isOpen() const override { return true; }
  wx::SerialRead readByte() override {
    static constexpr std::array<std::uint8_t, 14> kSet = {120, 140, 110, 60, 90, 100, 100, 130, 7, 7, 9, 0, 0, 0};
    wx::SerialRead r{true, kSet[next_]};
    next_ = (next_ + 1) % kSet.size();
    return r;
  }

 private:
  std::size_t next_ = 0;
};

void BM_AcceptedValueSet(benchmark::State& state) {
  wx::Console console;
  console.graphicsScreen();
  wx::test::FakeKeyboard keyboard;
  wx::test::FakeTones tones;
  wx::test::FakeClock clock;
  wx::test::FakeRandom random;
  RepeatingPort port;
  wx::TypedAnswers answers{keyboard};
  wx::Platform platform{console, keyboard, tones, clock, random, port, answers};
  const wx::AcquisitionOperations ops = wx::makeAcquisitionOperations(platform);

  wx::RunRecord run;
  wx::SessionSettings& s = run.settings;
  s.portNumber = "1";
  s.measureWindDirection = s.measureWindSpeed = s.showBalance = true;
  s.piValue = 3.14f;
  s.windCentreX = 610;
  s.windCentreY = 444;
  s.windRadius = 29;
  s.valueLineColour = 2;
  s.dataFileName = "n";
  run.tolerance = {20, 20, 0};
  const char types[] = "tfdwhut*";
  run.channels.channelCount = 8;
  for (int i = 1; i <= 8; ++i) {
    const char type = types[i - 1];
    run.channels.channels[i] = {static_cast<float>(i), type, &wx::channelKindOf(type), "ch", "u", 14};
  }
  run.parameters = {1, 1, 1, 0, 0.138f, 0};
  for (int b = 0; b <= 256; ++b) {
    const float v = static_cast<float>(b);
    run.tables.ktyTable.entries[b] = v * 0.4f - 23;
    run.tables.baroTable.entries[b] = 900 + v * 0.625f;
    run.tables.hygTable.entries[b] = v * 100 / 255;
    run.tables.luxTable.entries[b] = v / 6;
  }
  constexpr int kSetsPerPeriod = 1000;
  for (auto _ : state) {
    s.averagingCount = kSetsPerPeriod;
    wx::acquirePeriod(run, platform, ops);
    benchmark::DoNotOptimize(run.measurement.channelMean);
  }
  state.SetItemsProcessed(state.iterations() * kSetsPerPeriod);
}
BENCHMARK(BM_AcceptedValueSet)->Name("acquisition/acceptedValueSet_x1000")->Unit(benchmark::kMillisecond);

}  // namespace
