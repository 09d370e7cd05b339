// The example station directory: its files read as the program reads them, its
// tables agree with the sensor circuits they were computed for, and a test run
// with t.cfg shows plausible values inside the charts.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "config/calibration.h"
#include "config/scratch_dir.h"
#include "config/station.h"

namespace wx {
namespace {

class ExampleStation : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ScratchDir::copyStation();
    tables = readCalibrationTables();
  }
  test::ScratchDir dir;
  CalibrationTables tables;
};

std::string fileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST_F(ExampleStation, FilesHaveCrLfLineEnds) {
  for (const char* name : {"1.cfg", "t.cfg", "kty.tab", "baro.tab", "hyg.tab", "lux.tab"}) {
    const std::string bytes = fileBytes(name);
    ASSERT_FALSE(bytes.empty()) << name;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << name << " at " << i;
      }
    }
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << name;
  }
}

TEST_F(ExampleStation, Configurations) {
  for (const char* name : {"1.cfg", "t.cfg"}) {
    SCOPED_TRACE(name);
    const StationConfiguration c = readStationConfiguration(name);
    const ChannelTable& t = c.channels;
    EXPECT_EQ(t.channelCount, 8);
    for (int i = 1; i <= 8; ++i) {
      EXPECT_EQ(t.channels[i].code, i);
      EXPECT_LE(t.channels[i].name.size(), 6u);
      EXPECT_LE(t.channels[i].unit.size(), 6u);
      EXPECT_GE(t.channels[i].colour, 1);
      EXPECT_LE(t.channels[i].colour, 15);
      EXPECT_NE(t.channels[i].colour, 8);
    }
    EXPECT_EQ(t.channels[1].type, 't');
    EXPECT_EQ(t.channels[1].unit, "\xF8" "C    ");
    EXPECT_EQ(t.pressureChannel, 8);
    EXPECT_EQ(t.windDirectionChannel, 4);
    // The dew point needs the temperature before the humidity in the value set.
    EXPECT_EQ(c.parameters.temperatureChannel, 1);
    EXPECT_EQ(t.channels[2].type, 'f');
    // The pressure compensation reads this period's mean of a temperature channel.
    const int comp = static_cast<int>(c.parameters.compensationChannel);
    EXPECT_LT(comp, t.pressureChannel);
    EXPECT_EQ(t.channels[comp].type, 't');
    EXPECT_FLOAT_EQ(c.parameters.voltageFactor, 0.138f);
  }
}

// Every byte of a table must land back on itself when its value is put through
// the sensor and converter forwards: converter code = floor(256 * V / 5 V).
void expectForwardModel(const CalibrationTable& table, const std::function<double(double)>& volts, int first,
                        int last) {
  for (int b = first; b <= last; ++b) {
    const double v = volts(table.entries[b]);
    EXPECT_EQ(static_cast<int>(std::floor(256.0 * v / 5.0)), b) << "byte " << b << " value " << table.entries[b];
    if (b > first) {
      EXPECT_GT(table.entries[b], table.entries[b - 1]) << "byte " << b;
    }
  }
}

TEST_F(ExampleStation, KtyTableFollowsTheSensorAndDivider) {
  expectForwardModel(tables.ktyTable, [](double t) {
    const double dt = t - 25;
    const double r = 2000 * (1 + 7.88e-3 * dt + 1.937e-5 * dt * dt);
    const double sensor = 5 * r / (r + 2700);
    return 5.0 * (sensor - 1.65);
  }, 1, 255);
  EXPECT_NEAR(lookup(tables.ktyTable, 1), -22.66, 0.01);
  EXPECT_NEAR(lookup(tables.ktyTable, 255), 82.78, 0.01);
}

TEST_F(ExampleStation, BaroTableIsLinearFrom900To1060) {
  expectForwardModel(tables.baroTable, [](double p) { return 5 * (p - 900) / 160; }, 1, 255);
}

