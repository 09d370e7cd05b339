/*
 * Rebuilds a station's archive from its data files, and checks the archive against those files.
 * Rebuilding sets aside the figures that only live periods have, empties the station's tables,
 * imports the files again and puts the figures back where a period's values came out the same.
 * Checking compares each good line with its stored period, then walks the periods in time order,
 * works out the figures of days and hours anew and compares them with the stored ones. The walk
 * needs the instants gathered from the files, so all files must be checked before it. What is
 * found goes out as text through a callback and is counted in the result.
 */
#include "archive/maintenance.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "archive/data_file_reader.h"
#include "archive/history.h"
#include "archive/stored_period.h"
#include "base/errors.h"

namespace wx {
namespace {

// Adding the offset before the UTC conversion gives the local clock time: instant 0 with offset
// 3600 reads 01:00:00.
std::string when(std::int64_t instant, int offset) { return isoText(utcDateTime(instant + offset), offset); }

// The figures a line's period has that only a live period has.
constexpr const char* kLiveColumns = "tendency, vapour, dew_point, period_sets, value_sets, rejected";
// The checks read these by position, channels 1 to 8 and then the wind speed, so a change of order
// must be followed in their column numbers.
constexpr const char* kLineColumns = "c1, c2, c3, c4, c5, c6, c7, c8, wind";

std::string summaryText(const DaySummary& d) {
  std::string t = "count " + std::to_string(d.count) + ", sum " + tenthsText(d.sum) + ", lowest " +
                  tenthsText(d.low) + " at " + when(d.lowAt, d.lowOffset) + ", highest " + tenthsText(d.high) +
                  " at " + when(d.highAt, d.highOffset);
  if (d.sineSum) t += ", direction sums " + std::to_string(*d.sineSum) + "/" + std::to_string(d.cosineSum.value_or(0));
  return t;
}

// The hour table has no times of lowest and highest, so none are written here.
std::string hourText(const DaySummary& d) {
  std::string t = "count " + std::to_string(d.count) + ", sum " + tenthsText(d.sum) + ", lowest " +
                  tenthsText(d.low) + ", highest " + tenthsText(d.high);
  if (d.sineSum) t += ", direction sums " + std::to_string(*d.sineSum) + "/" + std::to_string(d.cosineSum.value_or(0));
  return t;
}

// A run of lines or periods that are missing on the other side, said once.
struct Gap {
  std::size_t count = 0;
  std::size_t firstLine = 0;
  std::size_t lastLine = 0;
  std::string first;
  std::string last;
  // The first call sets both ends and later ones move the last, so a gap of one has equal ends.
  void add(std::size_t line, const std::string& time) {
    if (count++ == 0) {
      firstLine = line;
      first = time;
    }
    lastLine = line;
    last = time;
  }
};

// Call checkFile for each file, then checkPeriods once, then read result. The callback is held by
// reference and must outlive the checker.
class Checker {
 public:
  Checker(Archive& archive, int station, const std::function<void(const std::string&)>& say)
      : archive_(archive), station_(station), say_(say) {
    for (const SeriesInfo& s : stationSeries(archive, station)) series_[s.id] = s;
  }

