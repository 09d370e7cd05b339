/*
 * Turns the parameters of a web request into queries of the archive and writes the results as JSON
 * text. answer() picks a route from the path, settles the station and the series, and then builds
 * the buckets, days, months, years or records; periods() hands back an object that reads rows page
 * by page. Both get the connection from archive(), which opens it at first need and keeps it until
 * a query fails. A BadRequest thrown on the way becomes a 400, any other standard exception a 503.
 * The mutex guards the run's description alone, not the connection.
 */
#include "net/history_api.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>

#include "export/archive_export.h"
#include "os/local_time.h"
#include "text/date_time_text.h"
#include "text/number_text.h"
#include "text/quoting.h"

namespace wx {
namespace {

// Bounds of one request's work: a history of at most this many points, and
// of days (all series together) at most this many, ten years of ten series.
constexpr int kDefaultPoints = 500;
constexpr int kMostPoints = 2000;
constexpr std::size_t kMostDays = 40000;
// Rows read from the archive by one call of ArchivePeriods::next(), which bounds the memory a long
// range takes.
constexpr std::size_t kPeriodsPage = 500;

// A mistake in the request, as opposed to trouble with the archive: the handlers answer it with
// 400 and keep the connection open, where other exceptions drop it.
struct BadRequest {
  std::string reason;
};

HistoryApi::Answer error(unsigned status, const std::string& message) {
  return {status, "{\"error\":" + jsonString(message) + "}"};
}

// Shifts the instant by the offset first, so that the UTC conversion yields the local clock's
// reading. Instant 0 with offset 3600 is 01:00:00 on 1970-01-01, written with that same offset.
std::string when(std::int64_t instant, int offset) { return isoText(utcDateTime(instant + offset), offset); }

// Uses the offset in force at that instant, so times on both sides of a clock change carry
// different offsets.
std::string localWhen(std::int64_t instant) {
  int offset = 0;
  localTimeOf(instant, &offset);
  return when(instant, offset);
}

// A missing value becomes null, since JSON has no other way to write a number that is not there.
std::string number(const std::optional<double>& v, int decimals) {
  if (!v) return "null";
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, *v);
  return buffer;
}

std::string tenths(std::int64_t v) { return tenthsText(v); }

// Leaves the object open: the caller adds its own members and the closing brace.
std::string seriesHead(const SeriesInfo& s) {
  return "{\"id\":" + std::to_string(s.id) + ",\"name\":" + jsonString(s.name) + ",\"unit\":" + jsonString(s.unit) +
         ",\"type\":" + jsonString(s.type);
}

// count, mean, lowest and highest, the times of both where known.
std::string figures(const Summary& s, bool direction, bool withTimes) {
  // The mean is computed from the whole span and may be missing, which gives null; lowest and
  // highest are whole numbers of tenths.
  const DaySummary& t = s.total;
  std::string out = "\"count\":" + std::to_string(t.count) + ",\"mean\":" + number(s.mean(direction), 2) +
                    ",\"min\":" + tenths(t.low);
  // Written with the offset kept beside the extreme, not one looked up again from the time zone.
  if (withTimes) out += ",\"min_time\":" + jsonString(when(t.lowAt, t.lowOffset));
  out += ",\"max\":" + tenths(t.high);
  if (withTimes) out += ",\"max_time\":" + jsonString(when(t.highAt, t.highOffset));
  return out;
}

// No value when the parameter is absent, so that each route can put in its own default; text that
// cannot be read is a BadRequest. The end of a range is exclusive: the routes below take the
// instant before it as the last one.
std::optional<std::int64_t> bound(const HistoryApi::Arguments& args, const char* name, Bound b) {
  const std::optional<std::string> text = args(name);
  if (!text) return std::nullopt;
  const std::optional<std::int64_t> at = rangeBound(*text, b);
  if (!at) {
    throw BadRequest{std::string(name) + ": \"" + *text +
                     "\" is not YYYY, YYYY-MM, YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS with Z, +HH:MM or nothing"};
  }
  return at;
}

// Shares ownership of the archive, so the rows can still be read after HistoryApi has dropped its
// own pointer. archive_ has to be declared before pages_, which is constructed from it and
// destroyed before it.
class ArchivePeriods : public HistoryApi::Periods {
 public:
  ArchivePeriods(std::shared_ptr<Archive> archive, int station, std::vector<std::int64_t> series,
                 std::vector<std::string> columns, std::int64_t from, std::int64_t to)
      : archive_(std::move(archive)), columns_(std::move(columns)), pages_(*archive_, station, std::move(series), from, to) {}
  const std::vector<std::string>& columns() const override { return columns_; }
  // An empty page from pages_ gives an empty result, which tells the caller that the end is
  // reached. An exception from the read goes to the caller, as the handlers in periods() cover
  // only the setting up.
  std::vector<ExportRow> next() override {
    std::vector<ExportRow> rows;
    for (const PeriodRow& r : pages_.next(kPeriodsPage)) rows.push_back(archiveExportRow(r));
    return rows;
  }

