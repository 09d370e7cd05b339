/*
 * Checks how one raw byte becomes a channel value and what else a conversion leaves behind: wind
 * direction sine and cosine, vapour pressure, dew point and the low-voltage alarm. The tests give
 * a channel index a type, push a byte through the fixture's convert step and compare the shared
 * measurement state with formulas restated here. Most comparisons are exact float equality, so
 * those formulas must stay in single precision with the same order of operations. The state
 * carries over between calls within a test, which makes the order of conversions matter for the
 * dew point.
 */
#include "processing/conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "processing/averaging.h"
#include "support/fakes.h"

namespace wx {
namespace {

// Simple tables whose entries are easy to state: entry 0 stays 0 as in a real one.
float kty(int b) { return b == 0 ? 0.0f : static_cast<float>(b) * 0.5f - 40.0f; }
float baro(int b) { return b == 0 ? 0.0f : 900.0f + static_cast<float>(b); }
float hyg(int b) { return static_cast<float>(b) * 0.5f; }
float lux(int b) { return static_cast<float>(b) * 4.0f; }

// The Magnus pair as the station computes it, in single precision.
float magnusVapour(float t, float rh) {
  // At t = 0 the exponent is 0 and the power is 1, leaving rh * 6.1 / 100, so RH 50 gives 3.05. At
  // t = 20 and RH 100 the exponent is about 0.584 and the result about 23.4.
  return std::pow(10.0f, 7.45f / (t + 235.0f) * t) * rh * 6.1f / 100.0f;
}
float magnusDewPoint(float e) {
  // Solves the vapour formula for t at saturation. 0.43429 turns the natural logarithm into a
  // decimal one, and 102.05815 is 235 * 0.43429, so both constants belong together.
  const float l = std::log(e / 6.104f);
  return l / (7.45f - l * 0.43429f) * 102.05815f;
}
// The same in double precision, to show the difference matters.
double magnusVapourDouble(double t, double rh) { return std::pow(10.0, 7.45 / (t + 235.0) * t) * rh * 6.1 / 100.0; }
double magnusDewPointDouble(double e) {
  const double l = std::log(e / 6.104);
  return l / (7.45 - l * 0.43429) * 102.05815;
}

// The 22 trailing blanks bring the text to 44 characters and count in the equality check.
const std::string kLowVoltageMessage = "Spannung unter 11 Volt" + std::string(22, ' ');

class Conversion : public ::testing::Test {
 protected:
  Conversion() {
    // Runs through index 256, one past the largest byte, so each table needs at least 257 entries.
    for (int b = 0; b <= 256; ++b) {
      tables.ktyTable.entries[b] = kty(b);
      tables.baroTable.entries[b] = baro(b);
      tables.hygTable.entries[b] = hyg(b);
      tables.luxTable.entries[b] = lux(b);
    }
    settings.piValue = 3.14f;
    settings.pressureCompensationFactor = 0.1667f;
    settings.measureWindDirection = true;
    // Puts the alarm limit of 11 volts at byte 110.
    parameters.voltageFactor = 0.1f;
  }

  // A channel line at index i; its code is the index unless given.
  void channel(int i, char type, float code = -1.0f) {
    channels.channels[i].setType(type);
    // A negative code stands for "use the index", which leaves 0 free as a real code that matches
    // no channel from 1 up.
    channels.channels[i].code = code < 0.0f ? static_cast<float>(i) : code;
    // The count only grows, so channels can be set in any order. A test that needs a smaller table
    // has to replace the whole object.
    if (channels.channelCount < i) channels.channelCount = i;
  }

  // Converts one byte without summing it. Results stay in m, so a humidity channel converted later
  // sees the temperature left by an earlier call.
  void convert(int i, int byte) {
    m.currentSet[i] = static_cast<float>(byte);
    convertChannel(i, m, ConversionInputs{channels, parameters, tables, settings}, tones);
  }

