// Rebuilding from the data files gives the archive the recording gave, live
// figures kept; the check names each kind of difference and passes on an
// archive true to its files.
#include "archive/maintenance.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive/stored_period.h"
#include "archive_fixture.h"
#include "recording/data_file.h"

namespace wx {
namespace {

class MaintenanceTest : public test::ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    info = run();
    info.dataFile = (dir_ / "26102500.dat").string();
    // A live run over the autumn night: its periods stored as they closed,
    // its lines in its data file.
    const std::int64_t id = archive->addRun(info);
    std::string lines;
    std::vector<ArchivedPeriod> periods;
    // From 01:00 summer time every six minutes for four hours: 02:xx twice.
    const std::int64_t first = at(2026, 10, 25, 1, 0).epochSeconds;
    for (int i = 0; i < 40; ++i) {
      PeriodResult r;
      const std::int64_t instant = first + i * 360;
      int offset = 0;
      const LocalDateTime local = localTimeOf(instant, &offset);
      char date[16];
      char time[16];
      std::snprintf(date, sizeof date, "%02d-%02d-%04d", local.month, local.day, local.year);
      std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.hour, local.minute, local.second);
      r.time = {date, time, instant, offset};
      r.channelCount = 4;
      r.channelMean = {0, 5.0f + 0.1f * static_cast<float>(i), 87, 965.1f, 10.0f * static_cast<float>(i)};
      r.windSpeedMeasured = true;
      r.windSpeed = 2.5f;
      r.humidityChannel = 2;
      r.vapourPressure = 7.6f;
      r.dewPoint = 3.1f;
      r.valueSets = 480;
      periods.push_back(archivedPeriod(r));
      lines += dataLine(r) + "\r\n";
    }
    store(id, periods);
    put("26102500.dat", lines);
    station = archive->station("home");
  }

  std::vector<std::string> check() {
    std::vector<std::string> said;
    result = checkStation(*archive, station, stationDataFiles(*archive, station, "."),
                          [&](const std::string& line) { said.push_back(line); });
    return said;
  }
  std::string dump(const std::string& sql) {
    std::string out;
    Statement s(archive->db(), sql);
    while (s.step()) {
      for (int c = 0; c < 14; ++c) out += (s.isNull(c) ? "null" : std::to_string(s.integer(c))) + " ";
      out += "\n";
    }
    return out;
  }

  RunInfo info;
  int station = 0;
  CheckResult result;
};

TEST_F(MaintenanceTest, AnArchiveTrueToItsFilesPasses) {
  const std::vector<std::string> said = check();
  EXPECT_TRUE(said.empty()) << said.front();
  EXPECT_EQ(result.lines, 40u);
  EXPECT_EQ(result.periods, 40u);
  EXPECT_EQ(result.differences, 0u);
}

TEST_F(MaintenanceTest, EveryKindOfDifferenceIsNamed) {
  Database& db = archive->db();
  // Two lines lost, a number changed, a period no file has, a day's figures
  // and an hour's tampered with.
  db.execute("DELETE FROM period WHERE instant IN (SELECT instant FROM period ORDER BY instant LIMIT 2 OFFSET 5)");
  db.execute("UPDATE period SET c3 = 9999 WHERE instant = (SELECT max(instant) FROM period)");
  db.execute("INSERT INTO period (station, instant, utc_offset, run, c1) SELECT station, instant + 86400 * 3, "
             "utc_offset, run, c1 FROM period ORDER BY instant LIMIT 1");
  db.execute("UPDATE day SET high = 999 WHERE day = 20261025 AND series = (SELECT min(series) FROM day)");
  db.execute("UPDATE hour SET count = count + 1 WHERE hour = (SELECT min(hour) FROM hour)");
  const std::vector<std::string> said = check();
  std::string all;
  for (const std::string& s : said) all += s + "\n";
  auto has = [&](const std::string& text) { return all.find(text) != std::string::npos; };
  EXPECT_TRUE(has("26102500.dat: lines 6-7 (2026-10-25T01:30:00+02:00 to 2026-10-25T01:36:00+02:00): 2 lines not in "
                  "the archive")) << all;
  EXPECT_TRUE(has("26102500.dat: line 40 (2026-10-25T03:54:00+01:00): channel 3 (Druck) is 965.1 in the file, "
                  "999.9 in the archive")) << all;
  EXPECT_TRUE(has("2026-10-28T01:00:00+02:00: a period of the archive that no data file has")) << all;
  EXPECT_TRUE(has("day 2026-10-25, Luft [°C]: stored count 40, sum 278.0, lowest 5.0 at 2026-10-25T01:00:00+02:00, "
                  "highest 99.9 at 2026-10-25T03:54:00+01:00; its periods give count 38")) << all;
  EXPECT_TRUE(has("the hour from 2026-10-24T23:00:00+00:00, Luft [°C]: stored count 11")) << all;
  // The new period also brings figures for its day that were never stored.
  EXPECT_TRUE(has("day 2026-10-28, Luft [°C]: no figures stored")) << all;
  // Each said once; the two lines lost count as two.
  EXPECT_EQ(result.differences, said.size() + 1) << all;
}

TEST_F(MaintenanceTest, ARebuildGivesWhatTheRecordingGaveAndKeepsTheLiveFigures) {
  const std::string periods = "SELECT instant, utc_offset, c1, c2, c3, c4, wind, sea_level, vapour, dew_point, "
                              "value_sets, run, 0, 0 FROM period ORDER BY instant";
  const std::string days = "SELECT day, series, count, sum, low, low_at, low_offset, high, high_at, high_offset, "
                           "coalesce(sin_sum, 0), coalesce(cos_sum, 0), 0, 0 FROM day ORDER BY day, series";
  const std::string hours = "SELECT hour, series, count, sum, low, high, coalesce(sin_sum, 0), coalesce(cos_sum, 0), "
                            "0, 0, 0, 0, 0, 0 FROM hour ORDER BY hour, series";
  const std::string before = dump(periods) + dump(days) + dump(hours);
  // Another file of the station directory, not yet held.
  put("26102600.dat", "10-26-2026  12:00:00    1.0   80.0  960.0  180.0   1.0\r\n");
  std::vector<std::string> told;
  const RebuildResult r = rebuildStation(*archive, info, stationDataFiles(*archive, station, "."),
                                         [&](const ImportResult& f) { told.push_back(importSummary(f)); });
  EXPECT_EQ(r.files, 2u);
  EXPECT_EQ(r.periods, 41u);
  EXPECT_EQ(r.liveFiguresKept, 40u);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_NE(told[0].find("26102500.dat: 40 lines imported; channels from the run that recorded it"), std::string::npos)
      << told[0];
  // Without the new file's period, the archive is the one the recording made.
  const std::string newDay = std::to_string(at(2026, 10, 26, 0, 0).epochSeconds);
  archive->db().execute("DELETE FROM period WHERE instant > " + newDay);
  archive->db().execute("DELETE FROM day WHERE day = 20261026");
  archive->db().execute("DELETE FROM hour WHERE hour > " + newDay + " / 3600");
  EXPECT_EQ(dump(periods) + dump(days) + dump(hours), before);
}

}  // namespace
}  // namespace wx
