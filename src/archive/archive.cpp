/*
 * Stores a station's periods in an SQLite file and keeps daily and hourly figures in step with
 * them. Opening creates the tables or checks whose file it is, then prepares the statements that
 * store and flushDays bind again for each row. A run is added first, which links its channels to
 * series; store looks that layout up through columns, inserts the periods and gathers their values
 * in memory before it updates the day and hour tables. Figures grow just by rows that were really
 * inserted, so the caller's transaction has to cover both.
 */
#include "archive/archive.h"

#include <cmath>
#include <numbers>

#include "text/date_time_text.h"

namespace wx {
namespace {

// "wx42" in the file's header, so another program's database is not taken
// for an archive.
constexpr std::int64_t kApplicationId = 0x77783432;

// Numbers as integers of tenths and keys that lead with the station keep a
// period's row small: some 40 bytes of numbers and a few of header. The days
// and hours are keyed by time before series, so that storing a period
// changes one page of each rather than one per series.
constexpr const char* kSchema = R"(
CREATE TABLE station(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE series(id INTEGER PRIMARY KEY, name TEXT NOT NULL, unit TEXT NOT NULL, type TEXT NOT NULL,
                    UNIQUE(name, unit, type));
CREATE TABLE run(id INTEGER PRIMARY KEY AUTOINCREMENT, station INTEGER NOT NULL, live INTEGER NOT NULL,
                 data_file TEXT NOT NULL, configuration TEXT NOT NULL, channel_count INTEGER NOT NULL,
                 wind_unit TEXT NOT NULL, height REAL, temperature_channel INTEGER NOT NULL,
                 pressure_channel INTEGER NOT NULL, started INTEGER);
CREATE INDEX run_by_file ON run(station, data_file);
CREATE TABLE run_series(run INTEGER NOT NULL, position INTEGER NOT NULL, series INTEGER NOT NULL,
                        PRIMARY KEY(run, position)) WITHOUT ROWID;
CREATE TABLE period(station INTEGER NOT NULL, instant INTEGER NOT NULL, utc_offset INTEGER NOT NULL,
                    run INTEGER NOT NULL,
                    c1 INTEGER, c2 INTEGER, c3 INTEGER, c4 INTEGER, c5 INTEGER, c6 INTEGER, c7 INTEGER,
                    c8 INTEGER, wind INTEGER, sea_level INTEGER,
                    tendency INTEGER, vapour INTEGER, dew_point INTEGER, period_sets INTEGER,
                    value_sets INTEGER, rejected INTEGER,
                    PRIMARY KEY(station, instant)) WITHOUT ROWID;
CREATE TABLE day(station INTEGER NOT NULL, series INTEGER NOT NULL, day INTEGER NOT NULL,
                 count INTEGER NOT NULL, sum INTEGER NOT NULL,
                 low INTEGER NOT NULL, low_at INTEGER NOT NULL, low_offset INTEGER NOT NULL,
                 high INTEGER NOT NULL, high_at INTEGER NOT NULL, high_offset INTEGER NOT NULL,
                 sin_sum INTEGER, cos_sum INTEGER,
                 PRIMARY KEY(station, day, series)) WITHOUT ROWID;
CREATE TABLE hour(station INTEGER NOT NULL, series INTEGER NOT NULL, hour INTEGER NOT NULL,
                  count INTEGER NOT NULL, sum INTEGER NOT NULL, low INTEGER NOT NULL, high INTEGER NOT NULL,
                  sin_sum INTEGER, cos_sum INTEGER,
                  PRIMARY KEY(station, hour, series)) WITHOUT ROWID;
CREATE TABLE data_file(station INTEGER NOT NULL, path TEXT NOT NULL, size INTEGER NOT NULL,
                       modified INTEGER NOT NULL, PRIMARY KEY(station, path)) WITHOUT ROWID;
)";

constexpr double kMillionths = 1e6;

}  // namespace

// Rounds down for negative instants too: -1 becomes (-1 - 3599) / 3600 = -1, where plain division
// would give 0 and mix the last hour before 1970 into the first one after it.
std::int64_t hourOf(std::int64_t instant) { return (instant >= 0 ? instant : instant - 3599) / 3600; }

// The offset is added before the date is split up, so the day is the one on the station's clock:
// instant 0 with an offset of 3600 is 01:00 on 19700101. The numbers sort by time but are not
// consecutive; 20261031 is followed by 20261101.
int localDay(std::int64_t instant, int utcOffset) {
  const LocalDateTime t = utcDateTime(instant + utcOffset);
  return t.year * 10000 + t.month * 100 + t.day;
}

// Divides the measured pressure by the barometric factor for the height. For 1000.0 at 100 m and
// 15.0 degrees the column is 15 + 0.3 + 273 = 288.3 K, the factor about 0.9882, and the result
// 1011.9, returned as 10119.
Tenths seaLevelPressure(const RunInfo& run, const ArchivedPeriod& period) {
  if (!run.height || run.pressureChannel < 1 || run.pressureChannel > kArchiveChannels) return std::nullopt;
  const Tenths& pressure = period.channels[static_cast<std::size_t>(run.pressureChannel - 1)];
  if (!pressure) return std::nullopt;
  // The reduction of the value table, with the mean temperature of the air
  // column; a missing temperature counts as the table counts it, -99.9.
  float temperature = 0;
  // Without a temperature channel the reduction uses 0 degrees; that differs from a channel whose
  // value is missing in this period.
  if (run.temperatureChannel >= 1 && run.temperatureChannel <= kArchiveChannels) {
    const Tenths& t = period.channels[static_cast<std::size_t>(run.temperatureChannel - 1)];
    temperature = t ? static_cast<float>(*t) / 10 : -99.9f;
  }
  const auto h = static_cast<float>(*run.height);
  const float column = temperature + 0.003f * h + 273;
  const float p0 = (static_cast<float>(*pressure) / 10) / std::exp(-9.81f * h / (287 * column));
  // A column of 0 K makes the division infinite or undefined. The bound also keeps the value times
  // 10 within what llround can return as a 64-bit integer.
  if (!std::isfinite(p0) || std::fabs(p0) > 1e12f) return std::nullopt;
  return std::llround(static_cast<double>(p0) * 10);
}

// 900 tenths are 90 degrees and give 1000000 here and 0 from directionCosine.
std::int64_t directionSine(std::int64_t tenths) {
  return std::llround(std::sin(static_cast<double>(tenths) / 10 * std::numbers::pi / 180) * kMillionths);
}

std::int64_t directionCosine(std::int64_t tenths) {
  return std::llround(std::cos(static_cast<double>(tenths) / 10 * std::numbers::pi / 180) * kMillionths);
}

// Averages on the circle. For 350 and 10 degrees the sines -173648 and 173648 cancel and the
// cosines add up to 1969616, so the mean is 0 degrees, where an arithmetic mean would say 180.
std::optional<double> vectorMean(std::int64_t sineSum, std::int64_t cosineSum) {
  if (sineSum == 0 && cosineSum == 0) return std::nullopt;
  double degrees = std::atan2(static_cast<double>(sineSum), static_cast<double>(cosineSum)) * 180 / std::numbers::pi;
  if (degrees < 0) degrees += 360;
  // A tiny negative angle plus 360 can round to exactly 360 in a double, which has to come out as
  // 0.
  if (degrees >= 360) degrees -= 360;
  return degrees;
}

// Wraps the value in a summary of count 1 and leaves the rules for ties and empty summaries to
// merge. Sine and cosine are worked out just when sineSum is already set, so whoever feeds a
// direction must set both sums to 0 before the first value.
void DaySummary::add(std::int64_t value, std::int64_t at, int offset) {
  DaySummary one;
  one.day = day;
  one.count = 1;
  one.sum = value;
  one.low = one.high = value;
  one.lowAt = one.highAt = at;
  one.lowOffset = one.highOffset = offset;
  if (sineSum) {
    one.sineSum = directionSine(value);
    one.cosineSum = directionCosine(value);
  }
  merge(one);
}

void DaySummary::merge(const DaySummary& other) {
  // An empty summary's low and high are 0 without having been measured, so they must not take part
  // in the comparison.
  if (other.count == 0) return;
  // For the same reason an empty target takes over the other summary whole: a first value of 52
  // compared with the initial low of 0 would leave the low at 0. The target's own day, unless 0,
  // and its mark as a direction survive the copy.
  if (count == 0) {
    const int keepDay = day;
    const bool direction = sineSum.has_value();
    *this = other;
    if (keepDay) day = keepDay;
    if (direction && !sineSum) sineSum = cosineSum = 0;
    return;
  }
  // Value, time and offset move together, so that the local time of the extreme can still be
  // worked out when the offset changes during the day.
  if (other.low < low || (other.low == low && other.lowAt < lowAt)) {
    low = other.low;
    lowAt = other.lowAt;
    lowOffset = other.lowOffset;
  }
  if (other.high > high || (other.high == high && other.highAt < highAt)) {
    high = other.high;
    highAt = other.highAt;
    highOffset = other.highOffset;
  }
  count += other.count;
  sum += other.sum;
  if (sineSum || other.sineSum) {
    sineSum = sineSum.value_or(0) + other.sineSum.value_or(0);
    cosineSum = cosineSum.value_or(0) + other.cosineSum.value_or(0);
  }
}

Archive::Archive(const std::string& path, Database::Access access, bool verify) : db_(path, access) {
  const bool writable = access == Database::Access::ReadWrite;
  // A writer that finds the file locked waits a little; the recording does
  // not wait for it, the archive's own thread does.
  db_.execute("PRAGMA busy_timeout = 2000");
  // Periods go in by time, so the pages in use are few; a small page cache
  // keeps a recorder of years at the memory it has after its first hours.
  db_.execute("PRAGMA cache_size = -512");
  const std::int64_t application = db_.queryInteger("PRAGMA application_id").value_or(0);
  const std::int64_t version = db_.queryInteger("PRAGMA user_version").value_or(0);
  const std::int64_t tables = db_.queryInteger("SELECT count(*) FROM sqlite_schema").value_or(0);
  if (application == 0 && tables == 0) {
    if (!writable) throw ArchiveError(path + ": an empty archive", false);
    create();
  } else if (application != kApplicationId) {
    throw ArchiveError(path + ": another program's database, not an archive of wx42", true);
  } else if (version > kSchemaVersion) {
    throw ArchiveError(path + ": an archive of a newer wx42 (schema " + std::to_string(version) + ")", true);
  }
  // Comes after the identity checks, so a foreign file is refused without being read through.
  // quick_check answers with the single row "ok" or with a row for each problem, of which the
  // first is reported.
  if (verify) {
    Statement check(db_, "PRAGMA quick_check");
    if (check.step() && check.text(0) != "ok") {
      const std::string first = check.text(0);
      check.reset();
      throw ArchiveError(path + ": damaged: " + first, true);
    }
  }
  if (writable) {
    // WAL: readers (the web server, reports) never wait for the writer. A
    // commit reaches the disk at the next checkpoint: what a power cut takes
    // back, the next start imports again from the data files.
    db_.execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
    // The parameters follow the column order of kSchema, as no columns are named; a change there
    // must be made here and in store's bind numbers too. OR IGNORE leaves a period already held as
    // it is. A read-only archive has none of these four statements prepared, so store needs a
    // writable one.
    insertPeriod_ = Statement(db_,
                              "INSERT OR IGNORE INTO period VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                              "?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)");
    // The columns stand in the order readDaySummary reads them.
    readDay_ = Statement(db_,
                         "SELECT count, sum, low, low_at, low_offset, high, high_at, high_offset, sin_sum, cos_sum "
                         "FROM day WHERE station = ?1 AND series = ?2 AND day = ?3");
    // Replaces the whole row, so flushDays has to read and merge the old figures first.
    writeDay_ = Statement(db_, "INSERT OR REPLACE INTO day VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    // Hours keep no times of their extremes, so SQL can merge them without reading the row first.
    // Where a series has no sine and cosine sums, NULL plus NULL stays NULL.
    addHour_ = Statement(db_,
                         "INSERT INTO hour VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
                         "ON CONFLICT DO UPDATE SET count = count + excluded.count, sum = sum + excluded.sum, "
                         "low = min(low, excluded.low), high = max(high, excluded.high), "
                         "sin_sum = sin_sum + excluded.sin_sum, cos_sum = cos_sum + excluded.cos_sum");
  }
}

// The tables, application id and schema version become visible in one commit. If the program stops
// before it, the file still counts as empty and the next writable opening creates everything
// again.
void Archive::create() {
  Transaction t(db_);
  db_.execute(kSchema);
  db_.execute("PRAGMA application_id = " + std::to_string(kApplicationId));
  db_.execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
  t.commit();
}

std::optional<int> Archive::findStation(const std::string& name) {
  Statement s(db_, "SELECT id FROM station WHERE name = ?1");
  s.bind(1, name);
  if (!s.step()) return std::nullopt;
  const auto id = static_cast<int>(s.integer(0));
  s.reset();
  return id;
}

int Archive::station(const std::string& name) {
  if (const std::optional<int> id = findStation(name)) return *id;
  Statement s(db_, "INSERT INTO station(name) VALUES (?1)");
  s.bind(1, name).run();
  return static_cast<int>(db_.lastInsertId());
}

std::vector<std::string> Archive::stations() {
  std::vector<std::string> names;
  Statement s(db_, "SELECT name FROM station ORDER BY id");
  while (s.step()) names.push_back(s.text(0));
  return names;
}

// Writes the run, then one link per channel and one for the wind speed. These are separate inserts
// with no transaction opened here, so a caller that needs them to appear together must open one.
std::int64_t Archive::addRun(const RunInfo& run) {
  const int stationId = station(run.station);
  Statement insert(db_,
                   "INSERT INTO run(station, live, data_file, configuration, channel_count, wind_unit, height, "
                   "temperature_channel, pressure_channel, started) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  insert.bind(1, stationId).bind(2, run.live ? 1 : 0).bind(3, run.dataFile).bind(4, run.configuration);
  insert.bind(5, static_cast<int>(run.channels.size())).bind(6, run.windUnit);
  if (run.height) {
    insert.bind(7, *run.height);
  } else {
    insert.bindNull(7);
  }
  insert.bind(8, run.temperatureChannel).bind(9, run.pressureChannel).bind(10, run.started);
  insert.run();
  // Read before any series is made, since each insert into series changes lastInsertId.
  const std::int64_t id = db_.lastInsertId();

  Statement find(db_, "SELECT id FROM series WHERE name = ?1 AND unit = ?2 AND type = ?3");
  Statement make(db_, "INSERT INTO series(name, unit, type) VALUES (?1, ?2, ?3)");
  Statement link(db_, "INSERT INTO run_series VALUES (?1, ?2, ?3)");
  auto seriesOf = [&](const RunChannel& c) {
    find.bind(1, c.name).bind(2, c.unit).bind(3, c.type);
    if (find.step()) {
      const std::int64_t found = find.integer(0);
      // The id is fetched first because reset ends the row; a statement still on a row would
      // refuse the bind for the next channel.
      find.reset();
      return found;
    }
    make.bind(1, c.name).bind(2, c.unit).bind(3, c.type).run();
    return db_.lastInsertId();
  };
  for (std::size_t i = 0; i < run.channels.size() && i < kArchiveChannels; ++i) {
    link.bind(1, id).bind(2, static_cast<int>(i + 1)).bind(3, seriesOf(run.channels[i])).run();
  }
  // The wind speed has its fixed position however few channels there are: a run with two channels
  // has links at 1, 2 and 9.
  link.bind(1, id).bind(2, kWindSpeedPosition).bind(3, seriesOf({"wind_speed", run.windUnit, kWindSpeedType})).run();
  return id;
}

RunInfo Archive::run(std::int64_t id) {
  Statement s(db_,
              "SELECT s.name, r.live, r.data_file, r.configuration, r.channel_count, r.wind_unit, r.height, "
              "r.temperature_channel, r.pressure_channel, r.started FROM run r JOIN station s ON s.id = r.station "
              "WHERE r.id = ?1");
  s.bind(1, id);
  if (!s.step()) throw ArchiveError(path() + ": no run " + std::to_string(id), false);
  RunInfo r;
  r.station = s.text(0);
  r.live = s.integer(1) != 0;
  r.dataFile = s.text(2);
  r.configuration = s.text(3);
  const auto count = static_cast<int>(s.integer(4));
  r.windUnit = s.text(5);
  // NULL stays "no height", which turns the sea-level reduction off, while 0 metres is a height
  // like any other.
  if (!s.isNull(6)) r.height = s.real(6);
  r.temperatureChannel = static_cast<int>(s.integer(7));
  r.pressureChannel = static_cast<int>(s.integer(8));
  r.started = s.optionalInteger(9);
  s.reset();
  // Sized from the stored count, so a position without a link stays in the list as an empty
  // channel and the later ones keep their numbers. With up to eight channels the query's limit
  // keeps the wind speed at position 9 out.
  r.channels.resize(static_cast<std::size_t>(count));
  Statement c(db_,
              "SELECT rs.position, se.name, se.unit, se.type FROM run_series rs JOIN series se ON se.id = rs.series "
              "WHERE rs.run = ?1 AND rs.position <= ?2");
  c.bind(1, id).bind(2, count);
  while (c.step()) {
    const auto position = static_cast<std::size_t>(c.integer(0));
    if (position >= 1 && position <= r.channels.size()) r.channels[position - 1] = {c.text(1), c.text(2), c.text(3)};
  }
  return r;
}

std::optional<std::int64_t> Archive::runOfDataFile(int stationId, const std::string& dataFile) {
  // max gives one row even when no run matches, and then it is NULL, hence the optional read.
  // AUTOINCREMENT makes ids grow, so the largest is the newest run.
  Statement s(db_, "SELECT max(id) FROM run WHERE station = ?1 AND data_file = ?2");
  s.bind(1, stationId).bind(2, dataFile);
  std::optional<std::int64_t> id;
  if (s.step()) id = s.optionalInteger(0);
  s.reset();
  return id;
}

// Indexed by position, so element 0 stays unused. A 0 elsewhere means no series, as the ids SQLite
// assigns here start at 1; store skips such positions.
std::array<std::int64_t, kWindSpeedPosition + 1> Archive::runSeries(std::int64_t run) {
  std::array<std::int64_t, kWindSpeedPosition + 1> series{};
  Statement s(db_, "SELECT position, series FROM run_series WHERE run = ?1");
  s.bind(1, run);
  while (s.step()) {
    const std::int64_t position = s.integer(0);
    if (position >= 1 && position <= kWindSpeedPosition) series[static_cast<std::size_t>(position)] = s.integer(1);
  }
  return series;
}

// Reads a run's layout once and keeps it as long as the archive is open, since store needs it on
// each call. The reference stays valid when further runs are added, because a std::map does not
// move its elements.
const Archive::RunColumns& Archive::columns(std::int64_t run) {
  auto it = runs_.find(run);
  if (it != runs_.end()) return it->second;
  RunColumns c;
  c.info = this->run(run);
  c.station = station(c.info.station);
  c.series = runSeries(run);
  return runs_.emplace(run, std::move(c)).first->second;
}

// Values are summed up in the two maps first, so each day and hour row is written once per call:
// 60 periods within one hour cost one hour row per series, not 60. The figures follow after all
// the periods, so a failure in between must roll the periods back as well.
StoreCount Archive::store(std::int64_t run, std::span<const ArchivedPeriod> periods) {
  const RunColumns& c = columns(run);
  const std::size_t channelCount = c.info.channels.size();
  // The direction's series keeps the sums of a vector mean.
  std::array<bool, kWindSpeedPosition + 1> direction{};
  for (std::size_t i = 0; i < channelCount && i < kArchiveChannels; ++i) {
    direction[i + 1] = c.info.channels[i].type == kDirectionType;
  }
  std::map<std::pair<std::int64_t, int>, DaySummary> days;
  std::map<std::pair<std::int64_t, std::int64_t>, DaySummary> hours;
  StoreCount count;
  for (const ArchivedPeriod& p : periods) {
    Statement& s = insertPeriod_;
    s.bind(1, c.station).bind(2, p.instant).bind(3, p.utcOffset).bind(4, run);
    for (std::size_t i = 0; i < kArchiveChannels; ++i) {
      // Each column is bound for each row, since SQLite keeps old bindings after a reset and a
      // skipped one would repeat the previous period's value. Channels beyond the run's count go
      // in as NULL.
      s.bind(static_cast<int>(5 + i), i < channelCount ? p.channels[i] : Tenths());
    }
    s.bind(13, p.windSpeed).bind(14, seaLevelPressure(c.info, p)).bind(15, p.tendency).bind(16, p.vapourPressure);
    s.bind(17, p.dewPoint).bind(18, p.periodSets).bind(19, p.valueSets).bind(20, p.rejected);
    s.run();
    // No change means OR IGNORE met a period already held. Its values are in the figures already,
    // so leaving them out here lets the same file be imported twice without counting anything
    // double.
    if (db_.changes() == 0) {
      ++count.held;
      continue;
    }
    ++count.added;
    // Days follow the station's clock, hours UTC: a period at 23:30 UTC with an offset of 3600
    // belongs to the next local day but to hour 23 of the old one.
    const int day = localDay(p.instant, p.utcOffset);
    for (int position = 1; position <= kWindSpeedPosition; ++position) {
      const std::int64_t series = c.series[static_cast<std::size_t>(position)];
      const Tenths& value =
          position == kWindSpeedPosition ? p.windSpeed : p.channels[static_cast<std::size_t>(position - 1)];
      // A missing value leaves the series out of this period, so a summary's count is the number
      // of values present, not of periods.
      if (!series || !value || (position != kWindSpeedPosition && static_cast<std::size_t>(position) > channelCount)) {
        continue;
      }
      const bool isDirection = direction[static_cast<std::size_t>(position)];
      for (DaySummary* d : {&days[{series, day}], &hours[{series, hourOf(p.instant)}]}) {
        // Has to come before add, which extends the direction sums just where they exist.
        if (isDirection && !d->sineSum) d->sineSum = d->cosineSum = 0;
        d->add(*value, p.instant, p.utcOffset);
      }
      days[{series, day}].day = day;
    }
  }
  flushDays(c.station, days);
  // The summaries here carry times of their extremes too, but the hour table has no columns for
  // them and they are dropped.
  for (const auto& [key, h] : hours) {
    addHour_.bind(1, c.station).bind(2, key.first).bind(3, key.second).bind(4, h.count).bind(5, h.sum);
    addHour_.bind(6, h.low).bind(7, h.high).bind(8, h.sineSum).bind(9, h.cosineSum).run();
  }
  return count;
}

DaySummary readDaySummary(const Statement& s, int first) {
  DaySummary d;
  d.count = s.integer(first);
  d.sum = s.integer(first + 1);
  d.low = s.integer(first + 2);
  d.lowAt = s.integer(first + 3);
  d.lowOffset = static_cast<int>(s.integer(first + 4));
  d.high = s.integer(first + 5);
  d.highAt = s.integer(first + 6);
  d.highOffset = static_cast<int>(s.integer(first + 7));
  d.sineSum = s.optionalInteger(first + 8);
  d.cosineSum = s.optionalInteger(first + 9);
  return d;
}

// Merges in memory rather than in SQL, because a new low or high must bring its time and offset
// along. A stored day of 10 values with low 52 and an added 2 values with low 48 become 12 values
// with low 48 at the new time.
void Archive::flushDays(int stationId, std::map<std::pair<std::int64_t, int>, DaySummary>& days) {
  for (auto& [key, added] : days) {
    const auto& [series, day] = key;
    DaySummary total;
    readDay_.bind(1, stationId).bind(2, series).bind(3, day);
    if (readDay_.step()) {
      total = readDaySummary(readDay_, 0);
      readDay_.reset();
    }
    // readDaySummary does not fill the day in, and merge keeps a day that is already set when the
    // total is still empty.
    total.day = day;
    total.merge(added);
    Statement& w = writeDay_;
    w.bind(1, stationId).bind(2, series).bind(3, day).bind(4, total.count).bind(5, total.sum);
    w.bind(6, total.low).bind(7, total.lowAt).bind(8, total.lowOffset);
    w.bind(9, total.high).bind(10, total.highAt).bind(11, total.highOffset);
    w.bind(12, total.sineSum).bind(13, total.cosineSum);
    w.run();
  }
  // Emptied so that the same values cannot be added again by a second flush.
  days.clear();
}

// A data file that has grown by a line differs in size and no longer matches, so it counts as not
// held. Importing it again is harmless to the figures, as store passes over the periods it has.
bool Archive::holdsFile(int stationId, const std::string& path, std::int64_t size, std::int64_t modified) {
  Statement s(db_, "SELECT 1 FROM data_file WHERE station = ?1 AND path = ?2 AND size = ?3 AND modified = ?4");
  s.bind(1, stationId).bind(2, path).bind(3, size).bind(4, modified);
  const bool held = s.step();
  s.reset();
  return held;
}

// Keeps one row per station and path, the latest size and time replacing the earlier ones. The
// periods should be stored before the note is made, as holdsFile goes by this row alone.
void Archive::noteFile(int stationId, const std::string& path, std::int64_t size, std::int64_t modified) {
  Statement s(db_, "INSERT OR REPLACE INTO data_file VALUES (?1, ?2, ?3, ?4)");
  s.bind(1, stationId).bind(2, path).bind(3, size).bind(4, modified).run();
}

}  // namespace wx