  void checkFile(const std::string& path) {
    DataFileReader reader(path);
    ++result.files;
    // Prepared once and bound anew for each line. Column 0 is the run, 1 to 8 the channels, 9 the
    // wind speed and 10 the sea-level pressure.
    Statement row(archive_.db(), std::string("SELECT run, ") + kLineColumns +
                                     ", sea_level FROM period WHERE station = ?1 AND instant = ?2");
    Gap gap;
    DataFileReader::Line line;
    while (reader.next(line)) {
      ++result.lines;
      if (!line.good) {
        ++result.malformed;
        say_(path + ": line " + std::to_string(line.number) + ": note: not a data line (" + line.why + ")");
        continue;
      }
      const std::string time = when(line.at.epochSeconds, line.at.utcOffsetSeconds);
      // Kept for lines missing from the archive too; checkPeriods only asks whether some file has
      // an instant.
      fileInstants_.push_back(line.at.epochSeconds);
      row.bind(1, station_).bind(2, line.at.epochSeconds);
      if (!row.step()) {
        gap.add(line.number, time);
        continue;
      }
      // This line is in the archive, so the gap before it is over and is told before the line's
      // own differences.
      missing(path, gap);
      const ArchivedPeriod fromLine = archivedLine(line.data, line.at);
      const RunInfo& run = runInfo(row.integer(0));
      std::vector<std::string> unequal;
      // Goes through all the archive's channels, not just the line's: a line of six channels
      // expects channels 7 and 8 to hold nothing.
      for (std::size_t c = 0; c < kArchiveChannels; ++c) {
        const Tenths stored = row.optionalInteger(1 + static_cast<int>(c));
        const Tenths inLine = c < line.data.channels.size() ? fromLine.channels[c] : Tenths();
        if (stored != inLine) {
          const std::string name = c < run.channels.size() ? run.channels[c].name : "";
          unequal.push_back("channel " + std::to_string(c + 1) + (name.empty() ? "" : " (" + name + ")") + " is " +
                            (c < line.data.channels.size() ? tenthsText(inLine) : "not there") + " in the file, " +
                            tenthsText(stored) + " in the archive");
        }
      }
      if (row.optionalInteger(9) != fromLine.windSpeed) {
        unequal.push_back("the wind speed is " + tenthsText(fromLine.windSpeed) + " in the file, " +
                          tenthsText(row.optionalInteger(9)) + " in the archive");
      }
      // Worked out from the line's values, so it is compared only when those agree; otherwise one
      // wrong value would be told twice.
      if (unequal.empty() && row.optionalInteger(10) != seaLevelPressure(run, fromLine)) {
        unequal.push_back("the sea-level pressure is " + tenthsText(row.optionalInteger(10)) +
                          " in the archive, its numbers give " + tenthsText(seaLevelPressure(run, fromLine)));
      }
      // The statement still stands on its row and must be reset before the next line binds its
      // values.
      row.reset();
      for (const std::string& u : unequal) {
        ++result.differences;
        say_(path + ": line " + std::to_string(line.number) + " (" + time + "): " + u);
      }
    }
    // A gap that reaches the end of the file has no later line to close it.
    missing(path, gap);
  }

