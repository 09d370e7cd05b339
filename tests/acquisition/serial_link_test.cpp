#include "acquisition/serial_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "support/fakes.h"

namespace wx {
namespace {

const std::string kCom1 = "COM1:2400,N,8,1,RS,CS,DS,CD";

class SerialLinkTest : public ::testing::Test {
 protected:
  test::FakeSerialPort port;
  SessionSettings settings;
  AcquisitionCounters counters;
  Console console;

  void SetUp() override {
    settings.portNumber = "1";
    settings.rejectMarkColour = 8;
  }
};

TEST(DeviceTextFor, OnlyPorts1To3HaveADeviceText) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"1", "COM1:2400,N,8,1,RS,CS,DS,CD"}, {"2", "COM2:2400,N,8,1,RS,CS,DS,CD"},
      {"3", "COM3:2400,N,8,1,RS,CS,DS,CD"}, {"", ""}, {"4", ""}, {"01", ""}, {" 1", ""}, {"COM1", ""},
  };
  for (const auto& [number, text] : cases) EXPECT_EQ(deviceTextFor(number), text) << '"' << number << '"';
}

TEST_F(SerialLinkTest, OpeningWithoutAPortNumberOpensNothing) {
  settings.portNumber = "";
  openPort(port, settings);
  EXPECT_TRUE(port.opened.empty());
  closePort(port);  // not open: nothing to do
  EXPECT_EQ(port.closes, 0);

  settings.portNumber = "2";
  reopenPort(port, settings);
  EXPECT_EQ(port.opened, std::vector<std::string>{"COM2:2400,N,8,1,RS,CS,DS,CD"});
  EXPECT_EQ(port.closes, 0);
}

// Positions 1-6 of a value set, the read of position 5 failing.
TEST_F(SerialLinkTest, ReadErrorRepeatsThePreviousByteAndReopens) {
  openPort(port, settings);
  port.bytes({10, 11, 12, 13});
  port.error();
  port.bytes({20});
  std::optional<std::uint8_t> held;
  std::vector<int> positions;
  for (int i = 1; i <= 6; ++i) {
    readPortByte(port, settings, held);
    positions.push_back(*held);
  }
  EXPECT_EQ(positions, (std::vector<int>{10, 11, 12, 13, 13, 20}));
  EXPECT_EQ(port.opened, (std::vector<std::string>{kCom1, kCom1}));
  EXPECT_EQ(port.closes, 1);
  // Only rejectValueSet marks and counts; readPortByte touches neither.
  EXPECT_EQ(console.rowText(1), std::string(80, ' '));
  EXPECT_EQ(counters.rejectedInPeriod, 0);
}

TEST_F(SerialLinkTest, ReadErrorBeforeAnyByteRepeatsTheRead) {
  openPort(port, settings);
  port.error();
  port.error();
  port.bytes({77});
  std::optional<std::uint8_t> held;
  readPortByte(port, settings, held);
  EXPECT_EQ(held, std::optional<std::uint8_t>(77));
  EXPECT_EQ(port.opened.size(), 3u);
  EXPECT_EQ(port.closes, 2);
}

TEST_F(SerialLinkTest, ReadErrorOnAPortNumberThatNamesNoPortEndsTheProgram) {
  settings.portNumber = "4";
  port.error();
  std::optional<std::uint8_t> held;
  EXPECT_THROW(readPortByte(port, settings, held), PlatformError);
}

TEST_F(SerialLinkTest, RejectionMarksAlternateLightGreenAndLightRed) {
  counters.setsTotal = 5;
  openPort(port, settings);
  const std::vector<int> shown{10, 12, 10, 12};
  const std::vector<float> after{10, 8, 10, 8};
  for (std::size_t n = 0; n < shown.size(); ++n) {
    SCOPED_TRACE(n);
    rejectValueSet(port, settings, counters, console);
    EXPECT_EQ(console.cell(1, 75).ch, 'F');
    EXPECT_EQ(console.cell(1, 75).fg, shown[n]);
    EXPECT_EQ(settings.rejectMarkColour, after[n]);
    EXPECT_EQ(console.cursorRow(), 2);  // "F" and a line break
    EXPECT_EQ(console.cursorColumn(), 1);
  }
  EXPECT_EQ(counters.setsInPeriod, 4);
  EXPECT_EQ(counters.rejectedInPeriod, 4);
  EXPECT_EQ(counters.setsTotal, 5);
  EXPECT_EQ(port.opened.size(), 5u);  // every rejection starts afresh
  EXPECT_EQ(port.closes, 4);
}

