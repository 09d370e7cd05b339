#include "processing/averaging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "processing/conversion.h"
#include "support/fakes.h"
#include "text/number_format.h"

namespace wx {
namespace {

class Averaging : public ::testing::Test {
 protected:
  Averaging() {
    settings.piValue = 3.14f;
    settings.pressureCompensationFactor = 0.1667f;
    settings.measureWindDirection = true;
    settings.measureWindSpeed = true;
    settings.showBalance = true;
    for (int i = 1; i <= 8; ++i) channel(i, '0');
  }

  void channel(int i, char type, float code = -1.0f) {
    channels.channels[i].setType(type);
    channels.channels[i].code = code < 0.0f ? static_cast<float>(i) : code;
    channels.channelCount = 8;
  }

  // One accepted value set as the acquisition handles it: convert and sum
  // channels 1-8 in order, then the pulses.
  void valueSet(const std::vector<int>& bytes, int pulses = 0) {
    for (int i = 1; i <= 8; ++i) {
      m.currentSet[i] = static_cast<float>(bytes[i - 1]);
      convertChannel(i, m, ConversionInputs{channels, parameters, tables, settings}, tones);
      accumulateChannel(i, m, channels, settings);
    }
    m.currentSet[11] = static_cast<float>(pulses);
    accumulateChannel(11, m, channels, settings);
  }

  // Sums values given directly, for channels whose conversion is not the point.
  void values(const std::vector<float>& v) {
    for (int i = 1; i <= 8; ++i) {
      m.channelValue[i] = v[i - 1];
      accumulateChannel(i, m, channels, settings);
    }
  }

  void finish(float start = 0.0f, float end = 240.0f) { finishPeriod(start, end, m, channels, parameters, settings); }

