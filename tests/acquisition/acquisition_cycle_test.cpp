#include "acquisition/acquisition_cycle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "acquisition/acquisition_fixture.h"

namespace wx::test {
namespace {

constexpr int kPollsPerSet = 15;  // one before each of the 14 bytes, one after the set

class Acquisition : public ::testing::Test, public AcquisitionFixture {
 protected:
  // Presses key at the given poll of value set n (1-based); poll 1-14 come before
  // the bytes, 15 after the set. Counts polls of sets read without rejection.
  void keyAt(int set, int poll, char key) {
    const std::size_t index = static_cast<std::size_t>((set - 1) * kPollsPerSet + (poll - 1));
    while (keyboard.script.size() < index) keyboard.nothing();
    keyboard.script.emplace_back(static_cast<std::uint8_t>(key));
  }
  std::string row1(int column, int length) { return console.rowText(1).substr(column - 1, length); }
};

TEST_F(Acquisition, FirstValueSetOfARunIsAcceptedUntested) {
  run.settings.averagingCount = 1;
  send(uniform(200));
  EXPECT_FALSE(acquire());
  EXPECT_EQ(run.counters.setsTotal, 1);
  EXPECT_EQ(run.counters.rejectedInPeriod, 0);
  EXPECT_EQ(run.measurement.lastAcceptedSet[1], 200);
  EXPECT_EQ(count("needle"), 0);  // no wind display for the first set of a run
}

TEST_F(Acquisition, PlausibilityTestCoversPositionsOneToElevenButTheDirection) {
  struct Case {
    int position;
    int jump;
    bool rejected;
  };
  const Case cases[] = {
      {1, 20, false}, {1, 21, true},  {1, -21, true}, {8, 21, true},  {9, 21, true},
      {10, 21, true}, {11, 21, true}, {12, 99, false}, {13, 99, false}, {14, 99, false},
      {4, 99, false},  // the wind direction may turn freely
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position << " jump " << c.jump);
    AcquisitionFixture f;
    f.run.settings.averagingCount = 2;
    f.send(uniform(100));
    auto jumped = uniform(100);
    jumped[c.position - 1] += c.jump;
    f.send(jumped);
    if (c.rejected) f.send(uniform(100));
    EXPECT_FALSE(acquirePeriod(f.run, f.platform, f.acquisitionOps));
    EXPECT_EQ(f.run.counters.rejectedInPeriod, c.rejected ? 1 : 0);
    EXPECT_EQ(f.serial.opened.size(), c.rejected ? 1u : 0u);  // a rejection re-opens the port
    EXPECT_TRUE(f.serial.script.empty());
  }
}

TEST_F(Acquisition, ToleranceRisesFromTheFiftiethRejectionAndAlarmsExactlyAt200) {
  run.settings.averagingCount = 1;
  send(uniform(0));
  ASSERT_FALSE(acquire());
  // 66 rejections raise the tolerance 17 times to 190; the 67th reaches 200.
  sendSame(250, 67);
  send(uniform(0));
  keyboard.script.clear();
  // The siren ends on a key; give it one after enough polls for all sets.
  for (int i = 0; i < 68 * kPollsPerSet; ++i) keyboard.nothing();
  keyboard.keys("x");
  std::string rowAtAlarm;
  keyboard.onPoll = [&] {
    if (run.tolerance.toleranceAlarmRaised == 1 && rowAtAlarm.empty()) rowAtAlarm = console.rowText(1);
  };
  EXPECT_FALSE(acquire());
  EXPECT_EQ(run.tolerance.toleranceAlarmRaised, 1);
  EXPECT_EQ(run.tolerance.current, 20);  // the accepted set restores it
  // The siren's message stands over the raise message, the raised figure at column 76.
  EXPECT_EQ(rowAtAlarm.substr(7, 1), " ");
  EXPECT_EQ(rowAtAlarm.substr(8, 40), "Fehlertoleranz >= 200, bel. Taste weiter");
  EXPECT_EQ(rowAtAlarm.substr(75, 3), "200");
  // The siren is the only source of tones above 25000 Hz.
  int sirenTones = 0;
  for (auto [f, t] : tones.played) sirenTones += f >= 25000;
  EXPECT_GT(sirenTones, 0);
}

// Nobody to end the alarm: after ten seconds of siren the acquisition goes on
// as after a key, and the next set that fits is accepted.
TEST_F(Acquisition, ToleranceAlarmWithNobodyToPressAKeyGoesOnAfterTenSeconds) {
  run.settings.averagingCount = 1;
  send(uniform(0));
  ASSERT_FALSE(acquire());
  sendSame(250, 67);  // the 67th rejection raises the tolerance to 200
  send(uniform(0));
  keyboard.script.clear();
  keyboard.person = false;
  EXPECT_FALSE(acquire());
  EXPECT_EQ(run.tolerance.toleranceAlarmRaised, 1);
  EXPECT_EQ(run.tolerance.current, 20);  // the accepted set restores it
  EXPECT_TRUE(serial.script.empty());
  // Ten seconds of siren: its pairs of tones (the only ones above 25000 Hz)
  // last 0.2 ticks of 18.2 a second, so 910 of them, or one more where the
  // summed lengths fall a rounding short.
  int sirenPairs = 0;
  for (auto [f, t] : tones.played) sirenPairs += f >= 25000;
  EXPECT_GE(sirenPairs, 910);
  EXPECT_LE(sirenPairs, 911);
}

TEST_F(Acquisition, ToleranceAbove200ReachedByPlusNeverAlarms) {
  run.settings.averagingCount = 1;
  run.tolerance = {210, 210, 0};
  send(uniform(0));
  ASSERT_FALSE(acquire());
  sendSame(255, 60);  // jumps of 255 stay above 210 + raises up to 280
  send(uniform(0));
  EXPECT_FALSE(acquire());
  EXPECT_EQ(run.tolerance.toleranceAlarmRaised, 0);
}

TEST_F(Acquisition, ToleranceKeys) {
  struct Case {
    float current, restore;
    std::string keys;
    float wantCurrent, wantRestore;
  };
  const Case cases[] = {
      {70, 20, "+", 90, 90},  // a raise in progress is kept
      {20, 20, "-", 10, 10},
      {20, 20, "--", 10, 10},  // bottoms at 10
      {20, 20, "++", 60, 60},
  };
  for (const Case& c : cases) {
    AcquisitionFixture f;
    f.run.settings.averagingCount = 1;
    f.run.counters.setsTotal = 5;  // not the first set of the run
    f.run.tolerance = {c.current, c.restore, 0};
    f.keyboard.keys(c.keys);
    // The keys act before the first byte; the accepted set keeps what they set.
    f.send(uniform(0));
    acquirePeriod(f.run, f.platform, f.acquisitionOps);
    EXPECT_EQ(f.run.tolerance.current, c.wantCurrent) << c.keys;
    EXPECT_EQ(f.run.tolerance.restoreValue, c.wantRestore) << c.keys;
    EXPECT_EQ(f.tones.played.size(), 10u * c.keys.size());  // one signal tone per key
  }
}

TEST_F(Acquisition, PeriodKeysShowTheAveragingTime) {
  struct Case {
    float start;
    std::string keys;
    float want;
    std::string shown;
  };
  const Case cases[] = {
      {480, "4", 960, "8.00"},
      {1200, "4", 2400, "%20.00"},
      {480, "2222", 30, "0.25"},
      {30, "22222", 0.9375f, "0.01"},
  };
  for (const Case& c : cases) {
    AcquisitionFixture f;
    f.console.graphicsScreen();
    f.run.settings.averagingCount = c.start;
    f.keyboard.keys(c.keys);
    // The keys act before the first byte; the period then lasts the new length.
    int sets = static_cast<int>(std::ceil(c.want));
    if (sets < 1) sets = 1;
    f.sendSame(100, sets);
    acquirePeriod(f.run, f.platform, f.acquisitionOps);
    EXPECT_EQ(f.run.settings.averagingCount, c.want) << c.keys;
    EXPECT_EQ(f.console.rowText(57).substr(60, c.shown.size()), c.shown) << c.keys;
    EXPECT_EQ(f.run.counters.setsInPeriod, static_cast<float>(sets));
  }
}

TEST_F(Acquisition, RestartKeyInMidSetReturnsAtOnceWithNothingFinished) {
  run.settings.averagingCount = 2;
  run.measurement.channelMean[1] = 42;
  send(uniform(100));
  for (int v : {100, 100, 100, 100, 100}) serial.bytes({v});
  keyAt(2, 6, 'n');  // before the sixth byte of the second set
  EXPECT_TRUE(acquire());
  EXPECT_EQ(serial.script.size(), 0u);
  EXPECT_EQ(run.measurement.channelMean[1], 42);  // no means formed
  EXPECT_EQ(run.counters.safetyCopyCount, 0);
  EXPECT_TRUE(tones.played.empty());  // "n" has no tone
}

TEST_F(Acquisition, KeyFAfterASetRejectsItWithoutTone) {
  run.settings.averagingCount = 1;
  run.counters.setsTotal = 5;
  sendSame(0, 2);
  keyAt(1, 15, 'f');
  EXPECT_FALSE(acquire());
  EXPECT_EQ(run.counters.rejectedInPeriod, 1);
  EXPECT_EQ(run.counters.attemptsInPeriod, 2);
  EXPECT_TRUE(tones.played.empty());
  EXPECT_EQ(serial.opened.size(), 1u);
}

TEST_F(Acquisition, SwitchKeys) {
  struct Case {
    char key;
    bool SessionSettings::*flag;
    bool start, want;
  };
  const Case cases[] = {
      {'d', &SessionSettings::measureWindDirection, false, true},
      {'0', &SessionSettings::measureWindDirection, true, false},
      {'f', &SessionSettings::measureWindSpeed, false, true},
      {'b', &SessionSettings::showBalance, false, true},
      {'i', &SessionSettings::showBalance, true, false},
      {'D', &SessionSettings::measureWindDirection, false, false},  // upper case does nothing
  };
  for (const Case& c : cases) {
    AcquisitionFixture f;
    f.run.settings.averagingCount = 1;
    f.run.settings.*c.flag = c.start;
    f.keyboard.keys(std::string(1, c.key));
    f.send(uniform(100));
    acquirePeriod(f.run, f.platform, f.acquisitionOps);
    EXPECT_EQ(f.run.settings.*c.flag, c.want) << c.key;
  }
}

TEST_F(Acquisition, KeyZCopiesWithRamDriveAndRecordingElseSwitchesSpeedOff) {
  struct Case {
    bool ramDrive;
    std::string dataFile;
    int copies;
    bool speedAfter;
  };
  const Case cases[] = {{true, "x.dat", 1, true}, {false, "x.dat", 0, false}, {true, "n", 0, false}};
  for (const Case& c : cases) {
    AcquisitionFixture f;
    f.run.settings.averagingCount = 1;
    f.run.settings.useRamDrive = c.ramDrive;
    f.run.settings.dataFileName = c.dataFile;
    f.keyboard.keys("z");
    f.send(uniform(100));
    acquirePeriod(f.run, f.platform, f.acquisitionOps);
    EXPECT_EQ(f.count("copy"), c.copies);
    EXPECT_EQ(f.run.settings.measureWindSpeed, c.speedAfter);
    EXPECT_EQ(f.run.counters.safetyCopyCount, 1);  // "z" leaves the automatic count alone
  }
}

TEST_F(Acquisition, StopAndRedrawKeysCallTheirOperations) {
  run.settings.averagingCount = 1;
  keyboard.keys("gs");
  send(uniform(100));
  acquire();
  EXPECT_EQ(count("redraw"), 1);
  EXPECT_EQ(count("exit"), 1);
}

TEST_F(Acquisition, GeneratorRangesAndFixedPositions) {
  run.settings.testRun = true;
  run.settings.averagingCount = 1;
  for (float r : {0.0f, 0.99999994f}) {
    random.values = {r};
    random.next_ = 0;
    run.counters.setsTotal = 0;
    acquire();
    const ValueSet& v = run.measurement.currentSet;
    const bool low = r == 0.0f;
    EXPECT_EQ(v[1], low ? 56 : 67);
    EXPECT_EQ(v[2], low ? 75 : 94);
    EXPECT_EQ(v[3], low ? 60 : 71);
    EXPECT_EQ(v[4], low ? 178 : 183);
    EXPECT_EQ(v[5], low ? 84 : 103);
    EXPECT_EQ(v[6], 0);
    EXPECT_EQ(v[7], 100);
    EXPECT_EQ(v[8], low ? 100 : 111);
    for (int p = 9; p <= 14; ++p) EXPECT_EQ(v[p], 0);
  }
  EXPECT_TRUE(serial.opened.empty());
}

TEST_F(Acquisition, LiveLineAlternatesWhiteAndBlue) {
  run.settings.averagingCount = 3;
  sendSame(100, 3);
  acquire();
  EXPECT_EQ(run.settings.valueLineColour, 29);  // 2 -> 15 (+14), 29 -> 1 (+14), 15 -> 15 (+14)
  EXPECT_EQ(console.cell(1, 8).fg, 15);
  AcquisitionFixture f;
  f.run.settings.averagingCount = 2;
  f.sendSame(100, 2);
  acquirePeriod(f.run, f.platform, f.acquisitionOps);
  EXPECT_EQ(f.console.cell(1, 8).fg, 1);
}

TEST_F(Acquisition, ProgressBarGrowsToTheTopAndIsErasedAtTheEnd) {
  console.graphicsScreen();
  run.settings.averagingCount = 3;
  run.counters.setsTotal = 1;
  sendSame(0, 3);
  std::vector<std::pair<int, int>> tops;
  acquisitionOps.drawWindNeedle = [&](RunRecord&) {
    int top = 397;
    while (top > 0 && console.pixel(0, top - 1) == 15) --top;
    tops.emplace_back(static_cast<int>(run.counters.setsInPeriod), top);
  };
  acquire();
  // The needle comes before the bar, so each call sees the bar of the set before:
  // 396 - 396 n / 2 reaches 198 after the first set and the top after the second.
  ASSERT_EQ(tops.size(), 3u);
  EXPECT_EQ(tops[0].second, 397);
  EXPECT_EQ(tops[1].second, 198);
  EXPECT_EQ(tops[2].second, 0);
  EXPECT_EQ(console.pixel(0, 100), 0);  // erased at the period end
  EXPECT_EQ(console.pixel(1, 396), 0);
}

TEST_F(Acquisition, SafetyCopyAtThe360thCall) {
  run.settings.averagingCount = 1;
  run.counters.safetyCopyCount = 358;
  sendSame(100, 2);
  acquire();
  EXPECT_EQ(count("copy"), 0);
  acquire();
  EXPECT_EQ(count("copy"), 1);
  EXPECT_EQ(run.counters.safetyCopyCount, 0);
}

// Every read also asks for the rest of the value set, so the port can wait
// for it at once: asking for more would hold the set back until the next one.
TEST_F(Acquisition, ReadErrorRepeatsThePreviousByte) {
  run.settings.averagingCount = 1;
  serial.bytes({1, 2, 3, 4});
  serial.error();
  serial.bytes({6, 7, 8, 9, 10, 11, 12, 13, 14});
  acquire();
  EXPECT_EQ(run.measurement.currentSet[5], 4);
  EXPECT_EQ(run.measurement.currentSet[6], 6);
  EXPECT_EQ(run.counters.rejectedInPeriod, 0);
  EXPECT_EQ(serial.opened.size(), 1u);
  EXPECT_EQ(serial.wanted, (std::vector<int>{14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

}  // namespace
}  // namespace wx::test
