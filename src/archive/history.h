// What the archive answers: the station's series, the summaries of days,
// months and years (months and years read from the days), records of all
// time, of each year and of each calendar month, the history of a range in
// buckets of minimum, mean and maximum, and the periods of a range as rows.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "text/date_time_text.h"

namespace wx {

struct SeriesInfo {
  std::int64_t id = 0;
  std::string name;
  std::string unit;
  std::string type;  // the configuration's letter, "speed" for the wind speed
  std::optional<int> firstDay;  // local days with data, 20261103
  std::optional<int> lastDay;
  bool direction() const { return type == kDirectionType; }
};

// The station's series, by id.
std::vector<SeriesInfo> stationSeries(Archive& archive, int station);

// A span of time's figures of one series: a day, a month, a year, a bucket.
struct Summary {
  int key = 0;       // the day (20261103), month (202611) or year (2026); a bucket's index
  DaySummary total;  // count, sum, lowest and highest with their times (day: 0)
  int days = 0;      // days with data
  // The mean in the series' unit: of the values, or for a direction their
  // vector mean in degrees; none without values.
  std::optional<double> mean(bool direction) const;
};

// The days from fromDay to toDay (20261101, 20261130) that have data.
std::vector<Summary> daySummaries(Archive& archive, int station, std::int64_t series, int fromDay, int toDay);
// The same days gathered into months (key 202611) or years (key 2026).
enum class Span { Month, Year };
std::vector<Summary> gather(const std::vector<Summary>& days, Span span);

// Highest and lowest of a series over all time, each year and each calendar
// month (all Januaries together), with when they were: total.low and lowAt,
// total.high and highAt of each.
struct Records {
  Summary allTime;                 // key 0
  std::vector<Summary> years;      // key 2026
  std::array<Summary, 13> months;  // 1-12, key the month; count 0 where none
};
std::vector<Records> seriesRecords(Archive& archive, int station, const std::vector<std::int64_t>& series);

// The series between two instants (from included, to not) in at most points
// buckets of equal length, each with its lowest, mean and highest value. The
// figures come from where a bucket is made of whole units: the periods for
// buckets under an hour (unless the range holds more periods than a request
// may read: then hours), the hourly figures for buckets of whole hours (the
// times of lowest and highest are then not known), the days for buckets of a
// day or more and for ranges longer than about a year (whole local days).
enum class Resolution { Periods, Hours, Days };
struct HistoryBuckets {
  Resolution resolution = Resolution::Periods;
  std::int64_t bucketSeconds = 0;  // periods and hours: the length of a bucket
  int bucketDays = 0;              // days: the days in a bucket
  std::int64_t from = 0;           // where bucket 0 starts: an instant (hours: a whole hour), or the first day's local midnight
  int firstDay = 0;                // days: the first day, 20261103
  // For each series asked for, its buckets with data, in order; key is the
  // bucket's index.
  std::vector<std::vector<Summary>> series;
};
inline constexpr std::int64_t kLongestHourRange = 400LL * 86400;
inline constexpr std::int64_t kMostPeriodsRead = 200000;
HistoryBuckets history(Archive& archive, int station, const std::vector<SeriesInfo>& series, std::int64_t from,
                       std::int64_t to, int points);

// Periods of a range as rows with a column for each series asked for (none
// where the period's run did not have it). Read a page at a time, so no
// statement stays open between pages.
struct PeriodRow {
  std::int64_t instant = 0;
  int utcOffset = 0;
  std::vector<Tenths> values;
};
class PeriodPages {
 public:
  // Periods from `from` (included) to `to` (not included).
  PeriodPages(Archive& archive, int station, std::vector<std::int64_t> columns, std::int64_t from, std::int64_t to);
  // The next rows, at most count; empty at the end.
  std::vector<PeriodRow> next(std::size_t count);

 private:
  Archive& archive_;
  int station_;
  std::vector<std::int64_t> columns_;
  std::int64_t next_;
  std::int64_t to_;
};

// The series of the runs that have periods in the range: the channels first,
// in the order of the runs and their positions, then the wind speeds.
std::vector<SeriesInfo> seriesInRange(Archive& archive, int station, std::int64_t from, std::int64_t to);

// The position (1-9) of each series in each run, for reading a period's row.
class RunPositions {
 public:
  explicit RunPositions(Archive& archive) : archive_(archive) {}
  // The column of series in run (1-8 a channel, 9 the wind speed); 0: none.
  int position(std::int64_t run, std::int64_t series);

 private:
  Archive& archive_;
  std::map<std::int64_t, std::array<std::int64_t, kWindSpeedPosition + 1>> runs_;
};

// One end of a range as a user writes it, as an instant; both ends count
// whole: "2026-11", "2026-11-03" and "2026" are local months, days and years
// ("--from 2026-11-01 --to 2026-11-30" is the whole of November), a time
// "2026-11-03T14:00:00" (local, or with Z or an offset) is that second. From:
// where the range starts; To: the first instant after it. None for any other
// text and for dates before 1970.
enum class Bound { From, To };
std::optional<std::int64_t> rangeBound(std::string_view text, Bound bound);

// A day key as a date of the calendar, and back; and its text "2026-11-03".
LocalDateTime dayDate(int day);
int dayOf(const LocalDateTime& date);
std::string dayText(int day);
// Tenths as the data line writes them: "17.4", "-0.5"; "-99.9" for none.
std::string tenthsText(const Tenths& value);

}  // namespace wx
