// The output at the end of a period as the program wires it: the period closed
// into its record, the value table showing it, the period's line with the time
// the table shows, the reception count, then the consumers of periods.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "acquisition/dialog.h"
#include "archive/archive_writer.h"
#include "export/archive_export.h"
#include "net/network.h"
#include "recording/temp_dir.h"
#include "support/fake_platform.h"
#include "wx42/wiring.h"

namespace wx::test {
namespace {

// Temperature (1), pressure (2), humidity (3) and wind direction (4), recorded
// straight to "96042314.dat".
class PeriodOutput : public TempDirTest, public FakePlatform {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    console.graphicsScreen();
    clock.day = "04-23-1996";
    clock.time = "14:07:55";
    SessionSettings& s = run.settings;
    s.dataFileName = "96042314.dat";
    s.averagingCount = 480;
    s.measureWindSpeed = true;
    s.measureWindDirection = true;
    s.stationHeight = 460;
    s.windSpeedColour = 12;
    fillDirectionNames(s);
    run.channels.channelCount = 4;
    run.channels.pressureChannel = 2;
    run.channels.windDirectionChannel = 4;
    run.parameters.temperatureChannel = 1;
    run.measurement.channelMean = {0, 15.0f, 950.0f, 80.0f, 200.0f, 0, 0, 0, 0};
    run.measurement.windSpeed = 3.5f;
    run.counters.attemptsInPeriod = 10;
    std::vector<std::string> notices;
    run.recording = startRecording(s, {"", "shm"}, false, notices);
  }
  void period() {
    run.periodCount += 1;
    makePeriodOperations(platform, consumers).endOfPeriodOutput(run);
  }
  std::string at(int row, int column, int width) const { return console.rowText(row).substr(column - 1, width); }
  static std::string trimmed(std::string s) { return s.erase(0, s.find_first_not_of(' ')); }

  RunRecord run;
  PeriodConsumers consumers;  // none
};

TEST_F(PeriodOutput, ShowsTheTableWritesTheLineCountsPoorReceptionAndTellsTheNotice) {
  run.recording.notice = "copy failed, will retry";
  run.recording.noticeChanged = true;
  const std::pair<float, float> periods[] = {  // rejected of 10, poor periods after
      {9, 0}, {9, 0}, {9, 0}, {9, 0}, {9, 0}, {6, 1},
  };
  for (auto [rejected, poor] : periods) {
    run.counters.rejectedInPeriod = rejected;
    period();
    EXPECT_EQ(run.poorReceptionPeriods, poor) << run.periodCount;
  }
  EXPECT_EQ(at(53, 57, 8), "14:07:55");
  EXPECT_EQ(at(57, 22, 3), "SSW");
  EXPECT_EQ(at(57, 70, 3), " 1 ");
  EXPECT_EQ(at(3, 8, 23), "copy failed, will retry");
  std::string lines;
  for (int i = 0; i < 6; ++i) lines += "04-23-1996  14:07:55   15.0  950.0   80.0  200.0   3.5\r\n";
  EXPECT_EQ(contentOf("96042314.dat"), lines);
}

TEST_F(PeriodOutput, WindSpeedOffBlanksItsCellAndWritesTheMarker) {
  run.settings.measureWindSpeed = false;
  period();
  EXPECT_EQ(at(59, 68, 5), "     ");
  EXPECT_FLOAT_EQ(run.measurement.windSpeed, -99.9f);
  EXPECT_EQ(contentOf("96042314.dat"), "04-23-1996  14:07:55   15.0  950.0   80.0  200.0 -99.9\r\n");
}

TEST_F(PeriodOutput, LineCarriesTheDateAndTimeOfOneReading) {
  // Midnight passes right after the clock is read: the line keeps the day it
  // was read on, with the time the table shows.
  struct MidnightClock : FakeClock {
    std::string timeOfDay() override {
      const std::string before = day;
      day = "04-24-1996";
      return before == "04-23-1996" ? "23:59:59" : "00:00:00";
    }
  } midnight;
  midnight.day = "04-23-1996";
  Platform atMidnight{console, keyboard, tones, midnight, random, serial, typed};
  run.periodCount = 1;
  makePeriodOperations(atMidnight, consumers).endOfPeriodOutput(run);
  EXPECT_EQ(at(53, 57, 8), "23:59:59");
  EXPECT_EQ(contentOf("96042314.dat").substr(0, 20), "04-23-1996  23:59:59");
}

// The network gets the period as the data file has it, with the derived values
// the table shows, also when nothing is recorded; the archive gets the numbers
// of the data line, the web reads them back in the same row.
TEST_F(PeriodOutput, TheNetworkGetsThePeriodAsWrittenWithTheTablesDerivedValues) {
  setenv("TZ", "UTC0", 1);
  tzset();
  run.channels.channels[1].name = "Luft";
  run.channels.channels[1].unit = "\xf8" "C";  // "°C" in code page 437
  run.channels.channels[1].setType('T');
  for (const bool recording : {true, false}) {
    SCOPED_TRACE(recording);
    if (!recording) run.recording = {};
    const EventLog log;
    // A web server on a port of its own; what it would answer is read directly.
    NetworkSettings settings;
    settings.http = HttpSettings{.address = "127.0.0.1", .port = 0};
    settings.archivePath = "archive.sqlite";
    NetworkOutput network(settings, log);
    ArchiveWriter archive({}, log);
    PeriodConsumers both;
    both.add(network);
    both.add(archive);
    both.runStarted({run.settings, run.channels, run.parameters, std::int64_t{0}});
    run.periodCount = 1;
    run.counters.rejectedInPeriod = 1;
    makePeriodOperations(platform, both).endOfPeriodOutput(run);
    const LiveData::Current current = network.data().current();
    ASSERT_TRUE(current.json);
    EXPECT_EQ(*current.json,
              "{\"time\":\"1996-04-23T14:07:55+00:00\",\"period\":1,\"averaging_minutes\":4,\"channels\":["
              "{\"number\":1,\"name\":\"Luft\",\"unit\":\"\u00b0C\",\"type\":\"T\",\"mean\":15.0},"
              "{\"number\":2,\"name\":\"\",\"unit\":\"\",\"type\":null,\"mean\":950.0},"
              "{\"number\":3,\"name\":\"\",\"unit\":\"\",\"type\":null,\"mean\":80.0},"
              "{\"number\":4,\"name\":\"\",\"unit\":\"\",\"type\":null,\"mean\":200.0}],"
              "\"wind_speed\":3.5,\"wind_speed_unit\":\"U/min\","
              "\"derived\":{\"sea_level_pressure\":" + trimmed(at(57, 8, 6)) + ",\"pressure_tendency\":null,"
              "\"vapour_pressure\":null,\"dew_point\":null,\"wind_direction\":\"SSW\","
              "\"wind_direction_degrees\":200.0,\"wind_direction_sector\":10},"
              "\"reception\":{\"value_sets\":10,\"rejected\":1,\"rejected_percent\":10,\"poor_reception_periods\":0}}");
    ASSERT_TRUE(archive.waitStored(std::chrono::seconds(10)));
    Archive stored("archive.sqlite", Database::Access::ReadOnly);
    std::ostringstream rows;
    exportArchiveRange(stored, stored.findStation("station").value_or(0), 0, 1LL << 40, ExportFormat::Csv, rows);
    // A run without a data file keeps no history: only the first run's period.
    EXPECT_EQ(rows.str(), "time,Luft [°C],channel2,channel3,channel4,wind_speed\n"
                          "1996-04-23T14:07:55+00:00,15.0,950.0,80.0,200.0,3.5\n");
  }
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace wx::test