  ChannelTable channels;
  StationParameters parameters;
  CalibrationTables tables;
  SessionSettings settings;
  MeasurementState m;
  test::FakeTones tones;
};

TEST_F(Conversion, EachTypeConvertsItsByte) {
  struct Case {
    const char* name;
    char type;
    float code;  // -1: the channel's own index
    int byte;
    float expected;
  };
  // Differs from every converted result in the cases, so a channel that was left alone can be told
  // from one that was written.
  constexpr float kPrevious = 7.0f;  // what the channel held before
  const std::vector<Case> cases = {
      {"temperature", 't', -1, 100, kty(100)},
      {"temperature byte 0", 't', -1, 0, 0.0f},
      {"pressure", 'd', -1, 100, baro(100)},
      {"pressure byte 0", 'd', -1, 0, 0.0f},
      {"humidity", 'f', -1, 100, hyg(100)},
      {"humidity byte 0", 'f', -1, 0, 0.0f},
      {"direction", 'w', -1, 100, 100.0f * 1.43f},
      {"direction byte 255", 'w', -1, 255, 364.65f},
      {"voltage", 'u', -1, 120, 120.0f * 0.1f},
      {"light", 'h', -1, 100, lux(100) * 2.5f},
      {"light byte 0", 'h', -1, 0, 0.0f},
      {"inverted byte 0", '*', -1, 0, 255.0f * 1.3966f / 2.5f},
      {"inverted byte 255", '*', -1, 255, 0.0f},
      {"no conversion", '0', -1, 100, kPrevious},
      {"unknown letter", 'x', -1, 100, kPrevious},
      {"empty line", '\0', -1, 100, kPrevious},
      // Table and direction types convert only when the code matches the index.
      {"temperature, code differs", 't', 0, 100, kPrevious},
      {"pressure, code differs", 'd', 5, 100, kPrevious},
      {"humidity, code differs", 'f', 0, 100, kPrevious},
      {"direction, code differs", 'w', 9, 100, kPrevious},
      // The other types ignore the code.
      {"voltage, code differs", 'u', 0, 120, 120.0f * 0.1f},
      {"light, code differs", 'h', 0, 100, lux(100) * 2.5f},
      {"inverted, code differs", '*', 0, 55, 200.0f * 1.3966f / 2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m = MeasurementState{};
    // Drops the previous case's type and code, so no case depends on the one before it.
    channels = ChannelTable{};
    channel(3, c.type, c.code);
    m.channelValue[3] = kPrevious;
    convert(3, c.byte);
    EXPECT_EQ(m.channelValue[3], c.expected);
    // The state was just reset, so a nonzero value elsewhere would mean the conversion wrote
    // outside its own channel.
    for (int other = 0; other <= 8; ++other) {
      if (other != 3) {
        EXPECT_EQ(m.channelValue[other], 0.0f) << other;
      }
    }
  }
  EXPECT_NEAR(255.0f * 1.3966f / 2.5f, 142.45f, 0.01f);
}

// Every byte value against the formula in single precision; for the fixed-factor
// types some bytes would convert differently in double precision.
TEST_F(Conversion, AllBytesInSinglePrecision) {
  channel(1, 't');
  channel(2, 'd');
  channel(3, 'f');
  channel(4, 'w');
  channel(5, 'h');
  channel(6, '*');
  int starDiffers = 0, directionDiffers = 0, sineDiffers = 0;
  for (int b = 0; b <= 255; ++b) {
    SCOPED_TRACE(b);
    for (int i = 1; i <= 6; ++i) convert(i, b);
    const float fb = static_cast<float>(b);
    EXPECT_EQ(m.channelValue[1], kty(b));
    EXPECT_EQ(m.channelValue[2], baro(b));
    EXPECT_EQ(m.channelValue[3], hyg(b));
    EXPECT_EQ(m.channelValue[4], fb * 1.43f);
    EXPECT_EQ(m.directionSine, std::sin(fb * 1.43f * 3.14f / 180.0f));
    EXPECT_EQ(m.directionCosine, std::cos(fb * 1.43f * 3.14f / 180.0f));
    EXPECT_EQ(m.channelValue[5], lux(b) * 2.5f);
    EXPECT_EQ(m.channelValue[6], (255.0f - fb) * 1.3966f / 2.5f);
    // The comparison adds 0 or 1, counting the bytes whose double result rounds to a different
    // float.
    starDiffers += static_cast<float>((255.0 - b) * 1.3966 / 2.5) != m.channelValue[6];
    directionDiffers += static_cast<float>(b * 1.43) != m.channelValue[4];
    sineDiffers += static_cast<float>(std::sin(b * 1.43 * 3.14 / 180.0)) != m.directionSine;
  }
  // At least one byte must differ for each formula. Otherwise the equality checks above could not
  // tell single from double precision.
  EXPECT_GT(starDiffers, 0);
  EXPECT_GT(directionDiffers, 0);
  EXPECT_GT(sineDiffers, 0);
}

TEST_F(Conversion, DirectionUsesTheSettingsPi) {
  channel(1, 'w');
  convert(1, 126);  // 180.18 degrees: past the half turn only with pi = 3.14
  EXPECT_EQ(m.windDirectionNow, 126.0f * 1.43f);
  EXPECT_LT(m.directionSine, 0.0f);
  // 180.18 * 3.14 / 180 is about 3.14314, roughly 0.00155 beyond the true pi, hence the small
  // negative sine. A more exact pi in the conversion would give about -0.0031 and miss the
  // tolerance.
  EXPECT_NEAR(m.directionSine, -0.0015f, 0.0001f);
}

TEST_F(Conversion, DirectionSwitchedOffKeepsTheLastValue) {
  channel(2, 'w');
  convert(2, 100);
  // Copied before the second conversion, because m is updated in place.
  const float sine = m.directionSine, cosine = m.directionCosine;
  settings.measureWindDirection = false;
  convert(2, 200);
  EXPECT_EQ(m.channelValue[2], 100.0f * 1.43f);
  EXPECT_EQ(m.windDirectionNow, 100.0f * 1.43f);
  EXPECT_EQ(m.directionSine, sine);
  EXPECT_EQ(m.directionCosine, cosine);
}

TEST_F(Conversion, LowVoltageAlarmAtElevenVoltsOrLess) {
  struct Case {
    int byte;
    bool alarm;
  };
  // Bytes 110 and 111 sit on either side of the limit: 11.0 still raises the alarm, 11.1 does not.
  const std::vector<Case> cases = {{110, true}, {111, false}, {0, true}, {255, false}};
  channel(5, 'u');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    // Tones and message outlive a case, so without clearing them byte 111 would appear to raise
    // the alarm of byte 110.
    tones.played.clear();
    m.lowVoltageMessage.clear();
    convert(5, c.byte);
    EXPECT_EQ(m.channelValue[5], static_cast<float>(c.byte) * 0.1f);
    if (!c.alarm) {
      EXPECT_TRUE(tones.played.empty());
      EXPECT_EQ(m.lowVoltageMessage, "");
      continue;
    }
    // Stops the test on a wrong count, since the loop and front() and back() below need the
    // elements to exist.
    ASSERT_EQ(tones.played.size(), 40u);
    for (int k = 0; k < 40; ++k) {
      // Counts down from 40 to 1, so the pitch falls in steps of 10 from 40 * 10 + 100 = 500 to 1
      // * 10 + 100 = 110.
      const float f = static_cast<float>(40 - k);
      EXPECT_EQ(tones.played[k].first, f * 10.0f + 100.0f) << k;
      EXPECT_EQ(tones.played[k].second, 0.1f) << k;
    }
    EXPECT_EQ(tones.played.front().first, 500.0f);
    EXPECT_EQ(tones.played.back().first, 110.0f);
    EXPECT_EQ(m.lowVoltageMessage, kLowVoltageMessage);
  }
  // The float product rounds to exactly 11, so byte 110 really tests the "or less" side of the
  // limit.
  EXPECT_EQ(110.0f * 0.1f, 11.0f);
}

// Temperature channel 1 (t = 20 at byte 120, -30 at byte 20), humidity channel 2.
TEST_F(Conversion, DewPointFromTheSameValueSet) {
  struct Case {
    const char* name;
    int temperatureByte;
    int humidityByte;
    float vapourNear;
    float dewPoint;  // NAN: compare with the single-precision formula
  };
  // In the second case the vapour pressure is about 0.005. The inverse formula would give roughly
  // -69 there, but the marker -99.9 is expected instead.
  const std::vector<Case> cases = {
      {"t 20, RH 100", 120, 200, 23.4f, NAN},
      {"t -30, RH 1", 20, 2, 0.005f, -99.9f},
      {"t 0, RH 50", 80, 100, 3.05f, NAN},
  };
  channel(1, 't');
  channel(2, 'f');
  parameters.temperatureChannel = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startPeriod(m);
    // The temperature has to be converted first, or the humidity conversion would work with the 0
    // set by startPeriod.
    convert(1, c.temperatureByte);
    convert(2, c.humidityByte);
    const float t = kty(c.temperatureByte), rh = hyg(c.humidityByte);
    EXPECT_EQ(m.dewPointTemperature, t);
    EXPECT_EQ(m.humidityChannel, 2.0f);
    EXPECT_EQ(m.channelValue[2], rh);
    EXPECT_EQ(m.vapourPressure, magnusVapour(t, rh));
    EXPECT_NEAR(m.vapourPressure, c.vapourNear, 0.05f);
    // NAN equals nothing, itself included, so it is recognised with isnan and never compared.
    EXPECT_EQ(m.dewPoint, std::isnan(c.dewPoint) ? magnusDewPoint(m.vapourPressure) : c.dewPoint);
  }
}

TEST_F(Conversion, DewPointIsSinglePrecisionWithTheMagnusPair) {
  channel(1, 't');
  channel(2, 'f');
  parameters.temperatureChannel = 1;
  convert(1, 120);
  convert(2, 200);
  // Saturated air should return its own temperature. The result lands about 0.01 lower because 6.1
  // goes in and 6.104 comes out, which the tolerance allows for.
  EXPECT_NEAR(m.dewPoint, 20.0f, 0.02f);
  // Double precision lands on other floats for both results.
  const double e = magnusVapourDouble(20.0, 100.0);
  EXPECT_NE(m.vapourPressure, static_cast<float>(e));
  EXPECT_NE(m.dewPoint, static_cast<float>(magnusDewPointDouble(e)));
  // 6.1 in the inverse as well would give another dew point.
  const float l = std::log(m.vapourPressure / 6.1f);
  EXPECT_NE(m.dewPoint, l / (7.45f - l * 0.43429f) * 102.05815f);
}

// The temperature comes from the temperature channel converted last in this
// period: when it comes after the humidity channel, from the previous value set.
TEST_F(Conversion, DewPointTemperatureFollowsTheChannelOrder) {
  channel(1, 'f');
  channel(2, 't');
  parameters.temperatureChannel = 2;
  struct Step {
    bool newPeriod;
    int temperatureByte;
    float temperatureUsed;
  };
  const std::vector<Step> steps = {
      {true, 120, 0.0f},          // first value set of the period: t = 0
      {false, 140, kty(120)},     // the previous set's 20
      {false, 100, kty(140)},     // the previous set's 30
      {true, 120, 0.0f},          // a new period starts again from 0
  };
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(k);
    if (steps[k].newPeriod) startPeriod(m);
    convert(1, 160);
    convert(2, steps[k].temperatureByte);
    // Checked after both conversions: the later temperature must not recompute the vapour
    // pressure. In the second step channel 2 already holds 30, yet the result still rests on 20.
    EXPECT_EQ(m.vapourPressure, magnusVapour(steps[k].temperatureUsed, hyg(160)));
  }
}

