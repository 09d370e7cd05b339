#include "acquisition/main_cycle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "acquisition/acquisition_fixture.h"
#include "app/answers_file.h"
#include "base/errors.h"

namespace wx::test {
namespace {

class MainCycle : public ::testing::Test, public AcquisitionFixture {
 protected:
  MainCycle() {
    periodOps.scrollCharts = [this](RunRecord& r) {
      calls.emplace_back("scroll");
      r.chart.periodIndex = 400;
    };
  }
  void period(int h, int m = 0) {
    clock.set(h, m, 0);
    finishPeriodCycle(run, platform, periodOps);
  }
};

TEST_F(MainCycle, HourMarksFollowTheChangeOfHourButNotInTheFirstPeriod) {
  period(10, 59);  // the first period only records the hour
  period(11, 1);
  period(11, 30);
  period(13, 5);  // a jump by two is one call, with the hour then current
  period(23, 59);
  period(0, 1);
  const std::vector<std::string> want = {"plot", "output", "tendency", "hour 11", "plot", "output", "tendency",
                                         "plot", "output", "tendency", "hour 13", "plot", "output", "tendency",
                                         "hour 23", "plot", "output", "tendency", "hour 00", "plot", "output",
                                         "tendency"};
  EXPECT_EQ(calls, want);
  EXPECT_EQ(run.periodCount, 6);
  EXPECT_EQ(run.chart.periodIndex, 6);
}

TEST_F(MainCycle, ChartsScrollAfterPeriod544AndThenEvery144) {
  std::vector<float> scrolledAt;
  periodOps.scrollCharts = [&](RunRecord& r) {
    scrolledAt.push_back(r.periodCount);
    r.chart.periodIndex = 400;
  };
  for (int i = 0; i < 544 + 2 * 144; ++i) period(12);
  EXPECT_EQ(scrolledAt, (std::vector<float>{544, 688, 832}));
}

TEST_F(MainCycle, TendencyOnlyForPeriodsOfAMinuteOrMore) {
  for (float count : {480.0f, 120.0f, 119.0f, 60.0f, 0.9375f}) {
    calls.clear();
    run.settings.averagingCount = count;
    period(12);
    EXPECT_EQ(this->count("tendency"), count >= 120 ? 1 : 0) << count;
  }
}

TEST_F(MainCycle, CountsOfThePeriodAreResetAfterItsOutput) {
  run.counters.attemptsInPeriod = 481;
  run.counters.rejectedInPeriod = 3;
  float seenRejected = -1;
  periodOps.endOfPeriodOutput = [&](RunRecord& r) { seenRejected = r.counters.rejectedInPeriod; };
  period(12);
  EXPECT_EQ(seenRejected, 3);
  EXPECT_EQ(run.counters.attemptsInPeriod, 0);
  EXPECT_EQ(run.counters.rejectedInPeriod, 0);
}

// Whole runs in a test run, on the example station's files.
class MainCycleRun : public MainCycle {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("wx42-main-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    for (const auto& f : std::filesystem::directory_iterator(WX_STATION_DIR)) {
      std::filesystem::copy_file(f.path(), dir_ / f.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    run = RunRecord{};
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  // Answers of a test run with one value set per period ("1" minute would be 120).
  void testRunAnswers() {
    keyboard.line("j");
    for (int i = 0; i < 9; ++i) keyboard.line("");
  }
  // The run's files in the scratch directory; no log, no snapshot, no pace.
  void runOne(RunRecord& r, Platform& p, bool afterRestart = false) {
    const RunServices services{.ramDrive = {"", dir_.string()},
                               .comPaths = options_.comPaths,
                               .log = log_,
                               .snapshots = snapshots_,
                               .pace = pace_,
                               .consumers = consumers_};
    runOneRun(r, p, periodOps, acquisitionOps, services, afterRestart);
  }
  std::filesystem::path dir_, old_;
  PlatformOptions options_;
  EventLog log_;
  Snapshots snapshots_{console, options_, log_};
  Pace pace_;
  PeriodConsumers consumers_;
};

TEST_F(MainCycleRun, RestartEndsTheRunOnAClearedTextScreenAndStartsAgain) {
  testRunAnswers();
  // Start-up set: 14 polls + 1; then a restart before the first byte of the period.
  keyboard.nothing(15);
  keyboard.keys("n");
  keyboard.line("egal");
  runOne(run, platform);
  EXPECT_EQ(console.mode(), ScreenMode::Text);
  EXPECT_EQ(console.rowText(1).substr(0, 18), "NEUSTART ENTERegal");
  EXPECT_EQ(console.rowText(2), std::string(80, ' '));
  EXPECT_EQ(count("plot"), 0);  // the cut period is not counted
  EXPECT_EQ(run.periodCount, 0);
  EXPECT_EQ(count("layout"), 1);
}

// Every consumer of periods hears of the run after its dialog, with the
// answers and the configuration read.
TEST_F(MainCycleRun, ConsumersHearOfTheRunAfterItsDialog) {
  struct Listener : PeriodConsumer {
    std::vector<std::string> heard;
    void runStarted(const RunStart& r) override {
      heard.push_back(r.settings.configFileName + " " + std::to_string(r.channels.channelCount));
    }
    void periodClosed(const PeriodResult&) override {}
  } listener;
  consumers_.add(listener);
  testRunAnswers();
  keyboard.nothing(15);
  keyboard.keys("n");
  keyboard.line("");
  runOne(run, platform);
  EXPECT_EQ(listener.heard, std::vector<std::string>{"t.cfg " + std::to_string(run.channels.channelCount)});
}

TEST_F(MainCycleRun, RestartKeyDuringTheStartUpSetOnlyEndsThatSet) {
  testRunAnswers();
  keyboard.keys("n");  // before the first byte of the start-up set
  // The first period then ends with "n" too (before its 14th byte), so the run returns.
  keyboard.nothing(13);
  keyboard.keys("n");
  keyboard.line("");
  runOne(run, platform);
  EXPECT_EQ(count("initScales"), 1);
  EXPECT_EQ(count("layout"), 1);
  EXPECT_EQ(run.settings.averagingCount, 480);  // restored after the start-up set
}

// With the answers from a file, the restart prompt and the new dialog take the
// lines after the first dialog's; a file used up by then ends the program as
// the end of typed input does.
TEST_F(MainCycleRun, AfterARestartTheAnswersFileGoesOnOrEndsTheProgram) {
  std::vector<std::string> dialog{"j"};
  dialog.resize(10, "");
  std::vector<std::string> lines = dialog;
  lines.push_back("egal");  // NEUSTART ENTER
  lines.insert(lines.end(), dialog.begin(), dialog.end());
  AnswersFile file("answers.txt", lines);
  Platform withFile{console, keyboard, tones, clock, random, serial, file};

  keyboard.nothing(15);  // the start-up set
  keyboard.keys("n");
  runOne(run, withFile);
  EXPECT_EQ(console.rowText(1).substr(0, 18), "NEUSTART ENTERegal");

  RunRecord second;
  keyboard.nothing(15);
  keyboard.keys("n");
  EXPECT_THROW(runOne(second, withFile, true), EndOfInput);
  EXPECT_TRUE(second.settings.testRun);  // the second dialog read the lines after "egal"
  EXPECT_EQ(count("layout"), 2);
  EXPECT_EQ(console.rowText(1), "NEUSTART ENTER" + std::string(66, ' '));
  EXPECT_FALSE(file.more());
}

}  // namespace
}  // namespace wx::test
