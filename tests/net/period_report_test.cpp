// A period as JSON: numbers exactly as the data line has them, null for what
// was not measured, names and units as configured.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "export/data_export.h"
#include "net/network.h"
#include "net/period_report.h"

namespace wx {
namespace {

// Checks the path of a period from its texts to JSON, to the current data of NetworkOutput and to
// a file with one line per period. This helper gives a report with fixed times and counts, so a
// test varies just the channels and the wind; what it leaves unset must come out as null or 0. Its
// fractions, 0.5 and 12.5, are exact in binary, so their JSON text has no rounding digits. Calls
// to period() follow startRun(), which hands over the channel names and begins a new run.
PeriodReport report(std::vector<std::string> channels, std::string wind) {
  PeriodReport r;
  r.line = {.date = "06-01-2026", .time = "11:59:30", .channels = std::move(channels), .windSpeed = std::move(wind)};
  r.time = "2026-06-01T11:59:30+02:00";
  r.periodNumber = 3;
  r.averagingMinutes = 0.5f;
  r.rejectedPercent = 12.5f;
  r.valueSets = 60;
  return r;
}

TEST(PeriodJson, NumbersAsWrittenAndNullForWhatWasNotMeasured) {
  const ReportChannels names{.channels = {{1, "Luft", "°C", 'T'}, {2, "Druck \"alt\"", "hPa", 'd'}}, .columns = {}, .windSpeedUnit = "m/s"};
  // "-99.9" stands for a value not measured and becomes null, for a channel as for the wind.
  // "100000.0" must keep its digits and its ".0", which a detour through a float could change.
  PeriodReport r = report({"-99.9", "100000.0"}, "-99.9");
  r.derived.windDirection = "NNO";
  r.derived.dewPoint = "-3.2";
  EXPECT_EQ(periodJson(r, names),
            "{\"time\":\"2026-06-01T11:59:30+02:00\",\"period\":3,\"averaging_minutes\":0.5,\"channels\":["
            "{\"number\":1,\"name\":\"Luft\",\"unit\":\"°C\",\"type\":\"T\",\"mean\":null},"
            "{\"number\":2,\"name\":\"Druck \\\"alt\\\"\",\"unit\":\"hPa\",\"type\":\"d\",\"mean\":100000.0}],"
            "\"wind_speed\":null,\"wind_speed_unit\":\"m/s\",\"derived\":{\"sea_level_pressure\":null,"
            "\"pressure_tendency\":null,\"vapour_pressure\":null,\"dew_point\":-3.2,\"wind_direction\":\"NNO\"},"
            "\"reception\":{\"value_sets\":60,\"rejected\":0,\"rejected_percent\":12.5,\"poor_reception_periods\":0}}");
}

// The number comes from the position in the line, so the first value is channel 1 even with no
// names configured. The missing type is null, while name and unit are empty strings.
TEST(PeriodJson, AChannelWithoutANameStillHasItsNumberAndMean) {
  const std::string json = periodJson(report({"1.5"}, "2.0"), ReportChannels{});
  EXPECT_NE(json.find("{\"number\":1,\"name\":\"\",\"unit\":\"\",\"type\":null,\"mean\":1.5}"), std::string::npos);
  EXPECT_NE(json.find("\"wind_speed\":2.0"), std::string::npos);
}

TEST(LineEpochSeconds, ReadsTheLineInTheLocalTimeZone) {
  // Central European Time with its summer rule: 1 June is two hours ahead of UTC, so 11:59:30
  // becomes 09:59:30. tzset() makes the C library take up the changed variable.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  const DataLine summer{.date = "06-01-2026", .time = "11:59:30", .channels = {}, .windSpeed = {}};
  EXPECT_EQ(lineEpochSeconds(summer), 1780307970);  // 09:59:30 UTC
  // The zone belongs to the whole process, so it is removed again for the tests that follow.
  unsetenv("TZ");
  tzset();
}

// The tendency of the table stands until a new one comes; so does the report's.
TEST(NetworkOutput, ATendencyBackAtZeroKeepsTheLastOne) {
  const EventLog log;
  NetworkOutput network(NetworkSettings{.http = HttpSettings{.address = "127.0.0.1", .port = 0}, .mqtt = {}, .periodJsonPath = {}}, log);
  network.startRun(ReportChannels{}, "t.cfg");
  PeriodReport r = report({}, "1.0");
  r.derived.pressureTendency = "-1.5";
  network.period(r, "06-01-2026  11:59:30   1.0");
  // An empty text means that this period brought no tendency; the JSON must then repeat the -1.5
  // of the period before.
  r.derived.pressureTendency.clear();
  network.period(r, "06-01-2026  11:59:30   1.0");
  EXPECT_NE(network.data().current().json->find("\"pressure_tendency\":-1.5"), std::string::npos);
  // The report still has its empty tendency, so null here shows that the remembered value ended
  // with the old run.
  network.startRun(ReportChannels{}, "t.cfg");  // a new run knows none yet
  network.period(r, "06-01-2026  11:59:30   1.0");
  EXPECT_NE(network.data().current().json->find("\"pressure_tendency\":null"), std::string::npos);
}

// --period-json: one line per period, the same JSON as the web and MQTT get;
// a file that cannot be written is logged once and the periods go on.
TEST(NetworkOutput, PeriodsGoToTheirFileOneLineEach) {
  // The process id keeps test runs at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("wx42-period-json-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string logPath = (dir / "log").string();
  {
    const EventLog log = EventLog::toFile(logPath);
    const std::string file = (dir / "periods.jsonl").string();
    NetworkOutput network(NetworkSettings{.http = {}, .mqtt = {}, .periodJsonPath = file}, log);
    ASSERT_TRUE(network.on());
    network.startRun(ReportChannels{}, "t.cfg");
    network.period(report({"1.0"}, "2.0"), "06-01-2026  11:59:30   1.0   2.0");
    network.period(report({"3.0"}, "4.0"), "06-01-2026  11:59:30   3.0   4.0");
    // The file is read while network still exists, so each line has to be written out by the time
    // period() returns.
    std::ifstream in(file);
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    // A third read must fail: two periods give exactly two lines.
    EXPECT_FALSE(std::getline(in, third));
    EXPECT_EQ(first, periodJson(report({"1.0"}, "2.0"), ReportChannels{}));
    EXPECT_EQ(second, periodJson(report({"3.0"}, "4.0"), ReportChannels{}));

    // The parent directories do not exist, so the file cannot be opened for any of the three
    // periods below.
    NetworkOutput nowhere(NetworkSettings{.http = {}, .mqtt = {}, .periodJsonPath = (dir / "no/such/dir").string()},
                          log);
    nowhere.startRun(ReportChannels{}, "t.cfg");
    for (int i = 0; i < 3; ++i) nowhere.period(report({"1.0"}, "2.0"), "06-01-2026  11:59:30   1.0   2.0");
  }
  std::ifstream logFile(logPath);
  std::stringstream text;
  text << logFile.rdbuf();
  const std::string logged = text.str();
  const std::size_t first = logged.find("period JSON not written: ");
  EXPECT_NE(first, std::string::npos) << logged;
  // Searching on from one character past the first hit finds a second line if there is one; three
  // failed periods may leave just one.
  EXPECT_EQ(logged.find("period JSON not written: ", first + 1), std::string::npos) << logged;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wx
