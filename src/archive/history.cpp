/*
 * Reads the archive back as figures for a time range: text becomes instants, and stored period,
 * hour and day rows become summaries that are merged into buckets, months, years or records.
 * Ranges of instants are half open, with to left out, while ranges of day keys such as 20240315
 * include both ends. history picks between the three kinds of rows by the bucket width and the
 * amount to read. A series can stand in a different column in each run, so code that reads period
 * rows asks RunPositions where to look.
 */
#include "archive/history.h"

#include <algorithm>
#include <map>
#include <set>

#include "os/local_time.h"

namespace wx {
namespace {

// The order counts: PeriodPages::next reads instant, offset and run as columns 0 to 2 and the
// value at position p as column 2 + p, so wind, in column 11, is reached as position 9.
constexpr const char* kPeriodColumns = "instant, utc_offset, run, c1, c2, c3, c4, c5, c6, c7, c8, wind";
constexpr int kFirstValueColumn = 2;  // c1 is column 3: position p is column 2 + p

// Days since 1970 of a day key.
std::int64_t dayNumber(int day) { return secondsAsUtc(dayDate(day)) / 86400; }

constexpr const char* kDayColumns =
    "day, count, sum, low, low_at, low_offset, high, high_at, high_offset, sin_sum, cos_sum";

// Buckets of one series, filled as values come.
struct Dense {
  bool direction = false;
  std::vector<Summary> buckets;
  // Rows come in time order, so a tie keeps the first.
  void add(std::size_t index, std::int64_t value, std::int64_t at, int offset) {
    Summary& b = buckets[index];
    DaySummary& t = b.total;
    if (t.count == 0) {
      b.key = static_cast<int>(index);
      // The sums are optional and must be set here, since they are added to through * below.
      if (direction) t.sineSum = t.cosineSum = 0;
      t.low = t.high = value;
      t.lowAt = t.highAt = at;
      t.lowOffset = t.highOffset = offset;
    } else if (value < t.low) {
      t.low = value;
      t.lowAt = at;
      t.lowOffset = offset;
    } else if (value > t.high) {
      t.high = value;
      t.highAt = at;
      t.highOffset = offset;
    }
    ++t.count;
    t.sum += value;
    if (direction) {
      *t.sineSum += directionSine(value);
      *t.cosineSum += directionCosine(value);
    }
  }
  // Empty buckets drop out, so a reader must go by key, not by place in the vector.
  std::vector<Summary> withData() const {
    std::vector<Summary> out;
    for (const Summary& b : buckets) {
      if (b.total.count > 0) out.push_back(b);
    }
    return out;
  }
};

}  // namespace

// sum is in tenths: 630 over 3 values gives 21.0. A direction is averaged as a vector, since the
// plain mean of 350 and 10 degrees would be 180.
std::optional<double> Summary::mean(bool direction) const {
  if (total.count == 0) return std::nullopt;
  if (direction) return vectorMean(total.sineSum.value_or(0), total.cosineSum.value_or(0));
  return static_cast<double>(total.sum) / 10 / static_cast<double>(total.count);
}

LocalDateTime dayDate(int day) { return {day / 10000, day / 100 % 100, day % 100, 0, 0, 0}; }

// Keys sort like dates, but their difference is no number of days: 20240301 - 20240229 is 72.
// dayNumber is for that.
int dayOf(const LocalDateTime& date) { return date.year * 10000 + date.month * 100 + date.day; }

std::string dayText(int day) { return isoText(dayDate(day)).substr(0, 10); }

std::string tenthsText(const Tenths& value) {
  if (!value) return "-99.9";
  const std::int64_t v = *value;
  // The sign is written apart because -5 / 10 is 0 and would lose it: -5 has magnitude 5 and gives
  // -0.5. Adding 1 before negating keeps the lowest 64-bit value from overflowing.
  const std::uint64_t magnitude = v < 0 ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
  return (v < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}

// A From bound is the first second of what the text names, a To bound the first second after it,
// so 2024-02 as both covers all of February. A text that cannot be read, a year before 1970 or a
// local time without an instant gives nothing.
std::optional<std::int64_t> rangeBound(std::string_view text, Bound bound) {
  const bool to = bound == Bound::To;
  std::optional<LocalDateTime> start;  // of a day, month or year
  LocalDateTime next;                  // the one after it
  if (hasLayout(text, "YYYY")) {
    start = readDateTime(std::string(text) + "-01-01", "YYYY-MM-DD");
    if (start) next = {start->year + 1, 1, 1, 0, 0, 0};
  } else if (hasLayout(text, "YYYY-MM")) {
    start = readDateTime(std::string(text) + "-01", "YYYY-MM-DD");
    if (start) next = start->month == 12 ? LocalDateTime{start->year + 1, 1, 1, 0, 0, 0}
                                         : LocalDateTime{start->year, start->month + 1, 1, 0, 0, 0};
  } else if (hasLayout(text, "YYYY-MM-DD")) {
    start = readDateTime(text, "YYYY-MM-DD");
    // The day is added on the UTC calendar, where each has 86400 seconds; fromLocalTime below then
    // finds the real local midnight, also after a day of 23 or 25 hours.
    if (start) next = utcDateTime(secondsAsUtc(*start) + 86400);
  } else {
    const std::optional<ZonedDateTime> t = readZonedDateTime(text);
    if (!t || t->local.year < 1970) return std::nullopt;
    std::int64_t at = 0;
    if (t->utcOffsetSeconds) {
      at = secondsAsUtc(t->local) - *t->utcOffsetSeconds;
    } else {
      const std::optional<ZonedInstant> local = fromLocalTime(t->local);
      if (!local) return std::nullopt;
      at = local->epochSeconds;
    }
    // A To time includes the second it names, and the range is half open.
    return to ? at + 1 : at;
  }
  if (!start || start->year < 1970) return std::nullopt;
  const std::optional<ZonedInstant> at = fromLocalTime(to ? next : *start);
  if (!at) return std::nullopt;
  return at->epochSeconds;
}

// Takes the series of the station's runs, each once however many runs share it. A series with no
// day row keeps firstDay and lastDay empty.
std::vector<SeriesInfo> stationSeries(Archive& archive, int station) {
  std::vector<SeriesInfo> found;
  Statement s(archive.db(),
              "SELECT se.id, se.name, se.unit, se.type, "
              "(SELECT day FROM day WHERE station = ?1 AND series = se.id ORDER BY day LIMIT 1), "
              "(SELECT day FROM day WHERE station = ?1 AND series = se.id ORDER BY day DESC LIMIT 1) FROM series se "
              "WHERE se.id IN (SELECT rs.series FROM run_series rs JOIN run r ON r.id = rs.run WHERE r.station = ?1) "
              "ORDER BY se.id");
  s.bind(1, station);
  while (s.step()) {
    SeriesInfo i{s.integer(0), s.text(1), s.text(2), s.text(3), std::nullopt, std::nullopt};
    if (!s.isNull(4)) i.firstDay = static_cast<int>(s.integer(4));
    if (!s.isNull(5)) i.lastDay = static_cast<int>(s.integer(5));
    found.push_back(std::move(i));
  }
  return found;
}

std::vector<Summary> daySummaries(Archive& archive, int station, std::int64_t series, int fromDay, int toDay) {
  std::vector<Summary> days;
  Statement s(archive.db(), std::string("SELECT ") + kDayColumns +
                                " FROM day WHERE station = ?1 AND series = ?2 AND day BETWEEN ?3 AND ?4 ORDER BY day");
  s.bind(1, station).bind(2, series).bind(3, fromDay).bind(4, toDay);
  while (s.step()) {
    Summary d;
    d.key = static_cast<int>(s.integer(0));
    d.total = readDaySummary(s, 1);
    d.total.day = d.key;
    d.days = 1;
    days.push_back(d);
  }
  return days;
}

std::vector<Summary> gather(const std::vector<Summary>& days, Span span) {
  std::vector<Summary> out;
  for (const Summary& d : days) {
    const int key = span == Span::Month ? d.key / 100 : d.key / 10000;
    // Only the last group is compared, so the days must come in ascending order, as daySummaries
    // returns them; otherwise a month could appear twice.
    if (out.empty() || out.back().key != key) {
      out.push_back({});
      out.back().key = key;
    }
    out.back().total.merge(d.total);
    out.back().total.day = 0;
    out.back().days += d.days;
  }
  return out;
}

// Result i belongs to series[i]. An id given twice is filled only at its last place, because index
// keeps one place for each id.
std::vector<Records> seriesRecords(Archive& archive, int station, const std::vector<std::int64_t>& series) {
  std::vector<Records> all(series.size());
  std::map<std::int64_t, std::size_t> index;
  for (std::size_t i = 0; i < series.size(); ++i) {
    index[series[i]] = i;
    for (std::size_t m = 0; m < all[i].months.size(); ++m) all[i].months[m].key = static_cast<int>(m);
  }
  // One pass over the station's days, every series at once.
  Statement s(archive.db(),
              std::string("SELECT series, ") + kDayColumns + " FROM day WHERE station = ?1 ORDER BY day");
  s.bind(1, station);
  while (s.step()) {
    const auto it = index.find(s.integer(0));
    if (it == index.end()) continue;
    Records& r = all[it->second];
    const int day = static_cast<int>(s.integer(1));
    DaySummary d = readDaySummary(s, 2);
    d.day = 0;
    r.allTime.total.merge(d);
    r.allTime.days += 1;
    if (r.years.empty() || r.years.back().key != day / 10000) {
      r.years.push_back({});
      r.years.back().key = day / 10000;
    }
    r.years.back().total.merge(d);
    r.years.back().days += 1;
    // Indexed by the calendar month itself, 1 to 12, and shared by all years: every March goes to
    // slot 3.
    Summary& month = r.months[static_cast<std::size_t>(day / 100 % 100)];
    month.total.merge(d);
    month.days += 1;
  }
  return all;
}

// Returns 0 when the series is not in the run, which callers take as no value. A run's layout is
// asked of the archive once and then kept in runs_.
int RunPositions::position(std::int64_t run, std::int64_t series) {
  auto it = runs_.find(run);
  if (it == runs_.end()) it = runs_.emplace(run, archive_.runSeries(run)).first;
  const auto& s = it->second;
  for (int p = 1; p <= kWindSpeedPosition; ++p) {
    if (s[static_cast<std::size_t>(p)] == series) return p;
  }
  return 0;
}

namespace {

// Buckets of width seconds from `from`, out of the periods themselves.
void bucketsOfPeriods(Archive& archive, int station, const std::vector<SeriesInfo>& series, std::int64_t from,
                      std::int64_t to, std::int64_t width, HistoryBuckets& h) {
  // Rounded up so the last, shorter bucket has a place: 100 seconds at width 30 give 4, and the
  // index of an instant before to stays below that.
  const auto count = static_cast<std::size_t>((to - from + width - 1) / width);
  std::vector<Dense> dense(series.size());
  for (std::size_t i = 0; i < series.size(); ++i) {
    dense[i].direction = series[i].direction();
    dense[i].buckets.resize(count);
  }
  // Only the columns where the series asked for stand in any of the
  // station's runs are read.
  std::vector<int> wanted;
  {
    std::string ids;
    // The ids are integers, so they can be joined into the SQL text. The list is not empty here:
    // history returns early without series.
    for (const SeriesInfo& i : series) ids += (ids.empty() ? "" : ",") + std::to_string(i.id);
    Statement p(archive.db(), "SELECT DISTINCT rs.position FROM run_series rs JOIN run r ON r.id = rs.run "
                              "WHERE r.station = ?1 AND rs.series IN (" + ids + ") ORDER BY rs.position");
    p.bind(1, station);
    while (p.step()) wanted.push_back(static_cast<int>(p.integer(0)));
  }
  std::string sql = "SELECT instant, utc_offset, run";
  std::array<int, kWindSpeedPosition + 1> columnOf{};  // position -> result column
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    // Columns 0 to 2 are instant, offset and run, so wanted {2, 5} puts c2 in column 3 and c5 in
    // column 4; a position not read stays 0.
    columnOf[static_cast<std::size_t>(wanted[i])] = 3 + static_cast<int>(i);
    sql += wanted[i] == kWindSpeedPosition ? ", wind" : ", c" + std::to_string(wanted[i]);
  }
  Statement s(archive.db(), sql + " FROM period WHERE station = ?1 AND instant >= ?2 AND instant < ?3");
  s.bind(1, station).bind(2, from).bind(3, to);
  RunPositions positions(archive);
  // Per run, the result column of each series asked for (0: not in the run).
  std::int64_t lastRun = -1;
  std::vector<int> columns(series.size());
  while (s.step()) {
    const std::int64_t run = s.integer(2);
    if (run != lastRun) {
      for (std::size_t i = 0; i < series.size(); ++i) {
        columns[i] = columnOf[static_cast<std::size_t>(positions.position(run, series[i].id))];
      }
      lastRun = run;
    }
    const std::int64_t at = s.integer(0);
    const auto index = static_cast<std::size_t>((at - from) / width);
    for (std::size_t i = 0; i < series.size(); ++i) {
      // A NULL is a missing value and must not count as 0.
      if (columns[i] == 0 || s.isNull(columns[i])) continue;
      dense[i].add(index, s.integer(columns[i]), at, static_cast<int>(s.integer(1)));
    }
  }
  for (std::size_t i = 0; i < series.size(); ++i) h.series[i] = dense[i].withData();
}

// Buckets of width seconds (whole hours) from `from` (a whole hour), out of
// the hourly figures.
void bucketsOfHours(Archive& archive, int station, const std::vector<SeriesInfo>& series, std::int64_t from,
                    std::int64_t to, std::int64_t width, HistoryBuckets& h) {
  Statement s(archive.db(),
              "SELECT hour, count, sum, low, high, sin_sum, cos_sum FROM hour "
              "WHERE station = ?1 AND series = ?2 AND hour >= ?3 AND hour < ?4 ORDER BY hour");
  for (std::size_t i = 0; i < series.size(); ++i) {
    std::vector<Summary>& out = h.series[i];
    // to is rounded up so that an hour begun before it is read whole: 7201 gives 3, so hour 2 is
    // included.
    s.bind(1, station).bind(2, series[i].id).bind(3, from / 3600).bind(4, (to + 3599) / 3600);
    while (s.step()) {
      const std::int64_t start = s.integer(0) * 3600;
      const int index = static_cast<int>((start - from) / width);
      DaySummary hour;
      hour.count = s.integer(1);
      hour.sum = s.integer(2);
      hour.low = s.integer(3);
      hour.high = s.integer(4);
      // The query brings no times for the extremes, so the start of the hour is given for both.
      hour.lowAt = hour.highAt = start;
      hour.sineSum = s.optionalInteger(5);
      hour.cosineSum = s.optionalInteger(6);
      if (out.empty() || out.back().key != index) {
        out.push_back({});
        out.back().key = index;
      }
      out.back().total.merge(hour);
    }
  }
}

// How many periods of the first series lie in the range, by its hours.
std::int64_t periodsIn(Archive& archive, int station, const SeriesInfo& series, std::int64_t from, std::int64_t to) {
  Statement s(archive.db(), "SELECT sum(count) FROM hour WHERE station = ?1 AND series = ?2 AND hour >= ?3 AND hour < ?4");
  // Whole hours are counted, the one holding to - 1 included, so the result can be higher than the
  // number of periods in the range.
  s.bind(1, station).bind(2, series.id).bind(3, hourOf(from)).bind(4, hourOf(to - 1) + 1);
  std::int64_t n = 0;
  if (s.step()) n = s.optionalInteger(0).value_or(0);
  s.reset();
  return n;
}

}  // namespace

HistoryBuckets history(Archive& archive, int station, const std::vector<SeriesInfo>& series, std::int64_t from,
                       std::int64_t to, int points) {
  HistoryBuckets h;
  h.series.resize(series.size());
  if (to <= from || points < 1 || series.empty()) return h;
  const std::int64_t range = to - from;
  // Rounded up, so that the buckets do not outnumber points: 86400 seconds over 500 points give
  // width 173 and 500 buckets.
  std::int64_t width = (range + points - 1) / points;
  if (width < 86400 && range <= kLongestHourRange) {
    // The first series stands for all in this estimate. With too many periods to read, the hours
    // are used even for a width under an hour.
    if (width < 3600 && periodsIn(archive, station, series.front(), from, to) <= kMostPeriodsRead) {
      h.resolution = Resolution::Periods;
      h.bucketSeconds = width;
      h.from = from;
      bucketsOfPeriods(archive, station, series, from, to, width, h);
      return h;
    }
    h.resolution = Resolution::Hours;
    h.from = hourOf(from) * 3600;
    // Starting at the whole hour can lengthen the range, so the width is worked out again, then
    // rounded up to whole hours: 5184 seconds become 7200.
    width = (to - h.from + points - 1) / points;
    h.bucketSeconds = std::max<std::int64_t>(1, (width + 3599) / 3600) * 3600;
    bucketsOfHours(archive, station, series, h.from, to, h.bucketSeconds, h);
    return h;
  }


  // Whole local days, a bucket being as many days as it takes to stay
  // within the points.
  h.resolution = Resolution::Days;
  const int firstDay = dayOf(localTimeOf(from));
  // to is outside the range: when it is a midnight, it must not bring in the day it begins.
  const int lastDay = dayOf(localTimeOf(to - 1));
  const std::int64_t days = dayNumber(lastDay) - dayNumber(firstDay) + 1;
  // 365 days over 100 points give 4 days a bucket and 92 buckets.
  h.bucketDays = static_cast<int>((days + points - 1) / points);
  h.firstDay = firstDay;
  const std::optional<ZonedInstant> midnight = fromLocalTime(dayDate(firstDay));
  // Where the clocks skip midnight there is no such instant, and from itself is used.
  h.from = midnight ? midnight->epochSeconds : from;
  for (std::size_t i = 0; i < series.size(); ++i) {
    std::vector<Summary>& out = h.series[i];
    for (const Summary& d : daySummaries(archive, station, series[i].id, firstDay, lastDay)) {
      const int index = static_cast<int>((dayNumber(d.key) - dayNumber(firstDay)) / h.bucketDays);
      if (out.empty() || out.back().key != index) {
        out.push_back({});
        out.back().key = index;
      }
      out.back().total.merge(d.total);
      out.back().total.day = 0;
      out.back().days += 1;
    }
  }
  return h;
}

PeriodPages::PeriodPages(Archive& archive, int station, std::vector<std::int64_t> columns, std::int64_t from,
                         std::int64_t to)
    : archive_(archive), station_(station), columns_(std::move(columns)), next_(from), to_(to) {}

// Each call runs its own query from next_, so no statement stays open between pages. count must be
// at least 1, since an empty page is taken as the end.
std::vector<PeriodRow> PeriodPages::next(std::size_t count) {
  std::vector<PeriodRow> rows;
  if (next_ >= to_) return rows;
  RunPositions positions(archive_);
  Statement s(archive_.db(), std::string("SELECT ") + kPeriodColumns +
                                 " FROM period WHERE station = ?1 AND instant >= ?2 AND instant < ?3 "
                                 "ORDER BY instant LIMIT ?4");
  s.bind(1, station_).bind(2, next_).bind(3, to_).bind(4, static_cast<std::int64_t>(count));
  while (s.step()) {
    PeriodRow row;
    row.instant = s.integer(0);
    row.utcOffset = static_cast<int>(s.integer(1));
    const std::int64_t run = s.integer(2);
    for (const std::int64_t series : columns_) {
      const int p = positions.position(run, series);
      // A series absent from the run and a NULL both give an empty value, so the values keep the
      // order and number of columns_.
      row.values.push_back(p == 0 ? Tenths() : s.optionalInteger(kFirstValueColumn + p));
    }
    rows.push_back(std::move(row));
  }
  // Instants are whole seconds, so the next page starts one after the last row; an empty page sets
  // next_ to to_, and later calls return at once.
  next_ = rows.empty() ? to_ : rows.back().instant + 1;
  return rows;
}

// Lists the series of the runs with periods in the range, channels first and wind speeds last,
// each at its first appearance by run and position.
std::vector<SeriesInfo> seriesInRange(Archive& archive, int station, std::int64_t from, std::int64_t to) {
  std::vector<std::int64_t> runs;
  {
    Statement s(archive.db(),
                "SELECT DISTINCT run FROM period WHERE station = ?1 AND instant >= ?2 AND instant < ?3 ORDER BY run");
    s.bind(1, station).bind(2, from).bind(3, to);
    while (s.step()) runs.push_back(s.integer(0));
  }
  std::map<std::int64_t, SeriesInfo> known;
  for (const SeriesInfo& i : stationSeries(archive, station)) known[i.id] = i;
  std::vector<SeriesInfo> channels;
  std::vector<SeriesInfo> winds;
  std::set<std::int64_t> seen;
  for (const std::int64_t run : runs) {
    const auto series = archive.runSeries(run);
    for (int p = 1; p <= kWindSpeedPosition; ++p) {
      const std::int64_t id = series[static_cast<std::size_t>(p)];
      if (!id || !seen.insert(id).second || !known.count(id)) continue;
      (p == kWindSpeedPosition ? winds : channels).push_back(known[id]);
    }
  }
  channels.insert(channels.end(), winds.begin(), winds.end());
  return channels;
}

}  // namespace wx
