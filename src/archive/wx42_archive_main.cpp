// wx42-archive: the station's history kept in step with its data files:
// imports, rebuilds and checks the archive, and prints climatological reports.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/import.h"
#include "archive/maintenance.h"
#include "archive/report.h"
#include "archive/stored_period.h"
#include "base/errors.h"
#include "config/station.h"
#include "text/date_time_text.h"
#include "text/number_text.h"

namespace {

// The defaults named here are set elsewhere and must change with it: archive.sqlite and text in
// Options, the directory "." in rebuild and check.
const char* const kUsage =
    "Usage: wx42-archive [OPTION]... COMMAND [ARGUMENT]...\n"
    "Keeps the station's history (the archive wx42 writes) in step with its data\n"
    "files, and prints climatological reports from it.\n"
    "\n"
    "Commands:\n"
    "  import FILE...          stores every line of the data files that the archive\n"
    "                          does not hold yet; importing a file again adds nothing\n"
    "  rebuild [DIR]           makes the station's part of the archive anew from the\n"
    "                          data files of the station directory DIR (default .)\n"
    "  check [DIR]             compares the archive with the data files of DIR and\n"
    "                          names every difference; status 1 when there is one\n"
    "  report month YYYY-MM    a month's climatological summary, a row per day\n"
    "  report year YYYY        a year's, a row per month\n"
    "\n"
    "Options:\n"
    "  --archive FILE          the archive (default archive.sqlite)\n"
    "  --station NAME          the station (default: the archive's only one, or the\n"
    "                          configuration's name)\n"
    "  --config FILE.cfg       the channel table of data files whose run the archive\n"
    "                          does not know (default: the station's newest run's)\n"
    "  --height M              their station height, for the sea-level pressure\n"
    "  --anemometer 0|1|2      their wind speed's unit: 0 U/min, 1 and 2 m/s\n"
    "  --format text|csv|json  the report's form (default text)\n"
    "  -h, --help              this text\n"
    "  --version               the version\n";

// A mistake in the call, as opposed to a failure while working: main ends with status 2 for it
// instead of 1. It is no std::exception, so main needs a handler of its own for it.
struct UsageError {
  std::string message;
};

// Height and anemometer are optional because 0 is a real answer for both; unset means that
// importDefaults leaves the run's own value alone. An empty station or config means not given.
struct Options {
  std::string archive = "archive.sqlite";
  std::string station;
  std::string config;
  std::optional<double> height;
  std::optional<int> anemometer;
  wx::ReportFormat format = wx::ReportFormat::Text;
  std::vector<std::string> words;  // the command and its arguments
};

// Options may stand before, between or after the words of the command. A value comes after "=" or
// as the next argument, and an option given twice keeps its last value.
Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (a == "--version") {
      std::printf("wx42-archive %s\n", WX_VERSION);
      std::exit(0);
    }
    if (a.rfind("--", 0) != 0 || a == "--") {
      o.words.push_back(a);
      continue;
    }
    // Split at the first "=", so "--station=a=b" names the station "a=b". Without one, eq is npos
    // and substr gives the whole argument.
    const std::size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    std::string value;
    if (eq != std::string::npos) {
      value = a.substr(eq + 1);
    } else if (i + 1 < argc) {
      // Taken whatever it looks like, so "--height -5" works; the increment keeps the loop from
      // reading it again as a word.
      value = argv[++i];
    } else {
      throw UsageError{name + ": needs a value"};
    }
    if (name == "--archive" || name == "--station" || name == "--config") {
      // "--station=" has to be refused here, since stationOf would take an empty name as not
      // given.
      if (value.empty()) throw UsageError{name + ": needs a value"};
      (name == "--archive" ? o.archive : name == "--station" ? o.station : o.config) = value;
    } else if (name == "--height") {
      const std::optional<float> h = wx::parseNumberText(value);
      if (!h || *h < -1000 || *h > 10000) throw UsageError{"--height: \"" + value + "\" is not a height in metres"};
      o.height = *h;
    } else if (name == "--anemometer") {
      const std::optional<std::int64_t> n = wx::parseWholeNumber(value, 0, 2);
      if (!n) throw UsageError{"--anemometer: \"" + value + "\" is not 0, 1 or 2"};
      o.anemometer = static_cast<int>(*n);
    } else if (name == "--format") {
      if (value == "text") {
        o.format = wx::ReportFormat::Text;
      } else if (value == "csv") {
        o.format = wx::ReportFormat::Csv;
      } else if (value == "json") {
        o.format = wx::ReportFormat::Json;
      } else {
        throw UsageError{"--format: \"" + value + "\" is not text, csv or json"};
      }
    } else {
      throw UsageError{"unknown option \"" + name + "\""};
    }
  }
  // main calls words.front() on the strength of this check.
  if (o.words.empty()) throw UsageError{"no command (import, rebuild, check or report)"};
  return o;
}

