// A period closed into its record: the numbers the table and the line show,
// with "no value" said as such rather than as -99.9.
#include "processing/period_result.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

// Holds the inputs of closePeriod as members, filled by SetUp with readings that all have a value.
// A test alters the member it is about, then calls close() to see the effect.
class PeriodResultTest : public ::testing::Test {
 public:  // the cases below change the fixture's state
  void SetUp() override {
    // 480 goes with the 4.0 averaging minutes expected below, so 120 of these make one minute.
    settings.averagingCount = 480;
    settings.measureWindSpeed = true;
    settings.measureWindDirection = true;
    settings.stationHeight = 460;
    channels.channelCount = 4;
    channels.pressureChannel = 2;
    channels.windDirectionChannel = 4;
    parameters.temperatureChannel = 1;
    // Index 0 is a filler so that channel numbers serve directly as indices: channel 1 is the
    // temperature, 2 the pressure, 3 the humidity and 4 the wind direction.
    m.channelMean = {0, 15.0f, 950.0f, 80.0f, 200.0f, 0, 0, 0, 0};
    m.humidityChannel = 3;
    m.vapourPressure = 13.6f;
    m.dewPoint = 11.6f;
    m.windSpeed = 3.5f;
    counters.attemptsInPeriod = 480;
    counters.rejectedInPeriod = 5;
  }
  // The defaults describe a first period with no poor ones before it; the reception test passes
  // its own numbers.
  PeriodResult close(float periodCount = 1, float poorBefore = 0) {
    return closePeriod({settings, channels, parameters, m, counters, pressure, periodCount, poorBefore},
                       {"04-23-1996", "14:07:55", 830268475, 0});
  }

  SessionSettings settings;
  ChannelTable channels;
  StationParameters parameters;
  MeasurementState m;
  AcquisitionCounters counters;
  PressureHistory pressure;
};

TEST_F(PeriodResultTest, EverythingTheTableAndTheLineShow) {
  const PeriodResult r = close();
  EXPECT_EQ(r.time.timeOfDay, "14:07:55");
  EXPECT_EQ(r.time.epochSeconds, 830268475);
  EXPECT_EQ(r.channelCount, 4);
  EXPECT_EQ(r.channelMean[2], 950.0f);
  EXPECT_EQ(r.channelMean[5], 0.0f);  // all eight, as the table shows them
  EXPECT_EQ(r.windSpeed, 3.5f);
  // Sectors are 22.5 degrees wide and count from 1 at north: 200 / 22.5 is 8.9, which rounds to 9,
  // and one more gives 10.
  EXPECT_EQ(r.windDirectionSector, 10);  // 200 degrees: SSW
  EXPECT_NEAR(*r.seaLevelPressure, 1003.0f, 0.05f);
  // The pressure history is still empty here, so there is no tendency to find.
  EXPECT_FALSE(r.pressureTendencyFound);
  EXPECT_EQ(r.humidityChannel, 3);
  EXPECT_EQ(r.vapourPressure, 13.6f);
  EXPECT_FLOAT_EQ(r.rejectedPercent, 5 * 100.0f / 480);
  EXPECT_EQ(r.averagingMinutes, 4.0f);
}

TEST_F(PeriodResultTest, NoValueIsSaidAsSuch) {
  // Both members are plain function pointers, so the lambdas capture nothing and get the fixture
  // or the result as an argument.
  struct Case {
    const char* what;
    void (*change)(PeriodResultTest&);
    bool (*holds)(const PeriodResult&);
  };
  // Several rows come in pairs that must stay distinct: a quantity switched off clears its
  // "measured" flag, while one that was measured without a usable number keeps the flag and leaves
  // the value empty.
  const Case cases[] = {
      {"a marked mean", [](PeriodResultTest& t) { t.m.channelMean[1] = kNoValue; },
       [](const PeriodResult& r) { return !r.channelMean[1] && r.channelMean[2]; }},
      {"the wind speed not measured", [](PeriodResultTest& t) { t.settings.measureWindSpeed = false; },
       [](const PeriodResult& r) { return !r.windSpeedMeasured && !r.windSpeed; }},
      {"a measured speed without a number", [](PeriodResultTest& t) { t.m.windSpeed = kNoValue; },
       [](const PeriodResult& r) { return r.windSpeedMeasured && !r.windSpeed; }},
      {"the direction switched off", [](PeriodResultTest& t) { t.settings.measureWindDirection = false; },
       [](const PeriodResult& r) { return !r.windDirectionMeasured && !r.windDirectionSector; }},
      {"a direction not found", [](PeriodResultTest& t) { t.m.channelMean[4] = kNoValue; },
       [](const PeriodResult& r) { return r.windDirectionMeasured && !r.windDirectionSector; }},
      {"no wind-direction channel", [](PeriodResultTest& t) { t.channels.windDirectionChannel = 0; },
       [](const PeriodResult& r) { return !r.windDirectionMeasured; }},
      {"no pressure channel", [](PeriodResultTest& t) { t.channels.pressureChannel = 0; },
       [](const PeriodResult& r) { return !r.seaLevelPressure && !r.pressureTendencyFound; }},
      {"an air column at 0 K", [](PeriodResultTest& t) { t.m.channelMean[1] = -273; t.settings.stationHeight = 0; },
       [](const PeriodResult& r) { return !r.seaLevelPressure; }},
      {"a tendency without a number", [](PeriodResultTest& t) { t.pressure.pressureTendency = kNoValue; },
       [](const PeriodResult& r) { return r.pressureTendencyFound && !r.pressureTendency; }},
      {"no humidity channel", [](PeriodResultTest& t) { t.m.humidityChannel = 0; },
       [](const PeriodResult& r) { return r.humidityChannel == 0 && !r.vapourPressure && !r.dewPoint; }},
      {"a dew point not computable", [](PeriodResultTest& t) { t.m.dewPoint = kNoValue; },
       [](const PeriodResult& r) { return r.vapourPressure && !r.dewPoint; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows must not inherit each other's changes. SetUp does not touch every field, the pressure
    // tendency for one, so the structs are emptied before it runs again. No row changes parameters
    // or counters; one that did would need them reset here too.
    settings = {};
    channels = {};
    m = {};
    pressure = {};
    SetUp();
    c.change(*this);
    EXPECT_TRUE(c.holds(close()));
  }
}

TEST_F(PeriodResultTest, PoorReceptionCountsFromTheSixthPeriodAndTheShareStopsAt100) {
  // 6 of 10 rejected is 60 percent, the same share for the fifth and the sixth period, so only the
  // period number can make the difference.
  counters.attemptsInPeriod = 10;
  counters.rejectedInPeriod = 6;
  EXPECT_FALSE(close(5, 0).poorReception);
  const PeriodResult sixth = close(6, 2);
  EXPECT_TRUE(sixth.poorReception);
  // The two poor periods passed in plus this one.
  EXPECT_EQ(sixth.poorReceptionPeriods, 3);
  // 30 of 10 would be 300 percent without the limit.
  counters.rejectedInPeriod = 30;  // re-reads can outnumber the value sets
  EXPECT_EQ(close(7).rejectedPercent, 100);
  // With zero attempts the share would be 0 / 0, so this case has to give a plain 0.
  counters = {};
  EXPECT_EQ(close(7).rejectedPercent, 0);  // nothing read yet
}

}  // namespace
}  // namespace wx