  // Periods that no line of the files is, and days and hours whose figures
  // are not those of their periods.
  void checkPeriods() {
    // The binary search below needs the instants in order, and the files may overlap or come in
    // any order.
    std::sort(fileInstants_.begin(), fileInstants_.end());
    Statement s(archive_.db(), std::string("SELECT instant, utc_offset, run, ") + kLineColumns +
                                   " FROM period WHERE station = ?1 ORDER BY instant");
    s.bind(1, station_);
    Gap gap;
    while (s.step()) {
      ++result.periods;
      const std::int64_t instant = s.integer(0);
      const int offset = static_cast<int>(s.integer(1));
      if (std::binary_search(fileInstants_.begin(), fileInstants_.end(), instant)) {
        noFile(gap);
      } else {
        // There is no line number on this side; noFile writes only the times.
        gap.add(0, when(instant, offset));
      }
      const int day = localDay(instant, offset);
      const std::int64_t hour = hourOf(instant);
      // Days and hours are whole once the periods have gone past them.
      if (!days_.empty() && day > days_.rbegin()->first) flushDays(day);
      // Flushing comes before this period's values are added, and it leaves out the period's own
      // hour, so memory holds few hours at a time.
      if (!hours_.empty() && hour > hours_.rbegin()->first) flushHours(hour);
      const std::int64_t run = s.integer(2);
      auto known = runSeries_.find(run);
      if (known == runSeries_.end()) known = runSeries_.emplace(run, archive_.runSeries(run)).first;
      const auto& seriesOfRun = known->second;
      const std::size_t channels = runInfo(run).channels.size();
      for (int p = 1; p <= kWindSpeedPosition; ++p) {
        const std::int64_t id = seriesOfRun[static_cast<std::size_t>(p)];
        // Skips positions without a series, and channels beyond the run's table; position 9, the
        // wind speed, is not bound by the channel count.
        if (!id || (p < kWindSpeedPosition && static_cast<std::size_t>(p) > channels)) continue;
        // Instant, offset and run come first, so channel 1 is column 3 and the wind speed,
        // position 9, column 11.
        const int column = 2 + p;
        if (s.isNull(column)) continue;
        // The count comes first because indexing the map with an unknown id would add an empty
        // entry.
        const bool direction = series_.count(id) && series_[id].direction();
        for (DaySummary* d : {&days_[day][id], &hours_[hour][id]}) {
          // The sums of a direction start at 0 instead of none, before its first value is added;
          // those of other series are left alone.
          if (direction && !d->sineSum) d->sineSum = d->cosineSum = 0;
          d->add(s.integer(column), instant, offset);
        }
      }
    }
    noFile(gap);
    // No later period comes to push out the last day and hour. This must precede the checks below,
    // which rely on the days and hours noted by the flushes.
    flushDays(std::numeric_limits<int>::max());
    flushHours(std::numeric_limits<std::int64_t>::max());
    // Figures stored for days and hours without any period.
    Statement storedDays(archive_.db(), "SELECT DISTINCT day FROM day WHERE station = ?1");
    storedDays.bind(1, station_);
    while (storedDays.step()) {
      // The flushes look up only days worked out from periods, so a stored day without any would
      // otherwise go unnoticed.
      if (!seenDays_.count(static_cast<int>(storedDays.integer(0)))) {
        difference("day " + dayText(static_cast<int>(storedDays.integer(0))) +
                   ": the archive has figures for it, but no period");
      }
    }
    Statement storedHours(archive_.db(), "SELECT DISTINCT hour FROM hour WHERE station = ?1");
    storedHours.bind(1, station_);
    while (storedHours.step()) {
      if (!seenHours_.count(storedHours.integer(0))) {
        // An hour's key times 3600 is the instant it starts at, written here in UTC.
        difference("the hour from " + when(storedHours.integer(0) * 3600, 0) +
                   ": the archive has figures for it, but no period");
      }
    }
  }

  CheckResult result;

 private:
  // Reads each run from the archive once. The reference stays good while other runs are added, as
  // a map does not move its elements.
  const RunInfo& runInfo(std::int64_t run) {
    auto it = runs_.find(run);
    if (it == runs_.end()) it = runs_.emplace(run, archive_.run(run)).first;
    return it->second;
  }

  std::string seriesName(std::int64_t id) {
    const auto it = series_.find(id);
    if (it == series_.end()) return "series " + std::to_string(id);
    return it->second.name + (it->second.unit.empty() ? "" : " [" + it->second.unit + "]");
  }

  void difference(const std::string& text) {
    ++result.differences;
    say_(text);
  }

  void missing(const std::string& path, Gap& gap) {
    if (gap.count == 0) return;
    if (gap.count == 1) {
      difference(path + ": line " + std::to_string(gap.firstLine) + " (" + gap.first + "): not in the archive");
    } else {
      difference(path + ": lines " + std::to_string(gap.firstLine) + "-" + std::to_string(gap.lastLine) + " (" +
                 gap.first + " to " + gap.last + "): " + std::to_string(gap.count) + " lines not in the archive");
    }
    // difference has counted one already, so a gap of 5 lines adds 4 here and counts as 5 in all.
    result.differences += gap.count - 1;
    // Emptied so that the same gap can gather the next hole.
    gap = {};
  }

