// Data files into the archive: each line once at its instant, the autumn night
// with its repeated hour and the spring night without one, malformed lines
// told, the run's channel table where the archive knows the run.
#include "archive/import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "text/number_format.h"

namespace wx {
namespace {

class ImportTest : public test::ArchiveTest {
 protected:
  // A data line at a local time, "MM-DD-YYYY  HH:MM:SS" and the pictures.
  static std::string line(const std::string& date, const std::string& time, const std::vector<float>& means,
                          float wind = 1.5f) {
    std::string text = date + "  " + time;
    for (float m : means) text += formatPicture(m, "#####.#");
    return text + formatPicture(wind, "####.#") + "\r\n";
  }
  // The lines of an autumn night, every 30 minutes from 00:00 to 05:00 local
  // time: 02:00 and 02:30 twice.
  static std::string autumnNight() {
    std::string text;
    for (const char* t : {"00:00:00", "00:30:00", "01:00:00", "01:30:00", "02:00:00", "02:30:00", "02:00:00",
                          "02:30:00", "03:00:00", "03:30:00", "04:00:00", "04:30:00", "05:00:00"}) {
      text += line("10-25-2026", t, {5.3f, 87.0f, 965.1f, 225.0f});
    }
    return text;
  }
  std::vector<std::int64_t> instants() {
    std::vector<std::int64_t> found;
    Statement s(archive->db(), "SELECT instant FROM period ORDER BY instant");
    while (s.step()) found.push_back(s.integer(0));
    return found;
  }
  std::int64_t count(const std::string& sql) { return archive->db().queryInteger(sql).value_or(-1); }
};

TEST_F(ImportTest, TheRepeatedAutumnHourTakesBothPassesInTheOrderOfTheLines) {
  put("26102500.dat", autumnNight());
  const ImportResult r = importDataFile(*archive, "26102500.dat", run());
  EXPECT_EQ(r.lines, 13u);
  EXPECT_EQ(r.added, 13u);
  EXPECT_EQ(r.malformed, 0u);
  const std::vector<std::int64_t> found = instants();
  ASSERT_EQ(found.size(), 13u);
  // Half an hour apart all through, also across both changes of the offset.
  for (std::size_t i = 1; i < found.size(); ++i) EXPECT_EQ(found[i] - found[i - 1], 1800) << i;
  EXPECT_EQ(found.front(), at(2026, 10, 25, 0, 0).epochSeconds);
  EXPECT_EQ(count("SELECT count(DISTINCT utc_offset) FROM period"), 2);
  // One day, thirteen periods of it.
  EXPECT_EQ(count("SELECT count FROM day d JOIN run_series rs ON rs.series = d.series AND rs.position = 1"), 13);
}

TEST_F(ImportTest, ImportingTwiceAddsNothingAndAGrownFileOnlyItsNewLines) {
  put("a.dat", autumnNight());
  EXPECT_EQ(importDataFile(*archive, "a.dat", run()).added, 13u);
  const ImportResult again = importDataFile(*archive, "a.dat", run());
  EXPECT_TRUE(again.alreadyHeld);
  EXPECT_EQ(again.added, 0u);
  put("a.dat", autumnNight() + line("10-25-2026", "05:30:00", {1, 2, 3, 4}));
  const ImportResult grown = importDataFile(*archive, "a.dat", run());
  EXPECT_FALSE(grown.alreadyHeld);
  EXPECT_EQ(grown.added, 1u);
  EXPECT_EQ(grown.held, 13u);
  EXPECT_EQ(instants().size(), 14u);
  // A copy of it under another name: every line held already, no run left behind.
  std::filesystem::copy_file("a.dat", "b.dat");
  const std::int64_t runs = count("SELECT count(*) FROM run");
  const ImportResult copy = importDataFile(*archive, "b.dat", run());
  EXPECT_EQ(copy.added, 0u);
  EXPECT_EQ(copy.held, 14u);
  EXPECT_EQ(count("SELECT count(*) FROM run"), runs);
  EXPECT_EQ(count("SELECT count FROM day d JOIN run_series rs ON rs.series = d.series AND rs.position = 1 "
                  "GROUP BY d.series"),
            14);
}

TEST_F(ImportTest, MalformedLinesAreToldAndSkipped) {
  const std::string good = line("11-03-2026", "10:00:00", {1, 2, 3, 4});
  put("bad.dat", good + "11-03-2026  10:04:00  nonsense\r\n" +       // not a line
                     line("11-03-2026", "10:08:00", {1, 2, 3}) +       // one channel short
                     "11-03-2026  10:12:00    1.0    2.0    3.0    4.0   1.5\n" +  // LF alone
                     line("03-29-2026", "02:30:00", {1, 2, 3, 4}) +   // the hour skipped in spring
                     line("11-03-2026", "10:16:00", {1, 2, 3, 4}) +
                     "11-03-2026  10:20:00    1.0");                  // cut off
  const ImportResult r = importDataFile(*archive, "bad.dat", run());
  EXPECT_EQ(r.lines, 7u);
  EXPECT_EQ(r.added, 2u);
  EXPECT_EQ(r.malformed, 5u);
  EXPECT_EQ(r.firstProblem.rfind("line 2: ", 0), 0u) << r.firstProblem;
  EXPECT_NE(importSummary(r).find("2 lines imported, 5 malformed (line 2: "), std::string::npos) << importSummary(r);
}

TEST_F(ImportTest, ChannelsComeFromTheRunThatRecordedTheFile) {
  // A live run recorded into this file: its lines go to that run.
  RunInfo recorded = run();
  recorded.dataFile = (dir_ / "26110314.dat").string();
  const std::int64_t live = archive->addRun(recorded);
  put("26110314.dat", line("11-03-2026", "14:00:00", {1, 2, 3, 4}));
  RunInfo nothingKnown;
  nothingKnown.station = "home";
  EXPECT_EQ(importDataFile(*archive, "26110314.dat", nothingKnown).channelTable,
            "the run that recorded it");
  EXPECT_EQ(count("SELECT run FROM period"), live);

  // An unknown file: the defaults where the count fits, else numbered channels.
  put("other.dat", line("11-04-2026", "14:00:00", {1, 2, 3, 4}));
  EXPECT_EQ(importDataFile(*archive, "other.dat", run()).channelTable, "1.cfg");
  put("three.dat", line("11-05-2026", "14:00:00", {1, 2, 3}));
  const ImportResult three = importDataFile(*archive, "three.dat", run());
  EXPECT_EQ(three.channels, 3);
  EXPECT_EQ(three.channelTable, "none (channels numbered)");
  const RunInfo numbered = archive->run(count("SELECT run FROM period WHERE c4 IS NULL"));
  ASSERT_EQ(numbered.channels.size(), 3u);
  EXPECT_EQ(numbered.channels[2], (RunChannel{"channel3", "", ""}));
  EXPECT_FALSE(numbered.height);
}

TEST_F(ImportTest, TheStationDirectoryHoldsItsDataFilesAndThoseOfItsRuns) {
  std::filesystem::create_directory("elsewhere");
  put("26110100.dat", "");
  put("26110100-1.DAT", "");
  put("notes.txt", "");
  put("elsewhere/mine.dat", "");
  put("elsewhere/theirs.dat", "");
  std::filesystem::create_directory("dir.dat");
  RunInfo r = run();
  r.dataFile = (dir_ / "elsewhere/mine.dat").string();
  archive->addRun(r);
  r.dataFile = (dir_ / "gone.dat").string();
  archive->addRun(r);
  const int station = archive->station("home");
  const std::string d = dir_.string();
  EXPECT_EQ(stationDataFiles(*archive, station, "."),
            (std::vector<std::string>{d + "/26110100-1.DAT", d + "/26110100.dat", d + "/elsewhere/mine.dat"}));
  EXPECT_EQ(stationDataFiles(*archive, station, ".", d + "/26110100.dat"),
            (std::vector<std::string>{d + "/26110100-1.DAT", d + "/elsewhere/mine.dat"}));
  // Another station's runs are not this one's.
  EXPECT_EQ(stationDataFiles(*archive, archive->station("other"), d + "/elsewhere"),
            (std::vector<std::string>{d + "/elsewhere/mine.dat", d + "/elsewhere/theirs.dat"}));
}

}  // namespace
}  // namespace wx
