// The archive's store: the numbers of the data line, one row per instant, the
// daily summaries kept at every insert whatever the order, and a file that is
// no archive of ours told as damaged.
#include "archive/archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "archive/stored_period.h"
#include "archive_fixture.h"
#include "recording/data_file.h"
#include "recording/data_lines.h"

namespace wx {
namespace {

using test::ArchiveTest;

TEST(StoredPeriodTest, NumbersAreReadAsTheLineWritesThem) {
  const std::vector<std::pair<std::string, Tenths>> cases = {
      {"17.4", 174},       {"  -3.2", -32},      {"0.0", 0},          {"-0.0", 0},
      {"%123456.7", 1234567}, {"-99.9", std::nullopt}, {"nan", std::nullopt}, {"-inf", std::nullopt},
      {"17", std::nullopt}, {"1.25", std::nullopt}, {"", std::nullopt},  {"1a.5", std::nullopt},
  };
  for (const auto& [text, tenths] : cases) EXPECT_EQ(tenthsOfText(text), tenths) << text;
}

// A period stored live and its data line imported later give the same numbers,
// for values that round on a half, overflow, are missing or are no number.
TEST(StoredPeriodTest, LiveAndImportedAgree) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<float>> cases = {
      {17.45f, 0.25f, -0.04f, 1013.25f, 123456.7f, -1234.56f, 99999.95f, 0.05f},
      {-99.9f, nan, std::numeric_limits<float>::infinity(), 5.0f, -5.05f, 1e9f, -1e-9f, 359.9f},
  };
  for (const std::vector<float>& means : cases) {
    for (bool windMeasured : {true, false}) {
      PeriodResult r;
      r.time = {"10-25-2026", "02:30:00", 1793061000, 3600};
      r.channelCount = 8;
      for (int c = 1; c <= 8; ++c) {
        if (means[static_cast<std::size_t>(c - 1)] != -99.9f) r.channelMean[c] = means[static_cast<std::size_t>(c - 1)];
      }
      r.windSpeedMeasured = windMeasured;
      r.windSpeed = 12.35f;
      const ArchivedPeriod live = archivedPeriod(r);
      DataLine line;
      std::string why;
      ASSERT_TRUE(parseDataLine(dataLine(r), 8, line, why)) << why << ": " << dataLine(r);
      const ArchivedPeriod imported = archivedLine(line, {r.time.epochSeconds, r.time.utcOffsetSeconds});
      EXPECT_EQ(live.channels, imported.channels) << dataLine(r);
      EXPECT_EQ(live.windSpeed, imported.windSpeed) << dataLine(r);
      EXPECT_EQ(live.instant, imported.instant);
      EXPECT_EQ(live.utcOffset, imported.utcOffset);
    }
  }
}

TEST_F(ArchiveTest, APeriodIsStoredOncePerInstant) {
  const std::int64_t id = archive->addRun(run());
  const ZonedInstant t = at(2026, 11, 3, 14, 0);
  EXPECT_EQ(store(id, {period(t, {53, 870, 9651, 2250}, 21)}).added, 1u);
  // Again, and with other numbers: the first stays.
  const StoreCount again = store(id, {period(t, {99, 99, 99, 99}, 1), period(at(2026, 11, 3, 14, 4), {50})});
  EXPECT_EQ(again.added, 1u);
  EXPECT_EQ(again.held, 1u);
  Statement s(archive->db(), "SELECT c1, c2, c3, c4, c5, wind, sea_level, run, utc_offset FROM period ORDER BY instant");
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.integer(0), 53);
  EXPECT_EQ(s.integer(3), 2250);
  EXPECT_TRUE(s.isNull(4));  // beyond the run's four channels
  EXPECT_EQ(s.integer(5), 21);
  // 965.1 hPa at 460 m and 5.3 °C is some 1020 hPa at sea level.
  EXPECT_NEAR(static_cast<double>(s.integer(6)), 10209, 5);
  EXPECT_EQ(s.integer(7), id);
  EXPECT_EQ(s.integer(8), 3600);
  ASSERT_TRUE(s.step());
  EXPECT_TRUE(s.isNull(1));
  EXPECT_TRUE(s.isNull(6));  // no pressure, no reduction
  EXPECT_FALSE(s.step());
}

TEST_F(ArchiveTest, SeriesAreTheSameAcrossRunsByNameUnitAndType) {
  RunInfo first = run();
  RunInfo second = run();
  std::swap(second.channels[0], second.channels[1]);  // another order
  second.channels[2].unit = "mbar";                    // another series
  const std::int64_t a = archive->addRun(first);
  const std::int64_t b = archive->addRun(second);
  const auto sa = archive->runSeries(a);
  const auto sb = archive->runSeries(b);
  EXPECT_EQ(sa[1], sb[2]);
  EXPECT_EQ(sa[2], sb[1]);
  EXPECT_NE(sa[3], sb[3]);
  EXPECT_EQ(sa[4], sb[4]);
  EXPECT_EQ(sa[kWindSpeedPosition], sb[kWindSpeedPosition]);
  EXPECT_EQ(archive->run(b).channels, second.channels);
  EXPECT_EQ(archive->run(b).height, 460);
}