TEST_F(Conversion, DewPointTemperatureOnlyFromAMatchingTemperatureChannel) {
  struct Case {
    const char* name;
    char type;
    float code;
  };
  // The first channel is not converted at all, the second converts as a pressure. Neither may
  // supply the dew point temperature.
  const std::vector<Case> cases = {{"code differs", 't', 0}, {"not a temperature", 'd', -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m = MeasurementState{};
    channel(1, c.type, c.code);
    channel(2, 'f');
    parameters.temperatureChannel = 1;
    convert(1, 120);
    convert(2, 160);
    EXPECT_EQ(m.dewPointTemperature, 0.0f);
    // With the temperature left at 0 the power term is 1, so RH 80 gives 80 * 6.1 / 100 = 4.88.
    EXPECT_EQ(m.vapourPressure, hyg(160) * 6.1f / 100.0f);
  }
}

TEST_F(Conversion, TheLaterHumidityChannelWins) {
  channel(1, 't');
  channel(2, 'f');
  channel(4, 'f');
  parameters.temperatureChannel = 1;
  convert(1, 120);
  convert(2, 100);
  convert(4, 160);
  EXPECT_EQ(m.humidityChannel, 4.0f);
  // Channel 2 keeps its own humidity of 50. Just the shared results, vapour pressure and dew
  // point, are overwritten by channel 4 with its 80.
  EXPECT_EQ(m.channelValue[2], hyg(100));
  EXPECT_EQ(m.vapourPressure, magnusVapour(20.0f, hyg(160)));
  EXPECT_EQ(m.dewPoint, magnusDewPoint(m.vapourPressure));
}

}  // namespace
}  // namespace wx