 private:
  std::shared_ptr<Archive> archive_;
  std::vector<std::string> columns_;
  PeriodPages pages_;
};

// Has the columns but no rows, so that a request with nothing to show yet is still answered as a
// table and not as an error.
class NoPeriods : public HistoryApi::Periods {
 public:
  explicit NoPeriods(std::vector<std::string> columns) : columns_(std::move(columns)) {}
  const std::vector<std::string>& columns() const override { return columns_; }
  std::vector<ExportRow> next() override { return {}; }

 private:
  std::vector<std::string> columns_;
};

}  // namespace

HistoryApi::HistoryApi(std::string archivePath) : path_(std::move(archivePath)) {}

HistoryApi::~HistoryApi() = default;

// Replaces the description as a whole under the lock, so a request sees either the old run or the
// new one, never a mixture.
void HistoryApi::startRun(HistoryRun run) {
  std::lock_guard<std::mutex> lock(mutex_);
  run_ = std::move(run);
}

// Returns a copy, which the caller can go on using without the lock while the next run starts.
HistoryRun HistoryApi::run() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return run_;
}

// Opens the archive at the first request that needs it. On failure it returns null with the answer
// to send in failure: 404 when there is no archive at all, 503 when it cannot be opened. After a
// 503 archive_ is still empty, so the next request tries again.
std::shared_ptr<Archive> HistoryApi::archive(Answer& failure) {
  if (path_.empty()) {
    failure = error(404, "the archive is off (--no-archive): no history");
    return nullptr;
  }
  if (!archive_) {
    try {
      archive_ = std::make_shared<Archive>(path_, Database::Access::ReadOnly);
    } catch (const std::exception& e) {
      failure = error(503, std::string("the archive cannot be read now: ") + e.what());
      return nullptr;
    }
  }
  return archive_;
}

