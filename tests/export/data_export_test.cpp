/*
 * Checks how the text of a data file becomes CSV, CSV for spreadsheets or JSON lines, and how the
 * columns get their names. Most tests hand a text to run(), which collects the output, the reports
 * of malformed lines and their count, and then compare the output as a whole. One sample with two
 * good and four malformed lines serves all three formats. The offsets in the expected times depend
 * on the zone that the fixture sets before each test and puts back afterwards.
 */
#include "export/data_export.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config/station.h"

namespace wx {
namespace {

// Central European time, written out so that no zone database is needed.
class ExportTest : public ::testing::Test {
 protected:
  // The old value is copied because the pointer from getenv may not survive setenv. Whether TZ was
  // set at all is kept apart from its text, since an empty TZ and an unset one mean different
  // things to the C library. tzset makes the library take up the change.
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    hadTz_ = std::getenv("TZ") != nullptr;
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
  }
  void TearDown() override {
    if (hadTz_) ::setenv("TZ", saved_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

  struct Result {
    std::string out;
    std::vector<std::pair<std::size_t, std::string>> malformed;
    std::size_t bad = 0;
  };
  // Without columns the export has to number the channels itself, as channel1, channel2 and so on.
  static Result run(const std::string& content, const std::optional<std::vector<std::string>>& columns,
                    ExportFormat format) {
    Result r;
    std::ostringstream out;
    r.bad = exportData(content, columns, format, out,
                       [&](std::size_t n, const std::string& why) { r.malformed.emplace_back(n, why); });
    r.out = out.str();
    return r;
  }

 private:
  std::string saved_;
  bool hadTz_ = false;
};

TEST_F(ExportTest, TimeCarriesTheOffsetOfItsDay) {
  const std::vector<std::pair<DataLine, std::string>> cases = {
      {{"06-01-2026", "11:59:30", {}, ""}, "2026-06-01T11:59:30+02:00"},
      {{"12-31-1999", "23:59:59", {}, ""}, "1999-12-31T23:59:59+01:00"},
      {{"02-29-2024", "00:00:00", {}, ""}, "2024-02-29T00:00:00+01:00"},
  };
  for (const auto& [line, iso] : cases) EXPECT_EQ(isoLocalTime(line), iso);
}

// The string literal is split after \xF8 because the C that follows is a hexadecimal digit and
// would become part of the escape. The second channel has a blank name and is called after its
// place in the table, 2, although its line begins with 3.
TEST_F(ExportTest, ColumnsComeFromTheConfiguration) {
  // Code page 437 in the file: 0xF8 is the degree sign.
  const StationConfiguration config = parseStationConfiguration(
      "x.cfg", "2\r\n1tLuft  \xF8" "C    14\r\n30             7\r\n1,1,3,0,0.138,-3.3\r\n");
  EXPECT_EQ(channelColumns(config.channels), (std::vector<std::string>{"Luft [°C]", "channel2"}));

  // Channels count from 1. Names are compared without their padding, so the third clashes with the
  // second and gets its number added.
  ChannelTable table;
  table.channelCount = 3;
  table.channels[1].name = "A,\"b\" ";
  table.channels[1].unit = "%     ";
  table.channels[2].name = "Luft  ";
  table.channels[3].name = "Luft";
  const std::vector<std::string> columns = channelColumns(table);
  EXPECT_EQ(columns, (std::vector<std::string>{"A,\"b\" [%]", "Luft", "Luft (channel 3)"}));
  EXPECT_EQ(csvHeader(columns), "time,\"A,\"\"b\"\" [%]\",Luft,Luft (channel 3),wind_speed\n");
}

// Channel fields are seven characters wide and may touch, as -1234.5 does the time before it, so
// blanks cannot separate them. A value too wide for its field has a % in front and takes the room
// it needs.
const std::string kFile =
    "06-01-2026  11:59:30    0.5%-123453.2  -99.9 -99.9\r\n"
    "06-01-2026  11:59:30 bad line\r\n"
    "06-01-2026  12:03:30-1234.5   28.5  256.4   3.5\r\n"
    "06-01-2026  12:07:30    1.0   28.1\r\n"
    "06-01-2026  12:07:30    1.0   28.1  257.8   3.5\n"
    "06-01-2026  12:11:30    1.2   27.7  25";

TEST_F(ExportTest, CsvWritesGoodLinesAndReportsTheOthers) {
  const Result r = run(kFile, std::nullopt, ExportFormat::Csv);
  EXPECT_EQ(r.out,
            "time,channel1,channel2,channel3,wind_speed\n"
            "2026-06-01T11:59:30+02:00,0.5,-123453.2,,\n"
            "2026-06-01T12:03:30+02:00,-1234.5,28.5,256.4,3.5\n");
  // The returned count has to agree with the number of reports, whose line numbers start at 1.
  EXPECT_EQ(r.bad, 4u);
  ASSERT_EQ(r.malformed.size(), 4u);
  EXPECT_EQ(r.malformed[0].first, 2u);
  EXPECT_EQ(r.malformed[1].first, 4u);  // a channel fewer than the lines before
  EXPECT_EQ(r.malformed[2].first, 5u);
  EXPECT_NE(r.malformed[2].second.find("without CR"), std::string::npos);
  EXPECT_EQ(r.malformed[3].first, 6u);
  EXPECT_NE(r.malformed[3].second.find("cut off"), std::string::npos);
}

// For spreadsheets set to decimal commas: a byte-order mark so that "°C"
// reads as UTF-8, semicolons between cells (a comma is a decimal there), the
// values with decimal commas, CR LF.
TEST_F(ExportTest, CsvForSpreadsheetsWithDecimalCommas) {
  // Only the separator in use forces quotes: a;b gets them here, c,d does not.
  const Result r = run(kFile, std::vector<std::string>{"Luft [°C]", "a;b", "c,d"}, ExportFormat::CsvExcel);
  EXPECT_EQ(r.out,
            "\xEF\xBB\xBFtime;Luft [°C];\"a;b\";c,d;wind_speed\r\n"
            "2026-06-01T11:59:30+02:00;0,5;-123453,2;;\r\n"
            "2026-06-01T12:03:30+02:00;-1234,5;28,5;256,4;3,5\r\n");
  EXPECT_EQ(r.bad, 4u);
  EXPECT_EQ(run("", std::nullopt, ExportFormat::CsvExcel).out, "\xEF\xBB\xBFtime;wind_speed\r\n");
}

TEST_F(ExportTest, JsonLinesHaveNumbersAndNulls) {
  const Result r = run(kFile, std::vector<std::string>{"Luft [°C]", "Say \"x\"", "Wind"}, ExportFormat::JsonLines);
  EXPECT_EQ(r.out,
            "{\"time\":\"2026-06-01T11:59:30+02:00\",\"Luft [°C]\":0.5,\"Say \\\"x\\\"\":-123453.2,\"Wind\":null,"
            "\"wind_speed\":null}\n"
            "{\"time\":\"2026-06-01T12:03:30+02:00\",\"Luft [°C]\":-1234.5,\"Say \\\"x\\\"\":28.5,\"Wind\":256.4,"
            "\"wind_speed\":3.5}\n");
  EXPECT_EQ(r.bad, 4u);
}

// JSON has no number for nan, so it becomes null; a CSV cell can hold the text.
TEST_F(ExportTest, NotANumberIsNullInJsonAndTextInCsv) {
  const std::string content = "06-01-2026  11:59:30%nan   1.0\r\n";
  EXPECT_EQ(run(content, std::nullopt, ExportFormat::JsonLines).out,
            "{\"time\":\"2026-06-01T11:59:30+02:00\",\"channel1\":null,\"wind_speed\":1.0}\n");
  EXPECT_EQ(run(content, std::nullopt, ExportFormat::Csv).out,
            "time,channel1,wind_speed\n2026-06-01T11:59:30+02:00,nan,1.0\n");
}

// With no good line to count channels from, only the names passed in can add columns. JSON lines
// have no header, so nothing is written.
TEST_F(ExportTest, AFileWithoutGoodLinesStillHasItsHeader) {
  EXPECT_EQ(run("", std::nullopt, ExportFormat::Csv).out, "time,wind_speed\n");
  EXPECT_EQ(run("", std::vector<std::string>{"A"}, ExportFormat::Csv).out, "time,A,wind_speed\n");
  EXPECT_EQ(run("", std::nullopt, ExportFormat::JsonLines).out, "");
}

}  // namespace
}  // namespace wx