// Opens the archive. A damaged one is moved aside and made anew when the
// command writes (the data files bring its content back); a command that only
// reads tells it and ends.
std::unique_ptr<wx::Archive> openArchive(const Options& o, bool writes) {
  const auto access = writes ? wx::Database::Access::ReadWrite : wx::Database::Access::ReadOnly;
  try {
    return std::make_unique<wx::Archive>(o.archive, access, true);
  } catch (const wx::ArchiveError& e) {
    // Only damage met by a writing command is dealt with here. Any other failure goes on to main,
    // and the file stays where it is.
    if (!writes || !e.damaged()) throw;
    // The move has to come before the second opening, which uses the same path. If that opening
    // fails too, the error ends the command.
    const std::string moved = wx::moveArchiveAside(o.archive);
    std::cerr << "wx42-archive: " << e.what() << "; moved to " << moved << ", a new archive is made\n";
    return std::make_unique<wx::Archive>(o.archive, access, true);
  }
}

// The station the command is about: the one named, else the archive's only
// one, else the configuration's name (for commands that may make it).
std::string stationOf(wx::Archive& archive, const Options& o, bool mayMake) {
  // Returned without a look in the archive, so check and report must still test whether the
  // station exists.
  if (!o.station.empty()) return o.station;
  const std::vector<std::string> known = archive.stations();
  if (known.size() == 1) return known.front();
  if (known.size() > 1) {
    std::string list;
    for (const std::string& s : known) list += (list.empty() ? "" : ", ") + s;
    throw UsageError{"the archive holds several stations (" + list + "): name one with --station"};
  }
  // Reached only when the archive knows no station. Import and rebuild pass mayMake; check and
  // report do not, as they have nothing to read for a new station.
  if (mayMake && !o.config.empty()) return wx::defaultStationName(o.config);
  throw UsageError{"the archive holds no station yet: name it with --station or --config"};
}

// How to read data files whose run the archive does not know.
wx::RunInfo importDefaults(wx::Archive& archive, const Options& o, const std::string& station) {
  wx::RunInfo r;
  // A configuration given on the command line goes before anything the archive knows. With neither
  // that nor a live run of the station, r keeps its initial values and has no channels from a
  // table.
  if (!o.config.empty()) {
    const wx::StationConfiguration c = wx::readStationConfiguration(o.config);
    r = wx::configuredRunInfo(station, o.config, c.channels, c.parameters);
  } else if (const std::optional<int> id = archive.findStation(station)) {
    // The station's newest run recorded by wx42.
    const std::optional<std::int64_t> newest =
        archive.db().queryInteger("SELECT max(id) FROM run WHERE live AND station = " + std::to_string(*id));
    // max() over no rows is NULL in SQL, so a station without live runs gives no id here.
    if (newest) {
      r = archive.run(*newest);
      // The start belongs to the run copied from, not to the files about to be read.
      r.started.reset();
    }
  }
  // Set after both branches, because a run copied from the archive brings the live mark and data
  // file of its own recording.
  r.station = station;
  r.live = false;
  r.dataFile.clear();
  // The options come last so that they override the height and unit copied from the newest run.
  // The unit follows the same rule as in liveRunInfo.
  if (o.height) r.height = *o.height;
  if (o.anemometer) r.windUnit = *o.anemometer == 0 ? "U/min" : "m/s";
  return r;
}

int import(const Options& o) {
  // Tested before the archive is opened, so a call without files does not touch it.
  if (o.words.size() < 2) throw UsageError{"import: no data file given"};
  auto archive = openArchive(o, true);
  const std::string station = stationOf(*archive, o, true);
  const wx::RunInfo defaults = importDefaults(*archive, o, station);
  int status = 0;
  // words[0] is the command itself.
  for (std::size_t i = 1; i < o.words.size(); ++i) {
    // Each file is tried by itself: a PlatformError is reported and costs only that file. An
    // ArchiveError ends the command, since the files after it would go into the same archive.
    try {
      const wx::ImportResult r = wx::importDataFile(*archive, o.words[i], defaults);
      std::cout << wx::importSummary(r) << "\n";
      // Malformed lines do not stop the import; they only show in the exit status.
      if (r.malformed) status = 1;
    } catch (const wx::ArchiveError&) {
      throw;
    } catch (const wx::PlatformError& e) {
      std::cerr << "wx42-archive: " << e.what() << "\n";
      status = 1;
    }
  }
  return status;
}