TEST_F(SerialLinkTest, RejectionOfTheFirstValueSetShowsNoMarkButCounts) {
  counters.setsTotal = 1;
  rejectValueSet(port, settings, counters, console);
  EXPECT_EQ(console.cell(1, 75).ch, ' ');
  EXPECT_EQ(settings.rejectMarkColour, 10);
  EXPECT_EQ(counters.setsInPeriod, 1);
  EXPECT_EQ(counters.rejectedInPeriod, 1);
  // The next one shows in light red: the colour advanced all the same.
  counters.setsTotal = 2;
  rejectValueSet(port, settings, counters, console);
  EXPECT_EQ(console.cell(1, 75).fg, 12);
}

TEST_F(SerialLinkTest, RejectionInATestRunOpensNothingButMarksAndCounts) {
  settings.portNumber = "";
  counters.setsTotal = 3;
  rejectValueSet(port, settings, counters, console);
  EXPECT_TRUE(port.opened.empty());
  EXPECT_EQ(console.cell(1, 75).ch, 'F');
  EXPECT_EQ(counters.rejectedInPeriod, 1);
}

class SirenTest : public ::testing::Test {
 protected:
  void SetUp() override { tones.clock = &clock; }

  Console console;
  test::FakeKeyboard keyboard;
  test::FakeTones tones;
  test::FakeClock clock;
  ErrorTolerance tolerance;
};

TEST_F(SirenTest, SweepsUntilAKeyAndTakesTheKey) {
  keyboard.nothing(2);
  keyboard.keys("x");
  keyboard.keys("y");
  alarmSiren(console, keyboard, tones, clock, tolerance);
  const std::vector<std::pair<float, float>> expected{
      {1100, 0.1f}, {29900, 0.1f}, {1200, 0.1f}, {29800, 0.1f}, {1300, 0.1f}, {29700, 0.1f}};
  EXPECT_EQ(tones.played, expected);
  EXPECT_EQ(keyboard.polls, 3);
  ASSERT_EQ(keyboard.script.size(), 1u);  // only the one key was taken
  // No tolerance alarm: no message, but the colour is set for what follows.
  EXPECT_EQ(console.rowText(1), std::string(80, ' '));
  EXPECT_EQ(console.foreground(), 13);
}

TEST_F(SirenTest, TheSweepStartsAgainAfterFiftyPairs) {
  keyboard.nothing(50);
  keyboard.keys(" ");
  alarmSiren(console, keyboard, tones, clock, tolerance);
  ASSERT_EQ(tones.played.size(), 102u);
  EXPECT_EQ(tones.played[98].first, 6000);
  EXPECT_EQ(tones.played[99].first, 25000);
  EXPECT_EQ(tones.played[100].first, 1100);
  EXPECT_EQ(tones.played[101].first, 29900);
}

TEST_F(SirenTest, ShowsTheToleranceMessageWhenTheAlarmWasRaised) {
  tolerance.toleranceAlarmRaised = 1;
  keyboard.keys("q");
  alarmSiren(console, keyboard, tones, clock, tolerance);
  const std::string message = "Fehlertoleranz >= 200, bel. Taste weiter";
  EXPECT_EQ(console.rowText(1).substr(8, message.size()), message);
  EXPECT_EQ(console.rowText(1).substr(0, 8), std::string(8, ' '));
  EXPECT_EQ(console.cell(1, 9).fg, 13);
  EXPECT_EQ(console.cursorRow(), 1);  // no line break
  EXPECT_EQ(console.cursorColumn(), 9 + static_cast<int>(message.size()));
  EXPECT_EQ(tones.played.size(), 2u);
}

// Nobody to press a key (a recorder started from a file of answers, its input
// no terminal or at its end): the siren stops by itself after ten seconds of
// its tones. With a person it still sounds until a key, however long.
TEST_F(SirenTest, StopsAfterTenSecondsOnlyWhenNobodyCanPressAKey) {
  struct Case {
    const char* what;
    bool person;
    int keyAfterPairs;  // 0: no key
    int pairs;          // played until the siren returned; 0: those of ten seconds
  };
  const std::vector<Case> cases = {
      {"nobody, no key", false, 0, 0},
      {"nobody, but a key from the input", false, 3, 3},
      {"a person, who presses a key late", true, 2000, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeKeyboard keys;
    keys.person = c.person;
    if (c.keyAfterPairs > 0) {
      keys.nothing(c.keyAfterPairs - 1);
      keys.keys("x");
    }
    test::FakeClock time;
    time.elapsed = 1000;  // the siren counts from when it starts
    test::FakeTones sound;
    sound.clock = &time;
    alarmSiren(console, keys, sound, time, tolerance);
    const int pairs = static_cast<int>(sound.played.size()) / 2;
    EXPECT_EQ(keys.polls, pairs);
    if (c.pairs > 0) {
      EXPECT_EQ(pairs, c.pairs);
    } else {
      // A pair lasts 0.2 ticks of 18.2 a second: the first look after ten seconds ends it.
      EXPECT_GE(time.elapsed - 1000, 10.0);
      EXPECT_LT(time.elapsed - 1000, 10.0 + 0.2 / 18.2);
    }
  }
}

}  // namespace
}  // namespace wx
