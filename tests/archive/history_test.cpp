// The summaries against a small table of periods made by hand: the spring day
// of 23 hours, the autumn day of 25 with its repeated hour, a day without
// data; months, years and records read from the days; the history in buckets
// of periods and of days; periods read back as rows.
#include "archive/history.h"

#include <gtest/gtest.h>

#include <vector>

#include "archive_fixture.h"

namespace wx {
namespace {

class HistoryTest : public test::ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    RunInfo r = run();
    r.channels = {{"Luft", "°C", "t"}, {"Wind", "Grad", "w"}};
    r.pressureChannel = 0;
    runId = archive->addRun(r);
    std::vector<ArchivedPeriod> table;
    auto add = [&](const ZonedInstant& t, Tenths temperature, Tenths direction = {}) {
      table.push_back(period(t, {temperature, direction}));
    };
    // Saturday before the spring change, one period.
    add(at(2026, 3, 28, 12, 0), 100);
    // The spring day: every hour but 02:00, which the clocks skip; the lowest
    // at 05:00 (summer time already), the highest at 14:00 and again at 16:00.
    for (int h = 0; h < 24; ++h) {
      if (h == 2) continue;
      add(at(2026, 3, 29, h, 0), h == 5 ? -35 : (h == 14 || h == 16) ? 155 : h * 5);
    }
    // The autumn day: every hour, 02:00 twice; the highest at the first
    // 02:00 (summer time), the lowest at the second (winter time).
    for (int h = 0; h < 24; ++h) {
      add(at(2026, 10, 25, h, 0), h == 2 ? 70 : 20);
      if (h == 2) add(at(2026, 10, 25, 2, 0, 0, true), -10);
    }
    // 26 October has nothing; 27 October two periods, the wind from either
    // side of north.
    add(at(2026, 10, 27, 0, 0), 10, 3500);
    add(at(2026, 10, 27, 12, 0), 30, 100);
    store(runId, table);
    station = archive->station("home");
    series = stationSeries(*archive, station);
  }

  const SeriesInfo& named(const std::string& name) {
    for (const SeriesInfo& s : series) {
      if (s.name == name) return s;
    }
    throw std::runtime_error("no series " + name);
  }

  std::int64_t runId = 0;
  int station = 0;
  std::vector<SeriesInfo> series;
};

TEST_F(HistoryTest, DaysEndAtLocalMidnightWith23And25Hours) {
  const SeriesInfo& air = named("Luft");
  EXPECT_EQ(air.firstDay, 20260328);
  EXPECT_EQ(air.lastDay, 20261027);
  const std::vector<Summary> march = daySummaries(*archive, station, air.id, 20260301, 20260331);
  ASSERT_EQ(march.size(), 2u);
  EXPECT_EQ(march[1].key, 20260329);
  EXPECT_EQ(march[1].total.count, 23);
  EXPECT_EQ(march[1].total.low, -35);
  EXPECT_EQ(march[1].total.lowAt, at(2026, 3, 29, 5, 0).epochSeconds);
  EXPECT_EQ(march[1].total.lowOffset, 7200);
  EXPECT_EQ(march[1].total.high, 155);
  EXPECT_EQ(march[1].total.highAt, at(2026, 3, 29, 14, 0).epochSeconds);  // the first of the two

  const std::vector<Summary> october = daySummaries(*archive, station, air.id, 20261024, 20261027);
  ASSERT_EQ(october.size(), 2u);  // nothing on the 24th and the 26th
  const Summary& autumn = october[0];
  EXPECT_EQ(autumn.key, 20261025);
  EXPECT_EQ(autumn.total.count, 25);
  EXPECT_EQ(autumn.total.high, 70);
  EXPECT_EQ(autumn.total.highOffset, 7200);
  EXPECT_EQ(autumn.total.low, -10);
  EXPECT_EQ(autumn.total.lowOffset, 3600);
  EXPECT_EQ(autumn.total.lowAt - autumn.total.highAt, 3600);  // the same 02:00 an hour later
  EXPECT_DOUBLE_EQ(*autumn.mean(false), (23 * 2.0 + 7.0 - 1.0) / 25);
  EXPECT_EQ(october[1].key, 20261027);
}