// Common to the routes: find the station, then the series, then the range. Each route then
// completes the JSON object begun in out and returns it.
std::optional<HistoryApi::Answer> HistoryApi::answer(std::string_view path, const Arguments& args) {
  enum class Route { Series, History, Days, Months, Years, Records };
  Route route;
  if (path == "/api/series") {
    route = Route::Series;
  } else if (path == "/api/history") {
    route = Route::History;
  } else if (path == "/api/days") {
    route = Route::Days;
  } else if (path == "/api/months") {
    route = Route::Months;
  } else if (path == "/api/years") {
    route = Route::Years;
  } else if (path == "/api/records") {
    route = Route::Records;
  } else {
    // Decided before the archive is touched, so a path that belongs to others never opens it.
    return std::nullopt;
  }
  Answer failure;
  const std::shared_ptr<Archive> a = archive(failure);
  if (!a) return failure;
  try {
    // Before the first run (at the set-up questions) the archive's only
    // station is the one meant.
    std::string station = args("station").value_or(run().station);
    // With no station known or several, the name stays empty and the request ends in the 404
    // below.
    if (station.empty()) {
      const std::vector<std::string> known = a->stations();
      if (known.size() == 1) station = known.front();
    }
    const std::optional<int> id = station.empty() ? std::nullopt : a->findStation(station);
    if (!id) return error(404, "the archive has no periods of station \"" + station + "\" yet");
    const std::vector<SeriesInfo> all = stationSeries(*a, *id);

    // The series asked for (all without "series"; for records all but the
    // wind direction, whose highest and lowest mean nothing).
    std::vector<SeriesInfo> series;
    if (const std::optional<std::string> list = args("series")) {
      std::size_t pos = 0;
      // The comparison is <= so that an empty item after a trailing comma is looked up too, not
      // passed over. For "3,5" the items start at 0 and 2, and the position 4 then ends the loop.
      while (pos <= list->size()) {
        // Without a further comma find() gives npos; the minimum makes that the end of the text,
        // so the last item is cut correctly.
        const std::size_t comma = std::min(list->find(',', pos), list->size());
        const std::string item = list->substr(pos, comma - pos);
        const std::optional<std::int64_t> n = parseWholeNumber(item, 1, std::numeric_limits<std::int32_t>::max());
        const auto it = std::find_if(all.begin(), all.end(), [&](const SeriesInfo& s) { return n && s.id == *n; });
        if (it == all.end()) {
          throw BadRequest{"series: \"" + item + "\" is not a series of station " + station + " (see /api/series)"};
        }
        // Keeps the order of the request, and a series named twice is answered twice.
        series.push_back(*it);
        pos = comma + 1;
      }
    } else {
      for (const SeriesInfo& s : all) {
        if (route != Route::Records || !s.direction()) series.push_back(s);
      }
    }

    std::string out = "{\"station\":" + jsonString(station);
    // Lists all of the station's series: the "series" parameter has been checked by now but does
    // not narrow this answer.
    if (route == Route::Series) {
      out += ",\"series\":[";
      for (std::size_t i = 0; i < all.size(); ++i) {
        const SeriesInfo& s = all[i];
        out += (i ? "," : "") + seriesHead(s) + ",\"column\":" + jsonString(seriesColumns({s}).front());
        out += ",\"first_day\":" + (s.firstDay ? jsonString(dayText(*s.firstDay)) : std::string("null"));
        out += ",\"last_day\":" + (s.lastDay ? jsonString(dayText(*s.lastDay)) : std::string("null")) + "}";
      }
      return Answer{200, out + "]}\n"};
    }

    // The range: by default the last day (history), the last month with data
    // (days), or everything (months, years).
    int lastDay = 0;
    // Days are numbers such as 20260214, so the greatest is the latest; 0 means that no series has
    // a day yet.
    for (const SeriesInfo& s : all) lastDay = std::max(lastDay, s.lastDay.value_or(0));
    const std::int64_t lastInstant =
        a->db().queryInteger("SELECT max(instant) FROM period WHERE station = " + std::to_string(*id)).value_or(0);
    std::optional<std::int64_t> from = bound(args, "from", Bound::From);
    std::optional<std::int64_t> to = bound(args, "to", Bound::To);

    if (route == Route::History) {
      int points = kDefaultPoints;
      if (const std::optional<std::string> p = args("points")) {
        const std::optional<std::int64_t> n = parseWholeNumber(*p, 1, kMostPoints);
        if (!n) throw BadRequest{"points: \"" + *p + "\" is not a whole number from 1 to " + std::to_string(kMostPoints)};
        points = static_cast<int>(*n);
      }
      // The end is exclusive, so one second is added to take in the last period. The default start
      // lies 86400 seconds before the end, whether that end was given or not.
      if (!to) to = lastInstant + 1;
      if (!from) from = *to - 86400;
      if (*from >= *to) throw BadRequest{"from: not before to"};
      const HistoryBuckets h = history(*a, *id, series, *from, *to, points);
      const char* resolution = h.resolution == Resolution::Periods ? "periods"
                               : h.resolution == Resolution::Hours ? "hours"
                                                                   : "days";
      out += ",\"from\":" + jsonString(localWhen(*from)) + ",\"to\":" + jsonString(localWhen(*to));
      out += ",\"resolution\":\"" + std::string(resolution) + "\"";
      // Buckets of days are told in days, not seconds, because a local day with a clock change is
      // not 86400 seconds long.
      out += h.resolution == Resolution::Days ? ",\"bucket_days\":" + std::to_string(h.bucketDays)
                                              : ",\"bucket_seconds\":" + std::to_string(h.bucketSeconds);
      out += ",\"series\":[";
      for (std::size_t i = 0; i < series.size(); ++i) {
        out += (i ? "," : "") + seriesHead(series[i]) + ",\"points\":[";
        bool first = true;
        for (const Summary& b : h.series[i]) {
          std::string start;
          if (h.resolution == Resolution::Days) {
            // Counts calendar days as if in UTC, where each has 86400 seconds, and only then looks
            // for the local midnight of the day found. With firstDay 20260301, bucketDays 7 and
            // key 2 that is 14 days on, 2026-03-15. If the local time has no instant, the time is
            // written without an offset.
            const std::int64_t day = secondsAsUtc(dayDate(h.firstDay)) + std::int64_t{b.key} * h.bucketDays * 86400;
            const std::optional<ZonedInstant> midnight = fromLocalTime(utcDateTime(day));
            start = midnight ? when(midnight->epochSeconds, midnight->utcOffsetSeconds) : isoText(utcDateTime(day));
          } else {
            // The key is the bucket's number counted from h.from: with 3600 seconds a bucket, key
            // 5 starts 18000 seconds after it.
            start = localWhen(h.from + std::int64_t{b.key} * h.bucketSeconds);
          }
          out += std::string(first ? "" : ",") + "{\"time\":" + jsonString(start) + "," +
                 figures(b, series[i].direction(), false) + "}";
          first = false;
        }
        out += "]}";
      }
      return Answer{200, out + "]}\n"};
    }

    if (route == Route::Days || route == Route::Months || route == Route::Years) {
      // The widest limits, as numbers of the form YYYYMMDD; whichever end is not given keeps its
      // limit.
      int fromDay = 19700101;
      int toDay = 99991231;
      if (route == Route::Days && !from && !to && lastDay) {
        // Clears the last two digits to get the month: 20260214 becomes 20260200, and so the range
        // 20260201 to 20260231. The upper end is 31 whatever the month's length.
        fromDay = lastDay / 100 * 100 + 1;
        toDay = lastDay / 100 * 100 + 31;
      }
      if (from) fromDay = dayOf(localTimeOf(*from));
      // One second is taken off because the end is exclusive: a range up to midnight at the start
      // of 2 November has 1 November as its last day. Both ends then count as whole days, so a
      // range within a single day is valid.
      if (to) toDay = dayOf(localTimeOf(*to - 1));
      if (fromDay > toDay) throw BadRequest{"from: not before to"};
      std::size_t count = 0;
      const char* key = route == Route::Days ? "day" : route == Route::Months ? "month" : "year";
      out += ",\"series\":[";
      for (std::size_t i = 0; i < series.size(); ++i) {
        std::vector<Summary> spans = daySummaries(*a, *id, series[i].id, fromDay, toDay);
        if (route == Route::Months) spans = gather(spans, Span::Month);
        if (route == Route::Years) spans = gather(spans, Span::Year);
        // Counted after gathering, so a month or a year counts as one. The sum runs over the
        // series, and the loop stops at the first one that passes the limit.
        count += spans.size();
        if (count > kMostDays) {
          throw BadRequest{"more than " + std::to_string(kMostDays) +
                           " days asked for at once: ask for fewer series or a shorter range"};
        }
        // The list's name is the key with an "s": "days", "months" or "years".
        out += (i ? "," : "") + seriesHead(series[i]) + ",\"" + key + "s\":[";
        for (std::size_t k = 0; k < spans.size(); ++k) {
          const Summary& s = spans[k];
          // A month's key such as 202602 is made the day 20260201, whose text is cut to its first
          // seven characters.
          std::string label = route == Route::Days ? dayText(s.key) : route == Route::Months
                                                                          ? dayText(s.key * 100 + 1).substr(0, 7)
                                                                          : std::to_string(s.key);
          out += std::string(k ? "," : "") + "{\"" + key + "\":" + jsonString(label);
          // Tells how many days a month or year was gathered from, so that an incomplete one can
          // be recognised; for a single day it would say nothing.
          if (route != Route::Days) out += ",\"days\":" + std::to_string(s.days);
          out += "," + figures(s, series[i].direction(), true) + "}";
        }
        out += "]}";
      }
      return Answer{200, out + "]}\n"};
    }

    // Records.
    std::vector<std::int64_t> ids;
    for (const SeriesInfo& s : series) ids.push_back(s.id);
    // The result is read by the same index as series below, so ids must keep that order.
    const std::vector<Records> records = seriesRecords(*a, *id, ids);
    // Gives the members without braces, so that callers can put a year or month in front of them.
    auto extremes = [&](const Summary& s) {
      const DaySummary& t = s.total;
      return "\"max\":" + tenths(t.high) + ",\"max_time\":" + jsonString(when(t.highAt, t.highOffset)) +
             ",\"min\":" + tenths(t.low) + ",\"min_time\":" + jsonString(when(t.lowAt, t.lowOffset)) +
             ",\"days\":" + std::to_string(s.days);
    };
    out += ",\"series\":[";
    for (std::size_t i = 0; i < series.size(); ++i) {
      const Records& r = records[i];
      out += (i ? "," : "") + seriesHead(series[i]) + ",\"all_time\":";
      // With no values counted there are no extremes or times to show, hence null.
      out += r.allTime.total.count ? "{" + extremes(r.allTime) + "}" : std::string("null");
      out += ",\"years\":[";
      for (std::size_t y = 0; y < r.years.size(); ++y) {
        out += std::string(y ? "," : "") + "{\"year\":" + jsonString(std::to_string(r.years[y].key)) + "," +
               extremes(r.years[y]) + "}";
      }
      out += "],\"months\":[";
      bool first = true;
      // The index is the number of the calendar month, so the loop starts at 1. Months without
      // values are left out, which is why first and not m decides on the comma.
      for (std::size_t m = 1; m <= 12; ++m) {
        if (r.months[m].total.count == 0) continue;
        out += std::string(first ? "" : ",") + "{\"month\":" + std::to_string(m) + "," + extremes(r.months[m]) + "}";
        first = false;
      }
      out += "]}";
    }
    return Answer{200, out + "]}\n"};
  } catch (const BadRequest& b) {
    return error(400, b.reason);
  } catch (const std::exception& e) {
    // Read again from a new connection next time: the file may have been
    // moved aside and made anew.
    archive_.reset();
    return error(503, std::string("the archive cannot be read now: ") + e.what());
  }
}

