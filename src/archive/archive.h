// The station's history across runs, in one SQLite file: every period as the
// numbers its data line holds, each run with its channel table, the daily
// summaries of every series, and which data files are held whole. The data
// files stay the truth; everything here can be made again from them.
//
//   station(id, name)                       several stations may share a file
//   series(id, name, unit, type)            a channel is the same series in every run
//                                           where its name, unit and type are the same;
//                                           the wind speed is the series of type "speed"
//   run(id, station, live, data_file, ...)  a run of wx42, or a data file imported
//   run_series(run, position, series)       positions 1-8 the channels, 9 the wind speed
//   period(station, instant, ...)           one row per data line, keyed by the instant
//   day(station, series, day, ...)          count, sum, lowest and highest with their times
//   hour(station, series, hour, ...)        count, sum, lowest and highest of each hour (UTC)
//   data_file(station, path, size, ...)     files imported whole, as they were then
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/sqlite.h"

namespace wx {

// A number as the data line writes it, in tenths of its unit; none for the
// line's -99.9 and for what is not a number.
using Tenths = std::optional<std::int64_t>;

inline constexpr int kArchiveChannels = 8;
inline constexpr int kWindSpeedPosition = 9;       // in run_series, after the channels
inline constexpr const char* kWindSpeedType = "speed";  // the wind speed's series type
inline constexpr const char* kDirectionType = "w";

struct RunChannel {
  std::string name;  // UTF-8, blanks taken off
  std::string unit;
  std::string type;  // the configuration's letter; empty where unknown
  bool operator==(const RunChannel&) const = default;
};

// What the archive keeps of a run: enough to tell its channels' series and to
// work out what its lines alone cannot say.
struct RunInfo {
  std::string station;
  bool live = false;          // recorded by wx42 period by period; else imported
  std::string dataFile;       // absolute path of its data file
  std::string configuration;  // the configuration's file name, as answered
  std::vector<RunChannel> channels;  // channel 1 first
  std::string windUnit;       // "U/min" or "m/s"; empty where unknown
  std::optional<double> height;      // metres, for the sea-level pressure
  int temperatureChannel = 0;        // 1-8: the temperature the reduction uses; 0 none
  int pressureChannel = 0;           // 1-8: the last pressure channel; 0 none
  std::optional<std::int64_t> started;  // instant of its start
};

// One period as stored. Every number is the data line's; the figures a line
// cannot give are there only for periods stored live.
struct ArchivedPeriod {
  std::int64_t instant = 0;  // seconds since 1970, UTC
  int utcOffset = 0;         // seconds; the local time is instant + utcOffset
  std::array<Tenths, kArchiveChannels> channels{};  // channel c at c - 1
  Tenths windSpeed;
  // Live only.
  Tenths tendency;
  Tenths vapourPressure;
  Tenths dewPoint;
  std::optional<std::int64_t> periodSets;  // value sets a period had at its end
  std::optional<std::int64_t> valueSets;   // read in the period, rejected included
  std::optional<std::int64_t> rejected;
};

// A local day as a number, 20261103; its month is day / 100, its year day / 10000.
int localDay(std::int64_t instant, int utcOffset);
// The hour of an instant as hours since 1970, UTC: the key of the hourly
// figures, which let the history of a year be read without its periods.
std::int64_t hourOf(std::int64_t instant);

// The sea-level pressure as the archive has it: the run's pressure channel
// reduced with its temperature channel and height, from the numbers of the
// line, in tenths; none without height, pressure channel or pressure.
Tenths seaLevelPressure(const RunInfo& run, const ArchivedPeriod& period);

// The wind direction's share of a vector mean: sine and cosine of the degrees,
// in millionths, so that sums come out the same in any order.
std::int64_t directionSine(std::int64_t tenthsOfDegrees);
std::int64_t directionCosine(std::int64_t tenthsOfDegrees);
// The direction of summed sines and cosines, in degrees 0 to below 360; none
// for sums of 0.
std::optional<double> vectorMean(std::int64_t sineSum, std::int64_t cosineSum);

// A day's figures of one series.
struct DaySummary {
  int day = 0;
  std::int64_t count = 0;
  std::int64_t sum = 0;  // tenths
  std::int64_t low = 0;
  std::int64_t lowAt = 0;
  int lowOffset = 0;
  std::int64_t high = 0;
  std::int64_t highAt = 0;
  int highOffset = 0;
  std::optional<std::int64_t> sineSum;  // the direction's only
  std::optional<std::int64_t> cosineSum;

  // Adds one value or another summary: the lowest and highest keep the
  // earliest time of a tie, so the result does not depend on the order.
  void add(std::int64_t value, std::int64_t at, int offset);
  void merge(const DaySummary& other);
  bool operator==(const DaySummary&) const = default;
};

// A day's figures from a row of the day table: count, sum, low, low_at,
// low_offset, high, high_at, high_offset, sin_sum, cos_sum from column first on.
DaySummary readDaySummary(const Statement& s, int first);

// What storing some periods did.
struct StoreCount {
  std::size_t added = 0;
  std::size_t held = 0;  // the archive held a period of that instant already
};

class Archive {
 public:
  static constexpr int kSchemaVersion = 1;

  // Opens the archive at path; ReadWrite makes it (with its tables) when
  // missing. verify: the whole file is checked as well, which takes a while
  // for a large archive. Throws ArchiveError, damaged() for a file that is no
  // archive of ours: not a database, one that fails the check, another
  // program's database, or one of a newer schema.
  Archive(const std::string& path, Database::Access access, bool verify = false);

  Database& db() { return db_; }
  const std::string& path() const { return db_.path(); }

  // The station's id; ReadWrite archives make it when missing.
  std::optional<int> findStation(const std::string& name);
  int station(const std::string& name);
  std::vector<std::string> stations();

  // A new run with its series (made where missing). Returns its id.
  std::int64_t addRun(const RunInfo& run);
  RunInfo run(std::int64_t id);
  // The newest run of the station that recorded into dataFile (absolute), if any.
  std::optional<std::int64_t> runOfDataFile(int station, const std::string& dataFile);
  // The series of each position 1-9 of the run (0 where none).
  std::array<std::int64_t, kWindSpeedPosition + 1> runSeries(std::int64_t run);

  // Stores periods of the run, each whose instant the station does not hold
  // yet, and adds them to the daily and hourly figures. Call within a
  // transaction.
  StoreCount store(std::int64_t run, std::span<const ArchivedPeriod> periods);

  // Whether the archive holds the data file whole as it is now (same size and
  // time of change as when it was imported), and the note that it does.
  bool holdsFile(int station, const std::string& path, std::int64_t size, std::int64_t modified);
  void noteFile(int station, const std::string& path, std::int64_t size, std::int64_t modified);

 private:
  struct RunColumns {
    RunInfo info;
    int station = 0;
    std::array<std::int64_t, kWindSpeedPosition + 1> series{};
  };
  const RunColumns& columns(std::int64_t run);
  void create();
  void flushDays(int station, std::map<std::pair<std::int64_t, int>, DaySummary>& days);

  Database db_;
  Statement insertPeriod_;
  Statement readDay_;
  Statement writeDay_;
  Statement addHour_;
  std::map<std::int64_t, RunColumns> runs_;
};

}  // namespace wx