TEST_F(HistoryTest, MonthsAndYearsAreReadFromTheDays) {
  const SeriesInfo& air = named("Luft");
  const std::vector<Summary> days = daySummaries(*archive, station, air.id, 20260101, 20261231);
  const std::vector<Summary> months = gather(days, Span::Month);
  ASSERT_EQ(months.size(), 2u);
  EXPECT_EQ(months[0].key, 202603);
  EXPECT_EQ(months[0].days, 2);
  EXPECT_EQ(months[0].total.count, 24);
  EXPECT_EQ(months[1].key, 202610);
  EXPECT_EQ(months[1].days, 2);
  EXPECT_EQ(months[1].total.count, 27);
  EXPECT_EQ(months[1].total.low, -10);
  EXPECT_EQ(months[1].total.high, 70);
  const std::vector<Summary> years = gather(days, Span::Year);
  ASSERT_EQ(years.size(), 1u);
  EXPECT_EQ(years[0].key, 2026);
  EXPECT_EQ(years[0].total.count, 51);
  EXPECT_EQ(years[0].total.low, -35);
  EXPECT_EQ(years[0].total.high, 155);

  // The direction's day is the vector mean: north, not south.
  const std::vector<Summary> wind = daySummaries(*archive, station, named("Wind").id, 20261027, 20261027);
  ASSERT_EQ(wind.size(), 1u);
  EXPECT_NEAR(*wind[0].mean(true), 0.0, 1e-6);
  EXPECT_NEAR(*gather(wind, Span::Month)[0].mean(true), 0.0, 1e-6);
}

TEST_F(HistoryTest, RecordsOfAllTimeEachYearAndEachCalendarMonth) {
  // A January of another year, colder than any other day.
  store(runId, {period(at(2025, 1, 15, 7, 30), {-152})});
  const std::vector<Records> both = seriesRecords(*archive, station, {named("Wind").id, named("Luft").id});
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].allTime.total.high, 3500);
  const Records& r = both[1];
  EXPECT_EQ(r.allTime.total.high, 155);
  EXPECT_EQ(r.allTime.total.highAt, at(2026, 3, 29, 14, 0).epochSeconds);
  EXPECT_EQ(r.allTime.total.low, -152);
  EXPECT_EQ(r.allTime.total.lowAt, at(2025, 1, 15, 7, 30).epochSeconds);
  ASSERT_EQ(r.years.size(), 2u);
  EXPECT_EQ(r.years[0].key, 2025);
  EXPECT_EQ(r.years[1].key, 2026);
  EXPECT_EQ(r.years[1].total.low, -35);
  EXPECT_EQ(r.months[1].total.low, -152);
  EXPECT_EQ(r.months[3].total.high, 155);
  EXPECT_EQ(r.months[10].total.high, 70);
  EXPECT_EQ(r.months[10].total.low, -10);
  EXPECT_EQ(r.months[2].total.count, 0);
}

TEST_F(HistoryTest, AnAutumnDayInHourlyBucketsHas25) {
  const std::vector<SeriesInfo> asked = {named("Luft")};
  const std::int64_t from = at(2026, 10, 25, 0, 0).epochSeconds;
  const std::int64_t to = at(2026, 10, 26, 0, 0).epochSeconds;
  EXPECT_EQ(to - from, 25 * 3600);
  // Hourly buckets come from the hourly figures, half-hourly ones from the
  // periods: both see 25 hours.
  for (const int points : {25, 50}) {
    const HistoryBuckets h = history(*archive, station, asked, from, to, points);
    EXPECT_EQ(h.resolution, points == 25 ? Resolution::Hours : Resolution::Periods);
    EXPECT_EQ(h.bucketSeconds, 25 * 3600 / points);
    EXPECT_EQ(h.from, from);
    ASSERT_EQ(h.series.size(), 1u);
    ASSERT_EQ(h.series[0].size(), 25u) << points;
    const int perHour = points / 25;
    EXPECT_EQ(h.series[0][2].key, 2 * perHour);
    EXPECT_EQ(h.series[0][2].total.high, 70);  // 02:00 summer time
    EXPECT_EQ(h.series[0][3].total.low, -10);  // 02:00 winter time
    EXPECT_EQ(h.series[0][24].key, 24 * perHour);
  }
  // Fewer points: buckets of five hours, the repeated hour in the first.
  const HistoryBuckets five = history(*archive, station, asked, from, to, 5);
  ASSERT_EQ(five.series[0].size(), 5u);
  EXPECT_EQ(five.series[0][0].total.count, 5);
  EXPECT_EQ(five.series[0][0].total.low, -10);
  EXPECT_EQ(five.series[0][0].total.high, 70);
  // A range that does not start on the hour: its buckets of hours do.
  const HistoryBuckets shifted = history(*archive, station, asked, from + 600, to, 24);
  EXPECT_EQ(shifted.resolution, Resolution::Hours);
  EXPECT_EQ(shifted.from, from);
  EXPECT_EQ(shifted.bucketSeconds, 7200);
  EXPECT_EQ(shifted.series[0].size(), 13u);
}