// The day of a period is its local date; a period's figures go into its day
// whatever the order they come in, ties keeping the earliest time.
TEST_F(ArchiveTest, DaysAreKeptAtEveryInsertInAnyOrder) {
  const std::vector<ArchivedPeriod> periods = {
      period(at(2026, 11, 2, 23, 58), {10, 0, 0, 900}),   // the day before
      period(at(2026, 11, 3, 0, 2), {-5, 0, 0, 3500}),    // just after local midnight (23:02 UTC)
      period(at(2026, 11, 3, 6, 40), {-12, 0, 0, 100}),
      period(at(2026, 11, 3, 14, 12), {91, 0, 0, 3590}),
      period(at(2026, 11, 3, 18, 0), {-12, 0, 0, 50}),    // as low as at 06:40, later
      period(at(2026, 11, 3, 23, 56), {91, 0, 0, {}}),    // as high as at 14:12, later
  };
  auto days = [&] {
    std::vector<std::vector<std::int64_t>> rows;
    Statement s(archive->db(),
                "SELECT series, day, count, sum, low, low_at, high, high_at, coalesce(sin_sum, -1), "
                "coalesce(cos_sum, -1) FROM day ORDER BY series, day");
    while (s.step()) {
      std::vector<std::int64_t> row;
      for (int c = 0; c < 10; ++c) row.push_back(s.integer(c));
      rows.push_back(row);
    }
    return rows;
  };
  const std::int64_t id = archive->addRun(run());
  store(id, periods);
  const auto inOrder = days();

  archive.reset();
  std::filesystem::remove("archive.sqlite");
  archive = std::make_unique<Archive>("archive.sqlite", Database::Access::ReadWrite);
  const std::int64_t again = archive->addRun(run());
  // Backwards, one at a time.
  for (auto it = periods.rbegin(); it != periods.rend(); ++it) store(again, {*it});
  EXPECT_EQ(days(), inOrder);

  const auto series = archive->runSeries(again);
  std::vector<std::int64_t> temperature3;
  for (const auto& row : inOrder) {
    if (row[0] == series[1] && row[1] == 20261103) temperature3 = row;
  }
  ASSERT_FALSE(temperature3.empty());
  EXPECT_EQ(temperature3[2], 5);                                   // count
  EXPECT_EQ(temperature3[3], -5 - 12 + 91 - 12 + 91);              // sum
  EXPECT_EQ(temperature3[4], -12);
  EXPECT_EQ(temperature3[5], at(2026, 11, 3, 6, 40).epochSeconds);  // the earlier of the two
  EXPECT_EQ(temperature3[6], 91);
  EXPECT_EQ(temperature3[7], at(2026, 11, 3, 14, 12).epochSeconds);
  EXPECT_EQ(temperature3[8], -1);  // not a direction
  // The direction's day has the sums of its vector mean: 350, 10 and 5 degrees
  // point north, not south.
  for (const auto& row : inOrder) {
    if (row[0] == series[4] && row[1] == 20261103) {
      const std::optional<double> mean = vectorMean(row[8], row[9]);
      ASSERT_TRUE(mean);
      EXPECT_NEAR(*mean, 1.0, 0.1);
    }
  }
}

TEST_F(ArchiveTest, AFileThatIsNoArchiveOfOursIsDamaged) {
  archive.reset();
  put("text.sqlite", std::string(8192, 'x'));
  {
    Database other("other.sqlite", Database::Access::ReadWrite);
    other.execute("CREATE TABLE t(x)");
  }
  {
    Archive made("newer.sqlite", Database::Access::ReadWrite);
    made.db().execute("PRAGMA user_version = 99");
  }
  for (const char* path : {"text.sqlite", "other.sqlite", "newer.sqlite"}) {
    try {
      Archive a(path, Database::Access::ReadWrite, true);
      ADD_FAILURE() << path << " opened";
    } catch (const ArchiveError& e) {
      EXPECT_TRUE(e.damaged()) << path << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
  // A file that cannot be opened is not damaged: it may be there next time.
  ::mkdir("dir.sqlite", 0700);
  try {
    Archive a("dir.sqlite", Database::Access::ReadWrite);
    ADD_FAILURE() << "a directory opened";
  } catch (const ArchiveError& e) {
    EXPECT_FALSE(e.damaged()) << e.what();
  }
}

TEST_F(ArchiveTest, ACorruptPageFailsTheCheck) {
  const std::int64_t id = archive->addRun(run());
  std::vector<ArchivedPeriod> many;
  for (int i = 0; i < 5000; ++i) many.push_back(period({1790000000 + i * 240, 3600}, {i % 300, 800, 9600, i % 3600}));
  store(id, many);
  archive->db().execute("PRAGMA wal_checkpoint(TRUNCATE)");
  archive.reset();
  // Scribbles over a page in the middle of the file.
  {
    std::fstream f("archive.sqlite", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(40 * 4096 + 100);
    const std::string junk(3000, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  try {
    Archive a("archive.sqlite", Database::Access::ReadWrite, true);
    ADD_FAILURE() << "a corrupt archive passed";
  } catch (const ArchiveError& e) {
    EXPECT_TRUE(e.damaged()) << e.what();
  }
}

}  // namespace
}  // namespace wx