// When periods is null in the result, the answer beside it is the one to send. A "since" is read
// only if sinceAllowed is set and otherwise ignored.
HistoryApi::PeriodsOrAnswer HistoryApi::periods(const Arguments& args, bool sinceAllowed) {
  PeriodsOrAnswer result;
  // Taken once, so that station, channels and columns belong to the same run even if another
  // starts meanwhile.
  const HistoryRun current = run();
  const std::shared_ptr<Archive> a = archive(result.answer);
  if (!a) return result;
  try {
    std::optional<std::int64_t> from = bound(args, "from", Bound::From);
    std::optional<std::int64_t> to = bound(args, "to", Bound::To);
    if (sinceAllowed) {
      if (const std::optional<std::string> since = args("since")) {
        // Strictly later than a second, as a reader that polls has seen it.
        const std::optional<ZonedDateTime> t = readZonedDateTime(*since);
        std::optional<std::int64_t> at;
        // Local time less its offset gives the instant: 06:00:00+01:00 is 05:00:00 UTC. A time
        // without an offset is read in the local zone instead, and one that has no instant there
        // is refused.
        if (t && t->utcOffsetSeconds) at = secondsAsUtc(t->local) - *t->utcOffsetSeconds;
        if (t && !t->utcOffsetSeconds) {
          if (const std::optional<ZonedInstant> local = fromLocalTime(t->local)) at = local->epochSeconds;
        }
        if (!at) throw BadRequest{"since: expected YYYY-MM-DDTHH:MM:SS with Z, +HH:MM or -HH:MM or nothing after it"};
        // The later of the two starts holds: since at instant 100 gives 101, but a "from" at 200
        // stays 200.
        from = std::max(from.value_or(*at + 1), *at + 1);
      }
    }
    const std::optional<int> id = current.station.empty() ? std::nullopt : a->findStation(current.station);
    std::vector<std::string> columns = current.columns;
    // Without a station in the archive there is nothing to read, and without a run in progress
    // there is no default start. A "since" alone does not count as a range here.
    if (!id || (!current.started && !args("from") && !args("to"))) {
      result.periods = std::make_unique<NoPeriods>(std::move(columns));
      return result;
    }
    // The current run's series, by name, unit and type.
    std::vector<std::int64_t> series;
    Statement find(a->db(), "SELECT id FROM series WHERE name = ?1 AND unit = ?2 AND type = ?3");
    // Gives 0 for a series the archive does not have, and that 0 keeps its place in the list so
    // that the positions after it do not shift. The one statement serves each channel in turn and
    // is reset before it is bound again.
    auto seriesOf = [&](const RunChannel& c) {
      find.bind(1, c.name).bind(2, c.unit).bind(3, c.type);
      std::int64_t s = 0;
      if (find.step()) s = find.integer(0);
      find.reset();
      return s;
    };
    for (const RunChannel& c : current.channels) series.push_back(seriesOf(c));
    // The wind speed is not among the run's channels, so it is added by hand, after them.
    series.push_back(seriesOf({"wind_speed", current.windUnit, kWindSpeedType}));
    // Without a range, the run in progress.
    const std::int64_t start = from.value_or(args("to") ? std::numeric_limits<std::int64_t>::min()
                                                        : current.started.value_or(0));
    // Without "to" the range is open at the end. A "to" without any start reaches back to the
    // archive's beginning, while with neither the range starts with the run.
    const std::int64_t end = to.value_or(std::numeric_limits<std::int64_t>::max());
    result.periods = std::make_unique<ArchivePeriods>(a, *id, std::move(series), std::move(columns), start, end);
  } catch (const BadRequest& b) {
    result.answer = error(400, b.reason);
  } catch (const std::exception& e) {
    // Drops only this object's share; an ArchivePeriods still being sent keeps the connection it
    // reads from.
    archive_.reset();
    result.answer = error(503, std::string("the archive cannot be read now: ") + e.what());
  }
  return result;
}

}  // namespace wx
