#include "processing/tendency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/fakes.h"

namespace wx {
namespace {

class Tendency : public ::testing::Test {
 protected:
  Tendency() { channels.pressureChannel = 3; }

  void update(float seconds, float pressure) {
    clock.seconds = seconds;
    m.channelMean[3] = pressure;
    updatePressureTendency(history, m, channels, clock);
  }

  // Updates at the end of periods of the given length; the pressure rises by
  // a quarter hPa per period, so the tendency tells how many periods back the
  // sample it used lies.
  void periods(float start, float length, int count) {
    for (int k = 0; k < count; ++k) {
      update(std::fmod(start + static_cast<float>(k) * length, 86400.0f), 1000.0f + 0.25f * static_cast<float>(k));
    }
  }

  PressureHistory history;
  MeasurementState m;
  ChannelTable channels;
  test::FakeClock clock;
};

TEST_F(Tendency, SampleThreeHoursBack) {
  struct Case {
    const char* name;
    float start;
    float periodSeconds;
    int updates;
    float tendency;
  };
  const std::vector<Case> cases = {
      {"nothing before three hours", 3600, 240, 45, 0.0f},
      {"four-minute periods: 45 updates back", 3600, 240, 46, 45 * 0.25f},
      {"22:30 to 01:30 across midnight", 81000, 240, 46, 45 * 0.25f},
      {"two-minute periods: 10680 s is the first to qualify", 3600, 120, 90, 89 * 0.25f},
      {"two-minute periods: the oldest of three wins", 3600, 120, 92, 91 * 0.25f},
      {"one-minute periods: entry 1 is 178 updates old", 3600, 60, 179, 178 * 0.25f},
      {"one-minute periods: only entry 1 reaches three hours", 3600, 60, 250, 178 * 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history = PressureHistory{};
    periods(c.start, c.periodSeconds, c.updates);
    EXPECT_EQ(history.pressureTendency, c.tendency);
  }
}

TEST_F(Tendency, HistoryShiftsTowardsEntryOne) {
  update(100, 1000);
  update(200, 1001);
  update(300, 1002);
  EXPECT_EQ(history.entries[180].sampleTime, 300.0f);
  EXPECT_EQ(history.entries[179].sampleTime, 300.0f);
  EXPECT_EQ(history.entries[179].samplePressure, 1002.0f);
  EXPECT_EQ(history.entries[178].sampleTime, 200.0f);
  EXPECT_EQ(history.entries[177].samplePressure, 1000.0f);
  EXPECT_EQ(history.entries[176].sampleTime, 0.0f);
}

// One sample at 1000 s, the next update the given time later.
TEST_F(Tendency, WindowBoundsAreIncluded) {
  struct Case {
    float age;
    bool qualifies;
  };
  const std::vector<Case> cases = {
      {10680.0f, true}, {10920.0f, true}, {10800.0f, true}, {10679.9f, false}, {10920.1f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    history = PressureHistory{};
    update(1000, 1010);
    update(1000 + c.age, 1013);
    EXPECT_EQ(history.pressureTendency, c.qualifies ? 3.0f : 0.0f);
  }
}

TEST_F(Tendency, KeepsItsValueWhenNothingQualifies) {
  history.pressureTendency = -1.25f;
  update(0, 1010);  // taken at midnight: time 0 marks an empty entry
  update(10800, 1013);
  EXPECT_EQ(history.pressureTendency, -1.25f);
  update(20000, 1000);
  EXPECT_EQ(history.pressureTendency, -1.25f);
}

TEST_F(Tendency, WithoutAPressureChannelTheSamplesAreZero) {
  channels.pressureChannel = 0;
  update(1000, 1010);
  update(11800, 1013);
  EXPECT_EQ(history.entries[180].samplePressure, 0.0f);
  EXPECT_EQ(history.pressureTendency, 0.0f);
}

// The ages are taken from a fresh reading of the clock, not from the time stored.
TEST_F(Tendency, AgesUseTheClockReadDuringTheSearch) {
  class SteppingClock : public test::FakeClock {
   public:
    std::vector<float> readings;
    float secondsSinceMidnight() override {
      float s = readings.front();
      if (readings.size() > 1) readings.erase(readings.begin());
      return s;
    }
  } stepping;
  stepping.readings = {1000.0f};
  m.channelMean[3] = 1010;
  updatePressureTendency(history, m, channels, stepping);
  stepping.readings = {11679.0f, 11680.0f};  // stored 10679 s later, searched a second after
  m.channelMean[3] = 1012;
  updatePressureTendency(history, m, channels, stepping);
  EXPECT_EQ(history.entries[180].sampleTime, 11679.0f);
  EXPECT_EQ(history.pressureTendency, 2.0f);
}

// Pressure means near the float limits (a table with such entries) differ by
// more than a float holds; the tendency is then the marker of a missing value,
// and differences within the range stay exact.
TEST_F(Tendency, ADifferenceBeyondTheFloatRangeIsMarkedMissing) {
  const float largest = std::numeric_limits<float>::max();
  struct Case {
    float before, now, tendency;
  };
  const std::vector<Case> cases = {
      {-largest, largest, -99.9f},
      {largest, -largest, -99.9f},
      {largest / 2, -largest / 2, -largest},
      {largest, largest, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " then " << c.now);
    history = PressureHistory{};
    update(1000, c.before);
    update(11800, c.now);
    EXPECT_EQ(history.pressureTendency, c.tendency);
  }
}

}  // namespace
}  // namespace wx
