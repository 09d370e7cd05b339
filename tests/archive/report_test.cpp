// The climatological report: the series by their roles across runs whose
// configuration changed, a row per day with its 25-hour autumn day, the
// month's figures at the foot, the same as CSV and JSON.
#include "archive/report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "archive_fixture.h"

namespace wx {
namespace {

class ReportTest : public test::ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    // The first run: temperature, humidity, pressure, direction; U/min.
    RunInfo first = run();
    first.windUnit = "U/min";
    const std::int64_t a = archive->addRun(first);
    // Then a new configuration: the temperature moved to channel 2 under the
    // same name, and a new anemometer in m/s.
    RunInfo second = run();
    second.channels = {{"Feuchte", "%", "f"}, {"Luft", "°C", "t"}, {"Druck", "hPa", "d"}, {"Wind", "Grad", "w"}};
    second.temperatureChannel = 2;
    const std::int64_t b = archive->addRun(second);
    store(a, {period(at(2026, 10, 24, 14, 0), {120, 700, 9650, 900}, 30),
              period(at(2026, 10, 24, 6, 0), {-16, 900, 9660, 450}, 40)});
    // The autumn day, second configuration: the lowest in the second 02:00.
    std::vector<ArchivedPeriod> autumn;
    for (int h = 0; h < 24; ++h) {
      autumn.push_back(period(at(2026, 10, 25, h, 0), {800, h == 15 ? 181 : 50, 9640, 1800}, 15));
      if (h == 2) autumn.push_back(period(at(2026, 10, 25, 2, 0, 0, true), {800, -32, 9640, 1800}, 90));
    }
    store(b, autumn);
    station = archive->station("home");
  }
  int station = 0;
};

TEST_F(ReportTest, AMonthInPlainText) {
  const std::string text = climateReport(*archive, station, "home", 2026, 10, ReportFormat::Text);
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 5u + 31u + 3u) << text;
  EXPECT_EQ(lines[0], "Climatological summary of station home, October 2026");
  // One temperature series in both runs; the wind speed of the newest unit.
  EXPECT_EQ(lines[1], "Temperature: Luft [°C]; humidity: Feuchte [%]; pressure: Druck [hPa]");
  EXPECT_EQ(lines[2], "Wind speed [m/s]; direction: Wind");
  EXPECT_EQ(lines[4], "Day     Mean  High       at   Low       at  Hum  Press Wind High       at Dir");
  // The 24th: U/min of the first run is not mixed in, so no wind.
  EXPECT_EQ(lines[5 + 23], "24       5.2  12.0    14:00  -1.6    06:00 80.0  965.5                    ENE");
  EXPECT_EQ(lines[5 + 24], "25       5.2  18.1    15:00  -3.2    02:00 80.0  964.0  1.8  9.0    02:00   S");
  EXPECT_EQ(lines[5 + 25], "26");
  for (const std::string& l : lines) EXPECT_LE(l.size(), 80u + 2u) << l;  // the degree sign is two bytes
  EXPECT_EQ(lines[5 + 31 + 1], "Month    5.2  18.1 25 15:00  -3.2 25 02:00 80.0  964.1  1.8  9.0 25 02:00   S");
  EXPECT_EQ(lines[5 + 31 + 2], "Mean of the daily highs 15.1, of the daily lows -2.4; 2 days with data");
}

TEST_F(ReportTest, TheSameAsCsvAndJson) {
  const std::string csv = climateReport(*archive, station, "home", 2026, 10, ReportFormat::Csv);
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "day,temperature_mean,temperature_high,temperature_high_time,temperature_low,temperature_low_time,"
            "temperature_high_mean,temperature_low_mean,humidity_mean,pressure_mean,wind_speed_mean,wind_speed_high,"
            "wind_speed_high_time,wind_direction,wind_direction_degrees,days");
  EXPECT_NE(csv.find("\n2026-10-25,5.2,18.1,2026-10-25T15:00:00+01:00,-3.2,2026-10-25T02:00:00+01:00,,,80.0,964.0,"
                     "1.8,9.0,2026-10-25T02:00:00+01:00,S,180.0,1\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\n2026-10,5.2,18.1,2026-10-25T15:00:00+01:00,-3.2,2026-10-25T02:00:00+01:00,15.1,-2.4,80.0,"
                     "964.1,1.8,9.0,2026-10-25T02:00:00+01:00,S,"),
            std::string::npos)
      << csv;
  const std::string json = climateReport(*archive, station, "home", 2026, 0, ReportFormat::Json);
  EXPECT_EQ(json.rfind("{\"station\":\"home\",\"span\":\"2026\",\"units\":{\"temperature\":\"°C\"", 0), 0u) << json;
  EXPECT_NE(json.find("{\"month\":\"2026-10\",\"temperature_mean\":5.2,\"temperature_high\":18.1,"
                      "\"temperature_high_time\":\"2026-10-25T15:00:00+01:00\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"month\":\"2026-01\",\"temperature_mean\":null"), std::string::npos) << json;
  EXPECT_NE(json.find("\"total\":{\"month\":\"2026\""), std::string::npos) << json;
}

TEST(CompassTest, SixteenPoints) {
  EXPECT_EQ(compassPoint(0), "N");
  EXPECT_EQ(compassPoint(11.24), "N");
  EXPECT_EQ(compassPoint(11.25), "NNE");
  EXPECT_EQ(compassPoint(180), "S");
  EXPECT_EQ(compassPoint(348.75), "N");
  EXPECT_EQ(compassPoint(-90), "W");
}

}  // namespace
}  // namespace wx