  void noFile(Gap& gap) {
    if (gap.count == 0) return;
    if (gap.count == 1) {
      difference(gap.first + ": a period of the archive that no data file has");
    } else {
      difference(gap.first + " to " + gap.last + ": " + std::to_string(gap.count) +
                 " periods of the archive that no data file has");
    }
    result.differences += gap.count - 1;
    gap = {};
  }

  // Compares one day or hour, series by series. stored is a copy, from which each series found is
  // struck off; what is left has figures but no values behind them.
  void compare(const std::string& what, const std::map<std::int64_t, DaySummary>& computed,
               std::map<std::int64_t, DaySummary> stored, bool withTimes) {
    for (const auto& [id, mine] : computed) {
      const auto it = stored.find(id);
      if (it == stored.end()) {
        difference(what + ", " + seriesName(id) + ": no figures stored; its periods give " +
                   (withTimes ? summaryText(mine) : hourText(mine)));
        continue;
      }
      DaySummary theirs = it->second;
      // The day is no column of the stored figures' queries, so it is made equal and cannot count
      // as a difference.
      theirs.day = mine.day;
      DaySummary expected = mine;
      if (!withTimes) {
        // Times are cleared on both sides for hours, whose stored figures have none; otherwise
        // equal hours would differ.
        expected.lowAt = expected.highAt = theirs.lowAt = theirs.highAt = 0;
        expected.lowOffset = expected.highOffset = theirs.lowOffset = theirs.highOffset = 0;
      }
      if (!(theirs == expected)) {
        difference(what + ", " + seriesName(id) + ": stored " + (withTimes ? summaryText(theirs) : hourText(theirs)) +
                   "; its periods give " + (withTimes ? summaryText(mine) : hourText(mine)));
      }
      stored.erase(it);
    }
    for (const auto& [id, theirs] : stored) {
      difference(what + ", " + seriesName(id) + ": figures stored (" +
                 (withTimes ? summaryText(theirs) : hourText(theirs)) + ") without a period");
    }
  }

  // Compares and lets go of the days before the given one, oldest first.
  void flushDays(int before) {
    Statement s(archive_.db(), "SELECT series, count, sum, low, low_at, low_offset, high, high_at, high_offset, "
                               "sin_sum, cos_sum FROM day WHERE station = ?1 AND day = ?2");
    while (!days_.empty() && days_.begin()->first < before) {
      // This copies the entry, so its figures outlive the erase on the next line.
      const auto [day, computed] = *days_.begin();
      days_.erase(days_.begin());
      // Noted even when the archive has no figures for the day; compare reports that case.
      seenDays_.insert(day);
      std::map<std::int64_t, DaySummary> stored;
      s.bind(1, station_).bind(2, day);
      while (s.step()) {
        stored[s.integer(0)] = readDaySummary(s, 1);
      }
      compare("day " + dayText(day), computed, stored, true);
    }
  }

  // As flushDays, but the columns are read one by one, since the hour table lacks the times that
  // readDaySummary's query for days selects.
  void flushHours(std::int64_t before) {
    Statement s(archive_.db(),
                "SELECT series, count, sum, low, high, sin_sum, cos_sum FROM hour WHERE station = ?1 AND hour = ?2");
    while (!hours_.empty() && hours_.begin()->first < before) {
      const auto [hour, computed] = *hours_.begin();
      hours_.erase(hours_.begin());
      seenHours_.insert(hour);
      std::map<std::int64_t, DaySummary> stored;
      s.bind(1, station_).bind(2, hour);
      while (s.step()) {
        DaySummary d;
        d.count = s.integer(1);
        d.sum = s.integer(2);
        d.low = s.integer(3);
        d.high = s.integer(4);
        d.sineSum = s.optionalInteger(5);
        d.cosineSum = s.optionalInteger(6);
        stored[s.integer(0)] = d;
      }
      compare("the hour from " + when(hour * 3600, 0), computed, stored, false);
    }
  }