int rebuild(const Options& o) {
  const std::string directory = o.words.size() > 1 ? o.words[1] : ".";
  if (o.words.size() > 2) throw UsageError{"rebuild: one station directory at most"};
  auto archive = openArchive(o, true);
  const std::string station = stationOf(*archive, o, true);
  // Read before rebuildStation starts changing the archive, as the defaults may come from the
  // station's newest run there.
  const wx::RunInfo defaults = importDefaults(*archive, o, station);
  // station() gives an id directly, where findStation() may give none; the name may come from
  // --station or --config and be new to the archive.
  const std::vector<std::string> files =
      wx::stationDataFiles(*archive, archive->station(station), directory);
  int status = 0;
  // The callback gets the result of a file and prints its summary; one malformed file is enough
  // for status 1.
  const wx::RebuildResult r = wx::rebuildStation(*archive, defaults, files, [&](const wx::ImportResult& f) {
    std::cout << wx::importSummary(f) << "\n";
    if (f.malformed) status = 1;
  });
  std::cout << "rebuilt station " << station << ": " << r.periods << " periods from " << r.files
            << " data files; the live figures of " << r.liveFiguresKept << " periods kept\n";
  return status;
}

// Opens the archive for reading only, so a damaged one is reported and not moved aside. Status 1
// stands for differences; malformed lines are counted in the summary but do not set it by
// themselves.
int check(const Options& o) {
  const std::string directory = o.words.size() > 1 ? o.words[1] : ".";
  if (o.words.size() > 2) throw UsageError{"check: one station directory at most"};
  auto archive = openArchive(o, false);
  const std::string station = stationOf(*archive, o, false);
  const std::optional<int> id = archive->findStation(station);
  // A name from --station arrives here untested.
  if (!id) throw UsageError{"the archive has no station \"" + station + "\""};
  const std::vector<std::string> files = wx::stationDataFiles(*archive, *id, directory);
  const wx::CheckResult r =
      wx::checkStation(*archive, *id, files, [](const std::string& line) { std::cout << line << "\n"; });
  std::cout << "check of station " << station << ": " << r.files << " data files, " << r.lines << " lines ("
            << r.malformed << " not data lines), " << r.periods << " periods in the archive: "
            << (r.differences == 0 ? std::string("no differences")
                                   : std::to_string(r.differences) + (r.differences == 1 ? " difference" : " differences"))
            << "\n";
  return r.differences == 0 ? 0 : 1;
}

int report(const Options& o) {
  if (o.words.size() != 3 || (o.words[1] != "month" && o.words[1] != "year")) {
    throw UsageError{"report: \"report month YYYY-MM\" or \"report year YYYY\""};
  }
  const bool month = o.words[1] == "month";
  const std::string& when = o.words[2];
  // Stays empty when the layout does not fit, which the test below turns into a usage error. The
  // text is completed to the first day, "2024-02" to "2024-02-01" and "2024" to "2024-01-01", so
  // one date layout serves both forms.
  std::optional<wx::LocalDateTime> date;
  if (month && wx::hasLayout(when, "YYYY-MM")) date = wx::readDateTime(when + "-01", "YYYY-MM-DD");
  if (!month && wx::hasLayout(when, "YYYY")) date = wx::readDateTime(when + "-01-01", "YYYY-MM-DD");
  if (!date || date->year < 1970) {
    throw UsageError{"report " + o.words[1] + ": \"" + when + "\" is not " + (month ? "YYYY-MM" : "YYYY")};
  }
  auto archive = openArchive(o, false);
  const std::string station = stationOf(*archive, o, false);
  const std::optional<int> id = archive->findStation(station);
  if (!id) throw UsageError{"the archive has no station \"" + station + "\""};
  // Month 0 asks for the whole year.
  std::cout << wx::climateReport(*archive, *id, station, date->year, month ? date->month : 0, o.format);
  return 0;
}

}  // namespace

// The exit status is the command's own 0 or 1, 2 for a mistake in the call, and 1 for any other
// exception or for output that could not be written.
int main(int argc, char** argv) {
  Options options;
  try {
    options = parse(argc, argv);
    const std::string& command = options.words.front();
    int status = 0;
    if (command == "import") {
      status = import(options);
    } else if (command == "rebuild") {
      status = rebuild(options);
    } else if (command == "check") {
      status = check(options);
    } else if (command == "report") {
      status = report(options);
    } else {
      throw UsageError{"unknown command \"" + command + "\""};
    }
    // Flushed before the test, because a write error, as on a full disk, may show only when the
    // buffer goes out. Such an error outweighs the command's status.
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "wx42-archive: standard output could not be written\n";
      return 1;
    }
    return status;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "wx42-archive: %s; try --help\n", e.message.c_str());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wx42-archive: %s\n", e.what());
    return 1;
  }
}