TEST_F(ExampleStation, HygTableFollowsTheSensorWithinZeroToHundred) {
  int first = 0, last = 0;
  for (int b = 1; b <= 256; ++b) {
    const float rh = tables.hygTable.entries[b];
    EXPECT_GE(rh, 0);
    EXPECT_LE(rh, 100);
    if (rh > 0 && rh < 100) {
      if (!first) first = b;
      last = b;
    }
  }
  EXPECT_EQ(first, 41);
  EXPECT_EQ(last, 199);
  expectForwardModel(tables.hygTable, [](double rh) { return 5 * (0.0062 * rh + 0.16); }, first, last);
}

TEST_F(ExampleStation, LuxTableIsEightPerDecadeFromOneLux) {
  expectForwardModel(tables.luxTable, [](double entry) { return entry / 8; }, 1, 255);
  // Shown as entry x 2.5 on the 0-100 chart.
  EXPECT_LE(lookup(tables.luxTable, 255) * 2.5f, 100);
}

// The test-data generator's byte ranges per position, converted through t.cfg.
TEST_F(ExampleStation, TestRunValuesArePlausibleAndInsideTheCharts) {
  const StationConfiguration c = readStationConfiguration("t.cfg");
  struct Range {
    int low, high;
  };
  const Range ranges[9] = {{0, 0}, {56, 67}, {75, 94}, {60, 71}, {178, 183}, {84, 103}, {0, 0}, {100, 100}, {100, 111}};
  auto value = [&](int i, int b) -> float {
    switch (c.channels.channels[i].type) {
      case 't': return lookup(tables.ktyTable, static_cast<float>(b));
      case 'd': return lookup(tables.baroTable, static_cast<float>(b));
      case 'f': return lookup(tables.hygTable, static_cast<float>(b));
      case 'h': return lookup(tables.luxTable, static_cast<float>(b)) * 2.5f;
      case 'w': return static_cast<float>(b) * 1.43f;
      case 'u': return static_cast<float>(b) * c.parameters.voltageFactor;
      default: return 0;
    }
  };
  auto mean = [&](int i) {
    float sum = 0;
    for (int b = ranges[i].low; b <= ranges[i].high; ++b) sum += value(i, b);
    return sum / static_cast<float>(ranges[i].high - ranges[i].low + 1);
  };
  // The scales start from the first means: temperature at a multiple of 4 below
  // the temperature channel, pressure at the pressure channel's whole part.
  const float compensation = mean(static_cast<int>(c.parameters.compensationChannel)) * 0.1667f;
  const float t0 = 4 * std::floor((std::floor(mean(1)) + 2) / 4);
  const float p0 = std::floor(mean(8) + compensation + c.parameters.pressureCorrection);

  for (int i = 1; i <= 8; ++i) {
    for (int b = ranges[i].low; b <= ranges[i].high; ++b) {
      const float v = value(i, b);
      SCOPED_TRACE(testing::Message() << "channel " << i << " byte " << b << " value " << v);
      switch (c.channels.channels[i].type) {
        case 't':
          EXPECT_GT(v, -5);
          EXPECT_LT(v, 10);
          EXPECT_GT(v, t0 - 16);
          EXPECT_LT(v, t0 + 20);
          break;
        case 'd': {
          const float p = v + compensation + c.parameters.pressureCorrection;
          EXPECT_GT(p, 940);
          EXPECT_LT(p, 990);
          EXPECT_GT(p, p0 - 24);
          EXPECT_LT(p, p0 + 12);
          break;
        }
        case 'f':
        case 'h':
          EXPECT_GT(v, 5);
          EXPECT_LT(v, 95);
          break;
        case 'w':
          EXPECT_LT(v, 300);
          break;
        case 'u':
          EXPECT_GT(v, 11.5f);  // no low-voltage alarm in a test run
          EXPECT_LT(v, 15);
          break;
        default:
          break;
      }
    }
  }
  // The balance (offset channel minus temperature channel) stays on its bar scale.
  const float balance = mean(static_cast<int>(c.parameters.offsetChannel)) + c.parameters.offsetValue - mean(1);
  EXPECT_GT(balance, -4);
  EXPECT_LT(balance, 3.8f);
}

}  // namespace
}  // namespace wx