  ChannelTable channels;
  StationParameters parameters;
  CalibrationTables tables;
  SessionSettings settings;
  MeasurementState m;
  test::FakeTones tones;
};

TEST_F(Averaging, MeanOfEveryChannelWhateverItsType) {
  channel(2, 'u');
  channel(3, 't', 0);  // never converted: its value repeats
  parameters.voltageFactor = 1.0f;
  m.channelValue[3] = 4.5f;
  startPeriod(m);
  valueSet({0, 12, 9, 0, 0, 0, 0, 0});
  valueSet({0, 13, 9, 0, 0, 0, 0, 0});
  valueSet({0, 15, 9, 0, 0, 0, 0, 0});
  EXPECT_EQ(m.channelSamples[2], 3.0f);
  EXPECT_EQ(m.channelSamples[8], 3.0f);
  finish();
  EXPECT_EQ(m.channelMean[2], (12.0f + 13.0f + 15.0f) / 3.0f);
  EXPECT_EQ(m.channelMean[3], 4.5f);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(m.channelSum[i], 0.0f) << i;
    EXPECT_EQ(m.channelSamples[i], 0.0f) << i;
  }
  // A channel without samples keeps its last mean.
  finish();
  EXPECT_EQ(m.channelMean[2], (12.0f + 13.0f + 15.0f) / 3.0f);
}

TEST_F(Averaging, WindDirectionVectorMean) {
  struct Case {
    const char* name;
    std::vector<int> bytes;
    int switchOffAfter;  // value sets before the key "0"; -1: never
    float code;          // -1: the channel's index
    float expected;
    float tolerance;
  };
  const std::vector<Case> cases = {
      // The arithmetic mean would be about 180.2.
      {"2 and 250 alternating", {2, 250, 2, 250, 2, 250, 2, 250}, -1, -1, 0.0887f, 0.001f},
      {"byte 0 throughout", {0, 0, 0, 0}, -1, -1, 0.0f, 0.0f},
      {"byte 126 throughout", {126, 126, 126, 126}, -1, -1, 180.0887f, 0.001f},
      {"first quadrant", {30, 30, 30}, -1, -1, 42.9f, 0.001f},
      {"90.09 degrees lies past the quarter turn", {63, 63}, -1, -1, 89.9987f, 0.001f},
      {"second quadrant", {90, 90, 90}, -1, -1, 128.6087f, 0.001f},
      {"third quadrant", {150, 150, 150}, -1, -1, 214.4087f, 0.001f},
      {"fourth quadrant", {230, 230, 230}, -1, -1, 328.7174f, 0.001f},
      {"switched off in mid-period", {30, 30, 30, 30}, 2, -1, -99.9f, 0.0f},
      {"no direction converted", {30, 30, 30}, -1, 0, -99.9f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m = MeasurementState{};
    settings.measureWindDirection = true;
    channel(4, 'w', c.code);
    startPeriod(m);
    for (std::size_t k = 0; k < c.bytes.size(); ++k) {
      if (static_cast<int>(k) == c.switchOffAfter) settings.measureWindDirection = false;
      valueSet({0, 0, 0, c.bytes[k], 0, 0, 0, 0});
    }
    finish();
    EXPECT_NEAR(m.channelMean[4], c.expected, c.tolerance);
    if (settings.measureWindDirection) {
      EXPECT_EQ(m.sineSum, 0.0f);
      EXPECT_EQ(m.cosineSum, 0.0f);
    }
  }
}

// Sums and the arc in single precision, with the settings' pi; in double
// precision the mean of the same directions comes out differently.
TEST_F(Averaging, VectorMeanInSinglePrecision) {
  channel(4, 'w');
  startPeriod(m);
  float s = 0.0f, c = 0.0f;
  double sd = 0.0, cd = 0.0;
  for (int k = 0; k < 8; ++k) {
    const int byte = k % 2 == 0 ? 2 : 250;
    valueSet({0, 0, 0, byte, 0, 0, 0, 0});
    const float r = static_cast<float>(byte) * 1.43f * 3.14f / 180.0f;
    s += std::sin(r);
    c += std::cos(r);
    const double rd = byte * 1.43 * 3.14 / 180.0;
    sd += std::sin(rd);
    cd += std::cos(rd);
  }
  finish();
  const float expected = std::atan(std::fabs(s / 8.0f) / std::fabs(c / 8.0f)) * 180.0f / 3.14f;
  EXPECT_EQ(m.channelMean[4], expected);
  const double inDouble = std::atan(std::fabs(sd / 8.0) / std::fabs(cd / 8.0)) * 180.0 / 3.14;
  EXPECT_NE(m.channelMean[4], static_cast<float>(inDouble));
}

// With S exactly 0 the arithmetic mean stays, with its offset.
TEST_F(Averaging, DirectionOnTheAxisKeepsTheArithmeticMeanAndOffset) {
  channel(4, 'w');
  parameters.offsetChannel = 4;
  parameters.offsetValue = 2.0f;
  startPeriod(m);
  valueSet({0, 0, 0, 0, 0, 0, 0, 0});
  finish();
  EXPECT_EQ(m.channelMean[4], 2.0f);
}

TEST_F(Averaging, DirectionNotMeasuredAtThePeriodEnd) {
  channel(4, 'w');
  startPeriod(m);
  valueSet({0, 0, 0, 30, 0, 0, 0, 0});
  settings.measureWindDirection = false;
  finish();
  EXPECT_EQ(m.channelMean[4], -99.9f);
  EXPECT_NE(m.sineSum, 0.0f);  // left for the next acquisition call to clear
  startPeriod(m);
  EXPECT_EQ(m.sineSum, 0.0f);
  EXPECT_EQ(m.cosineSum, 0.0f);
}

// Channel 1 "t", 2 the offset channel, 3 "d"; channels 4 and 5 follow the
// pressure channel, so they give it their mean of the previous period.
TEST_F(Averaging, PressureCompensationReadsTheMeanHeldAtThatMoment) {
  struct Case {
    const char* name;
    float compensationChannel;
    float firstPeriod;   // the share of the compensation channel's mean
    float secondPeriod;
  };
  const std::vector<float> period1 = {18.0f, 30.0f, 1000.0f, 40.0f, 10.0f, 0, 0, 5.0f};
  const std::vector<float> period2 = {19.0f, 33.0f, 1000.0f, 44.0f, 12.0f, 0, 0, 6.0f};
  const float f = 0.1667f;
  const std::vector<Case> cases = {
      {"lower index: this period's", 1, 18.0f * f, 19.0f * f},
      {"higher index: the previous period's", 5, 0.0f * f, 10.0f * f},
      {"its own mean", 3, 1000.0f * f, 1000.0f * f},
      {"the offset channel, with its offset", 2, (30.0f + 1.5f) * f, (33.0f + 1.5f) * f},
      {"4.5 rounds to 4", 4.5f, 0.0f, 40.0f * f},
      {"2.5 rounds to 2", 2.5f, (30.0f + 1.5f) * f, (33.0f + 1.5f) * f},
      {"index 0 reads 0", 0, 0.0f, 0.0f},
      {"index 9 lies outside and reads 0", 9, 0.0f, 0.0f},
  };
  channel(1, 't');
  channel(3, 'd');
  parameters.offsetChannel = 2;
  parameters.offsetValue = 1.5f;
  parameters.pressureCorrection = 2.5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m = MeasurementState{};
    parameters.compensationChannel = c.compensationChannel;
    values(period1);
    finish();
    EXPECT_EQ(m.channelMean[3], 1000.0f + (c.firstPeriod + 2.5f));
    values(period2);
    finish();
    EXPECT_EQ(m.channelMean[3], 1000.0f + (c.secondPeriod + 2.5f));
  }
  EXPECT_EQ(m.channelMean[2], 34.5f);
}

TEST_F(Averaging, OffsetAndBalance) {
  parameters.offsetChannel = 2;
  parameters.offsetValue = 1.5f;
  parameters.temperatureChannel = 1;
  values({18.0f, 20.0f, 0, 0, 0, 0, 0, 0});
  finish();
  EXPECT_EQ(m.channelMean[1], 18.0f);
  EXPECT_EQ(m.channelMean[2], 21.5f);
  EXPECT_EQ(m.balance, 3.5f);

  // With the balance off it keeps the last value.
  settings.showBalance = false;
  values({10.0f, 30.0f, 0, 0, 0, 0, 0, 0});
  finish();
  EXPECT_EQ(m.channelMean[2], 31.5f);
  EXPECT_EQ(m.balance, 3.5f);

  // The indexes are rounded where they fetch a mean: 1.5 gives 2, 0.5 gives 0.
  settings.showBalance = true;
  parameters.offsetChannel = 1.5f;
  parameters.temperatureChannel = 0.5f;
  values({10.0f, 30.0f, 0, 0, 0, 0, 0, 0});
  finish();
  EXPECT_EQ(m.channelMean[2], 30.0f);  // 1.5 is not channel 2 for the offset itself
  EXPECT_EQ(m.balance, 30.0f);
}

TEST_F(Averaging, WindSpeed) {
  struct Case {
    const char* name;
    bool measured;
    float anemometerType;
    int sets;
    int pulsesPerSet;
    float start, end;
    float pulseRate;
    float windSpeed;  // 7.5: left as it was
  };
  const std::vector<Case> cases = {
      {"type 0: revolutions per minute", true, 0, 12, 100, 0, 240, 300.0f, 300.0f},
      {"type 1: metres per second", true, 1, 12, 100, 0, 240, 300.0f, 300.0f * 1.26f / 60.0f},
      {"type 2: metres per second", true, 2, 12, 100, 0, 240, 300.0f, 300.0f * 0.8f / 60.0f},
      {"type 2 in single precision", true, 2, 1, 3, 0, 237, 180.0f / 237.0f, 180.0f / 237.0f * 0.8f / 60.0f},
      {"unknown type", true, 3, 12, 100, 0, 240, 300.0f, 7.5f},
      {"across midnight: 20 s", true, 0, 1, 100, 86390, 10, 300.0f, 300.0f},
      {"zero duration: half a second", true, 0, 1, 1, 5000, 5000, 120.0f, 120.0f},
      {"not measured", false, 0, 12, 100, 0, 240, 0.0f, 7.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m = MeasurementState{};
    m.windSpeed = 7.5f;
    m.pulseRate = 9.0f;
    settings.measureWindSpeed = c.measured;
    settings.anemometerType = c.anemometerType;
    startPeriod(m);
    for (int k = 0; k < c.sets; ++k) valueSet({0, 0, 0, 0, 0, 0, 0, 0}, c.pulsesPerSet);
    EXPECT_EQ(m.pulseSum, c.measured ? static_cast<float>(c.sets * c.pulsesPerSet) : 0.0f);
    finish(c.start, c.end);
    EXPECT_EQ(m.pulseRate, c.pulseRate);
    EXPECT_EQ(m.windSpeed, c.windSpeed);
    EXPECT_EQ(m.pulseSum, 0.0f);
  }
  EXPECT_NEAR(300.0f * 1.26f / 60.0f, 6.3f, 1e-5f);
  EXPECT_NEAR(300.0f * 0.8f / 60.0f, 4.0f, 1e-5f);
  EXPECT_NE(180.0f / 237.0f * 0.8f / 60.0f, static_cast<float>(180.0 / 237.0 * 0.8 / 60.0));
}

// Tables may hold anything up to the float limit, and two value sets of such
// entries sum past it (+inf and -inf make nan). Every value written to a data
// line or shown in the table is then the marker -99.9, so the line keeps its
// layout; values within the range stay as they are.
TEST_F(Averaging, MeansBeyondTheFloatRangeAreMarkedMissing) {
  const float largest = std::numeric_limits<float>::max();
  // Byte 1: the largest float, 2: its negative, 3: just below -235 (the Magnus
  // exponent overflows), 4: 50.
  for (CalibrationTable* t : {&tables.ktyTable, &tables.baroTable, &tables.hygTable, &tables.luxTable}) {
    t->entries[1] = largest;
    t->entries[2] = -largest;
    t->entries[4] = 50.0f;
  }
  tables.ktyTable.entries[3] = -235.001f;
  parameters.temperatureChannel = 1;
  parameters.offsetChannel = 2;  // the balance: channel 2 less channel 1

  struct Case {
    const char* what;
    std::string types;                 // channels 1-8
    std::vector<int> first, second;    // the period's two value sets, from channel 1
    std::vector<int> markedChannels;
    bool balanceMarked;
    bool humidityMarked = false;       // vapour pressure and dew point
    float offsetValue = 0;
    float pulseSumBefore = 0;          // the wind speed is marked when it is not 0
  };
  const std::vector<Case> cases = {
      {"a temperature summed past the limit", "t0000000", {1}, {1}, {1}, true},
      {"opposite limits cancel", "t0000000", {1}, {2}, {}, false},
      {"light past the limit in every set", "h0000000", {1}, {1}, {1}, true},
      {"light at +inf, then -inf", "h0000000", {1}, {2}, {1}, true},
      {"pressure compensated with an infinite mean", "td000000", {1, 4}, {1, 4}, {1, 2}, true},
      {"a balance of two finite means", "tt000000", {2, 1}, {0, 0}, {}, true, false, largest / 2},
      {"vapour pressure past the limit", "tf000000", {3, 4}, {3, 4}, {}, false, true},
      {"vapour pressure at infinity times no humidity", "tf000000", {3, 0}, {3, 0}, {}, false, true},
      {"a pulse sum past the limit", "00000000", {}, {}, {}, false, false, 0, largest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m = MeasurementState{};
    for (int i = 1; i <= 8; ++i) channel(i, c.types[static_cast<std::size_t>(i - 1)]);
    parameters.compensationChannel = 1;
    parameters.offsetValue = c.offsetValue;
    m.pulseSum = c.pulseSumBefore;
    startPeriod(m);
    for (std::vector<int> set : {c.first, c.second}) {
      set.resize(8, 0);
      valueSet(set);
    }
    finish();

    std::string line;  // the data line's fields after date and time, then more shown values
    for (int i = 1; i <= 8; ++i) {
      const bool marked = std::count(c.markedChannels.begin(), c.markedChannels.end(), i) > 0;
      EXPECT_EQ(m.channelMean[i] == -99.9f, marked) << "channel " << i << ": " << m.channelMean[i];
      line += formatPicture(m.channelMean[i], "#####.#");
    }
    line += formatPicture(m.windSpeed, "####.#");
    EXPECT_EQ(m.balance == -99.9f, c.balanceMarked) << m.balance;
    EXPECT_EQ(m.vapourPressure == -99.9f && m.dewPoint == -99.9f, c.humidityMarked)
        << m.vapourPressure << " " << m.dewPoint;
    const bool windMarked = c.pulseSumBefore != 0;
    EXPECT_EQ(m.windSpeed == -99.9f && m.pulseRate == -99.9f, windMarked) << m.windSpeed << " " << m.pulseRate;

    // A marked field is "  -99.9" in its own width; no field shows inf or nan.
    for (int i : c.markedChannels) EXPECT_EQ(line.substr(static_cast<std::size_t>(7 * (i - 1)), 7), "  -99.9");
    if (windMarked) {
      EXPECT_EQ(line.substr(56, 6), " -99.9");
    }
    for (float shown : {m.balance, m.vapourPressure, m.dewPoint}) line += formatPicture(shown, "####.#");
    EXPECT_EQ(line.find("inf"), std::string::npos) << line;
    EXPECT_EQ(line.find("nan"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace wx