  Archive& archive_;
  int station_;
  const std::function<void(const std::string&)>& say_;
  std::map<std::int64_t, SeriesInfo> series_;
  // Series ids by position, 1 to 8 the channels and 9 the wind speed; 0 where the run has none.
  std::map<std::int64_t, std::array<std::int64_t, kWindSpeedPosition + 1>> runSeries_;
  std::map<std::int64_t, RunInfo> runs_;
  // Instants of the good lines of all files, sorted only when checkPeriods starts.
  std::vector<std::int64_t> fileInstants_;
  // Figures worked out from the periods and not yet compared: by day, then by series id.
  std::map<int, std::map<std::int64_t, DaySummary>> days_;
  std::map<std::int64_t, std::map<std::int64_t, DaySummary>> hours_;
  std::set<int> seenDays_;
  std::set<std::int64_t> seenHours_;
};

}  // namespace

// The steps depend on their order: live figures are copied before the periods go, the files are
// imported into emptied tables, and the figures return last. The outer transaction is committed
// only after all of them.
RebuildResult rebuildStation(Archive& archive, const RunInfo& defaults, const std::vector<std::string>& files,
                             const std::function<void(const ImportResult&)>& told) {
  RebuildResult result;
  Database& db = archive.db();
  Transaction t(db);
  const int station = archive.station(defaults.station);
  const std::string s = std::to_string(station);
  // A temporary table lasts as long as the connection, so one left from before would make the
  // CREATE fail.
  db.execute("DROP TABLE IF EXISTS temp.kept");
  // coalesce gives the first value that is not null, so a period is kept when it has at least one
  // of the live figures. Its line values go along to recognise it later.
  db.execute(std::string("CREATE TEMP TABLE kept AS SELECT instant, ") + kLineColumns + ", " + kLiveColumns +
             " FROM period WHERE station = " + s +
             " AND coalesce(tendency, vapour, dew_point, period_sets, value_sets, rejected) IS NOT NULL");
  // The data_file rows must go, or importDataFile would take unchanged files as held and skip
  // them. Live runs stay, so their files find their channel tables again. run_series is cleared
  // before run because its condition looks the runs up there.
  db.execute("DELETE FROM period WHERE station = " + s + "; DELETE FROM day WHERE station = " + s +
             "; DELETE FROM hour WHERE station = " + s + "; DELETE FROM data_file WHERE station = " + s +
             "; DELETE FROM run_series WHERE run IN (SELECT id FROM run WHERE station = " + s +
             " AND NOT live); DELETE FROM run WHERE station = " + s + " AND NOT live");
  for (const std::string& path : files) {
    const ImportResult r = importDataFile(archive, path, defaults);
    ++result.files;
    result.periods += r.added;
    told(r);
  }
  // Figures return only to a period with the same instant and the same nine values. IS also
  // matches null with null, where = would not, so a channel without a value does not keep a period
  // from matching.
  db.execute(
      "UPDATE period SET tendency = k.tendency, vapour = k.vapour, dew_point = k.dew_point, "
      "period_sets = k.period_sets, value_sets = k.value_sets, rejected = k.rejected FROM temp.kept k "
      "WHERE period.station = " +
      s +
      " AND period.instant = k.instant AND period.c1 IS k.c1 AND period.c2 IS k.c2 AND period.c3 IS k.c3 "
      "AND period.c4 IS k.c4 AND period.c5 IS k.c5 AND period.c6 IS k.c6 AND period.c7 IS k.c7 "
      "AND period.c8 IS k.c8 AND period.wind IS k.wind");
  // Read before the next statement, as it counts the rows changed by the update.
  result.liveFiguresKept = static_cast<std::size_t>(db.changes());
  db.execute("DROP TABLE temp.kept");
  t.commit();
  return result;
}

CheckResult checkStation(Archive& archive, int station, const std::vector<std::string>& files,
                         const std::function<void(const std::string&)>& say) {
  Checker c(archive, station, say);
  for (const std::string& path : files) c.checkFile(path);
  c.checkPeriods();
  return c.result;
}

}  // namespace wx
