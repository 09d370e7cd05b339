// A period as JSON, made from its record: numbers exactly as the data line and
// the value table print them, null for what has no value, names and units as
// configured; and the file of JSON lines that takes every period.
#include "export/period_json.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "export/period_json_file.h"

namespace wx {
namespace {

// Makes a period whose channels are numbered from 1, hence the i + 1. The time holds the moment in
// UTC seconds and its offset, 7200 s or +02:00, so tests that check the written time need not set
// a zone. Fields left alone keep their defaults, which is why the JSON shows 0 rejected beside
// 12.5 percent: the percentage is taken from the record, not worked out.
PeriodResult record(std::vector<std::optional<float>> means, std::optional<float> wind) {
  PeriodResult r;
  r.time = {"06-01-2026", "11:59:30", 1780307970, 7200};
  r.periodNumber = 3;
  r.averagingMinutes = 0.5f;
  r.channelCount = static_cast<int>(means.size());
  for (std::size_t i = 0; i < means.size(); ++i) r.channelMean[i + 1] = means[i];
  r.windSpeedMeasured = true;
  r.windSpeed = wind;
  r.rejectedPercent = 12.5f;
  r.valueSets = 60;
  return r;
}

ReportChannels names() {
  ReportChannels n{.channels = {{1, "Luft", "°C", 'T'}, {2, "Druck \"alt\"", "hPa", 'd'}},
                   .columns = {},
                   .windSpeedUnit = "m/s",
                   .directionNames = {}};
  n.directionNames[2] = "NNO";
  return n;
}

// Covers the whole text, so a change in the order or name of a member shows up here. The sector,
// 2, picks NNO from the direction names, while 22.54 degrees are rounded to 22.5. 100000.0 is too
// wide for a field of the data line but must appear in JSON without the % sign.
TEST(PeriodJson, NumbersAsWrittenAndNullForWhatHasNoValue) {
  PeriodResult r = record({std::nullopt, 100000.0f}, std::nullopt);
  r.windDirectionMeasured = true;
  r.windDirection = 22.54f;
  r.windDirectionSector = 2;
  r.humidityChannel = 1;
  r.dewPoint = -3.2f;
  PeriodJson json;
  EXPECT_EQ(json(r, names()),
            "{\"time\":\"2026-06-01T11:59:30+02:00\",\"period\":3,\"averaging_minutes\":0.5,\"channels\":["
            "{\"number\":1,\"name\":\"Luft\",\"unit\":\"°C\",\"type\":\"T\",\"mean\":null},"
            "{\"number\":2,\"name\":\"Druck \\\"alt\\\"\",\"unit\":\"hPa\",\"type\":\"d\",\"mean\":100000.0}],"
            "\"wind_speed\":null,\"wind_speed_unit\":\"m/s\",\"derived\":{\"sea_level_pressure\":null,"
            "\"pressure_tendency\":null,\"vapour_pressure\":null,\"dew_point\":-3.2,\"wind_direction\":\"NNO\","
            "\"wind_direction_degrees\":22.5,\"wind_direction_sector\":2},"
            "\"reception\":{\"value_sets\":60,\"rejected\":0,\"rejected_percent\":12.5,\"poor_reception_periods\":0}}");
}

// Each value goes in as channel mean, wind speed and sea level pressure, so the three must follow
// the same rule. What counts is the printed text: -99.94 is rounded to -99.9, the marker for no
// value, and therefore becomes null.
TEST(PeriodJson, ValuesAsTheyArePrinted) {
  struct Case {
    const char* what;
    std::optional<float> value;
    const char* json;
  };
  const Case cases[] = {
      {"one decimal, as printed", 1002.97f, "1003.0"},
      {"too wide for its field: every digit, no %", 123456.7f, "123456.7"},
      {"no value", std::nullopt, "null"},
      {"a number printed as the marker", -99.94f, "null"},
      {"below 1", -0.4f, "-0.4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PeriodResult r = record({c.value}, c.value);
    r.seaLevelPressure = c.value;
    const std::string json = PeriodJson()(r, ReportChannels{});
    // The character after the value is part of the search, so that a number with further digits
    // does not match.
    EXPECT_NE(json.find(std::string("\"mean\":") + c.json + "}"), std::string::npos) << json;
    EXPECT_NE(json.find(std::string("\"wind_speed\":") + c.json + ","), std::string::npos) << json;
    EXPECT_NE(json.find(std::string("\"sea_level_pressure\":") + c.json + ","), std::string::npos) << json;
  }
}

TEST(PeriodJson, AChannelWithoutANameStillHasItsNumberAndMean) {
  const std::string json = PeriodJson()(record({1.5f}, 2.0f), ReportChannels{});
  EXPECT_NE(json.find("{\"number\":1,\"name\":\"\",\"unit\":\"\",\"type\":null,\"mean\":1.5}"), std::string::npos);
  EXPECT_NE(json.find("\"wind_speed\":2.0"), std::string::npos);
}

// The table shows " N " for a period whose direction has no value; the JSON
// says that there is none.
TEST(PeriodJson, ADirectionWithoutValueIsNull) {
  // The direction counts as measured but has no value. names() supplies direction names, so the
  // null cannot come from a missing name.
  PeriodResult r = record({std::nullopt}, 1.0f);
  r.windDirectionMeasured = true;
  EXPECT_NE(PeriodJson()(r, names()).find("\"wind_direction\":null,\"wind_direction_degrees\":null,"
                                        "\"wind_direction_sector\":null}"),
            std::string::npos);
}

// The tendency of the table stands until a new one comes; so does the JSON's,
// until the run ends.
TEST(PeriodJson, ATendencyBackAtZeroKeepsTheLastOneForTheRun) {
  // One PeriodJson has to serve the whole run, because it remembers the last tendency between
  // calls. The first call is made only for that effect, and its text is dropped. The next record
  // has no tendency, yet -1.5 is written again until startRun() forgets it.
  PeriodJson json;
  PeriodResult r = record({}, 1.0f);
  r.pressureTendencyFound = true;
  r.pressureTendency = -1.5f;
  json(r, {});
  r.pressureTendencyFound = false;
  r.pressureTendency.reset();
  EXPECT_NE(json(r, {}).find("\"pressure_tendency\":-1.5"), std::string::npos);
  json.startRun();  // a new run knows none yet
  EXPECT_NE(json(r, {}).find("\"pressure_tendency\":null"), std::string::npos);
}

// The wind speed of 3.5 must be ignored once the record says that none was measured. The row
// itself still holds the marker -99.9 as text; csvRow() is what turns it into an empty cell.
TEST(ExportRow, OfARecordAsTheDataLineHasIt) {
  PeriodResult r = record({987.64f, std::nullopt, 123456.7f}, 3.5f);
  r.windSpeedMeasured = false;
  const ExportRow row = exportRow(r);
  EXPECT_EQ(row.time, "2026-06-01T11:59:30+02:00");
  EXPECT_EQ(row.channels, (std::vector<std::string>{"987.6", "-99.9", "123456.7"}));
  EXPECT_EQ(row.windSpeed, "-99.9");
  EXPECT_EQ(csvRow(row), "2026-06-01T11:59:30+02:00,987.6,,123456.7,\n");
}

// A DataLine holds local date and time without an offset, so the zone has to be set before it is
// read. In June the rule gives two hours, which leads to the same moment and offset that record()
// uses.
TEST(LineEpochSeconds, ReadsTheLineInTheLocalTimeZone) {
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  const DataLine summer{.date = "06-01-2026", .time = "11:59:30", .channels = {}, .windSpeed = {}};
  EXPECT_EQ(lineEpochSeconds(summer), 1780307970);  // 09:59:30 UTC
  EXPECT_EQ(isoLocalTime(summer), "2026-06-01T11:59:30+02:00");
  unsetenv("TZ");
  tzset();
}

// --period-json: one line per period, the same JSON as the web and MQTT get;
// a file that cannot be written is logged once and the periods go on.
TEST(PeriodJsonFile, PeriodsGoToTheirFileOneLineEach) {
  // The process number keeps test processes that run at the same time out of each other's
  // directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("wx42-period-json-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string logPath = (dir / "log").string();
  const SessionSettings settings;
  const ChannelTable channels;
  const StationParameters parameters;
  {
    // The log is declared before the writers that are given it, so it is destroyed after them. The
    // block ends before the log file is read.
    const EventLog log = EventLog::toFile(logPath);
    const std::string file = (dir / "periods.jsonl").string();
    PeriodJsonFile periods(file, log);
    periods.runStarted({settings, channels, parameters});
    periods.periodClosed(record({1.0f}, 2.0f));
    periods.periodClosed(record({3.0f}, 4.0f));
    // The periods have to be settled before the file is opened for reading, or lines could still
    // be missing.
    ASSERT_TRUE(periods.settle(Deadline(10000)));
    std::ifstream in(file);
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_FALSE(std::getline(in, third));
    // The expected lines use channel names made from the same table and settings. A fresh
    // PeriodJson for each line will do, since these records bring no tendency to remember.
    const ReportChannels none = reportChannels(channels, settings);
    EXPECT_EQ(first, PeriodJson()(record({1.0f}, 2.0f), none));
    EXPECT_EQ(second, PeriodJson()(record({3.0f}, 4.0f), none));

    PeriodJsonFile nowhere((dir / "no/such/dir").string(), log);
    nowhere.runStarted({settings, channels, parameters});
    // Settling after each period makes every one an attempt of its own that has failed before the
    // next begins, instead of several being handled together.
    for (int i = 0; i < 3; ++i) {
      nowhere.periodClosed(record({1.0f}, 2.0f));
      ASSERT_TRUE(nowhere.settle(Deadline(10000)));
    }
    nowhere.periodClosed(record({1.0f}, 2.0f));  // tells of the last failure
    ASSERT_TRUE(log.settle(Deadline(10000)));
  }
  std::ifstream logFile(logPath);
  std::stringstream text;
  text << logFile.rdbuf();
  const std::string logged = text.str();
  // The second search starts just behind the first match, so the test passes only if the message
  // stands in the log exactly once despite the repeated failures.
  const std::size_t first = logged.find("period JSON not written: ");
  EXPECT_NE(first, std::string::npos) << logged;
  EXPECT_EQ(logged.find("period JSON not written: ", first + 1), std::string::npos) << logged;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wx