TEST_F(HistoryTest, LongRangesAreReadFromTheDays) {
  const std::vector<SeriesInfo> asked = {named("Luft"), named("Wind")};
  const std::int64_t from = at(2026, 3, 1, 0, 0).epochSeconds;
  const std::int64_t to = at(2026, 11, 1, 0, 0).epochSeconds;  // 245 days
  const HistoryBuckets h = history(*archive, station, asked, from, to, 4);
  EXPECT_EQ(h.resolution, Resolution::Days);
  EXPECT_EQ(h.bucketDays, 62);
  EXPECT_EQ(h.firstDay, 20260301);
  EXPECT_EQ(h.from, from);
  ASSERT_EQ(h.series[0].size(), 2u);
  EXPECT_EQ(h.series[0][0].key, 0);  // 28 and 29 March
  EXPECT_EQ(h.series[0][0].total.count, 24);
  EXPECT_EQ(h.series[0][1].key, 3);  // 25 and 27 October
  EXPECT_EQ(h.series[0][1].total.count, 27);
  ASSERT_EQ(h.series[1].size(), 1u);
  EXPECT_NEAR(*h.series[1][0].mean(true), 0.0, 1e-6);
}

TEST_F(HistoryTest, PeriodsAreReadBackAsRowsPageByPage) {
  // A second run with the series the other way round and a new one.
  RunInfo other = run();
  other.channels = {{"Wind", "Grad", "w"}, {"Regen", "mm", "0"}, {"Luft", "°C", "t"}};
  other.pressureChannel = 0;
  const std::int64_t second = archive->addRun(other);
  store(second, {period(at(2026, 10, 28, 0, 0), {900, 5, 44}, 33)});
  series = stationSeries(*archive, station);
  const std::int64_t from = at(2026, 10, 27, 0, 0).epochSeconds;
  const std::int64_t to = at(2026, 10, 29, 0, 0).epochSeconds;
  const std::vector<SeriesInfo> columns = seriesInRange(*archive, station, from, to);
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_EQ(columns[0].name, "Luft");
  EXPECT_EQ(columns[1].name, "Wind");
  EXPECT_EQ(columns[2].name, "Regen");
  EXPECT_EQ(columns[3].type, kWindSpeedType);
  std::vector<std::int64_t> ids;
  for (const SeriesInfo& s : columns) ids.push_back(s.id);
  PeriodPages pages(*archive, station, ids, from, to);
  const std::vector<PeriodRow> first = pages.next(2);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].values, (std::vector<Tenths>{10, 3500, std::nullopt, std::nullopt}));
  const std::vector<PeriodRow> rest = pages.next(2);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].values, (std::vector<Tenths>{44, 900, 5, 33}));
  EXPECT_TRUE(pages.next(2).empty());
}

TEST_F(HistoryTest, RangesAreWrittenAsDaysMonthsYearsOrTimes) {
  struct Case {
    const char* text;
    Bound bound;
    std::optional<std::int64_t> instant;
  };
  const std::vector<Case> cases = {
      {"2026-10-25", Bound::From, at(2026, 10, 25, 0, 0).epochSeconds},
      {"2026-10-25", Bound::To, at(2026, 10, 26, 0, 0).epochSeconds},  // 25 hours later
      {"2026-10", Bound::From, at(2026, 10, 1, 0, 0).epochSeconds},
      {"2026-12", Bound::To, at(2027, 1, 1, 0, 0).epochSeconds},
      {"2026", Bound::To, at(2027, 1, 1, 0, 0).epochSeconds},
      {"2026-10-25T02:30:00+01:00", Bound::From, at(2026, 10, 25, 2, 30, 0, true).epochSeconds},
      {"2026-10-25T02:30:00Z", Bound::To, at(2026, 10, 25, 3, 30).epochSeconds + 1},
      {"2026-06-01T12:00:00", Bound::From, at(2026, 6, 1, 12, 0).epochSeconds},
      {"2026-02-30", Bound::From, std::nullopt},
      {"2026-13", Bound::From, std::nullopt},
      {"1969-12-31", Bound::From, std::nullopt},
      {"yesterday", Bound::From, std::nullopt},
      {"", Bound::To, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(rangeBound(c.text, c.bound), c.instant) << c.text;
}

TEST(TenthsTextTest, NumbersAsTheDataLineWritesThem) {
  EXPECT_EQ(tenthsText(174), "17.4");
  EXPECT_EQ(tenthsText(-5), "-0.5");
  EXPECT_EQ(tenthsText(0), "0.0");
  EXPECT_EQ(tenthsText(1234567), "123456.7");
  EXPECT_EQ(tenthsText(std::nullopt), "-99.9");
  EXPECT_EQ(dayText(20261103), "2026-11-03");
}

}  // namespace
}  // namespace wx
