// wx42-export: a data file of wx42 as CSV or JSON lines on standard output.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "base/errors.h"
#include "config/station.h"
#include "export/archive_export.h"
#include "export/data_export.h"
#include "os/files.h"

namespace {

const char* const kUsage =
    "Usage: wx42-export DATAFILE [--config FILE.cfg] [--format csv|csv-excel|json]\n"
    "       wx42-export --archive FILE [--station NAME] [--from WHEN] [--to WHEN] [--format csv|csv-excel|json]\n"
    "Writes a data file of wx42 to standard output: as CSV with a header row\n"
    "(default) or as JSON lines, one object a line. Each row has the time in ISO\n"
    "8601 with the local time zone's offset, one column per channel and the wind\n"
    "speed; the values as the file has them, -99.9 as an empty cell (null in JSON).\n"
    "A malformed line is told on standard error and skipped.\n"
    "\n"
    "  --config FILE    the station configuration the file was recorded with: the\n"
    "                   columns take its channels' names and units (default:\n"
    "                   channel1, channel2, ...)\n"
    "  --format F       csv, csv-excel or json (default csv); csv-excel is CSV for\n"
    "                   spreadsheets set to decimal commas: UTF-8 with a byte-order\n"
    "                   mark, semicolons, decimal commas, CR LF\n"
    "  --excel          the same as --format csv-excel\n"
    "  --archive FILE   the station's archive instead of a data file: its periods\n"
    "                   across runs, a column per series\n"
    "  --station NAME   the archive's station (default: its only one)\n"
    "  --from WHEN      the first day, month or year (2026-11-01, 2026-11, 2026)\n"
    "                   or second (2026-11-01T06:00:00); default the beginning\n"
    "  --to WHEN        the last, counted whole; default the end\n"
    "  --help, -h       this text\n"
    "  --version        the version\n";

// A data file of a year of one-minute periods is some 40 MB.
constexpr std::size_t kLargestFile = std::size_t{1} << 31;

// Thrown by parse() for a command line that makes no sense; main() prints the message with a hint
// at --help and ends with 2.
struct UsageError {
  std::string message;
};

// An empty string means "not given" for each text here. That works because parse() refuses an
// empty value for these options and an empty data file name.
struct Options {
  std::string dataFile;
  std::string config;
  wx::ExportFormat format = wx::ExportFormat::Csv;
  std::string archive;  // --archive: a range of the archive instead of a data file
  std::string station;
  std::string from;
  std::string to;
};

// Goes through the arguments once, from left to right. A repeated option replaces its earlier
// value, and --help or --version ends the program as soon as it is reached, so a mistake further
// left is reported first. Which options go together is checked after the loop, since they may come
// in any order.
Options parse(int argc, char** argv) {
  Options o;
  bool haveFile = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (a == "--version") {
      std::printf("wx42-export %s\n", WX_VERSION);
      std::exit(0);
    }
    if (a == "--excel") {
      o.format = wx::ExportFormat::CsvExcel;
      continue;
    }
    // Only a leading "--" makes an option; anything else, a lone "-" included, is taken as the
    // data file's name.
    if (a.rfind("--", 0) == 0) {
      std::string value;
      const std::size_t eq = a.find('=');
      // Without "=" the position is npos and substr() gives the whole argument. "--format=json"
      // splits into "--format" and "json".
      const std::string name = a.substr(0, eq);
      if (name != "--config" && name != "--format" && name != "--archive" && name != "--station" && name != "--from" &&
          name != "--to") {
        throw UsageError{"unknown option \"" + name + "\""};
      }
      if (eq != std::string::npos) {
        value = a.substr(eq + 1);
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        throw UsageError{name + ": needs a value"};
      }
      if (name == "--archive" || name == "--station" || name == "--from" || name == "--to") {
        // An empty value has to be refused here: the checks after the loop and main() would read
        // it as an option that was not given.
        if (value.empty()) throw UsageError{name + ": needs a value"};
        (name == "--archive" ? o.archive : name == "--station" ? o.station : name == "--from" ? o.from : o.to) = value;
      } else if (name == "--config") {
        if (value.empty()) throw UsageError{"--config: needs a file name"};
        o.config = value;
      } else if (value == "csv") {
        o.format = wx::ExportFormat::Csv;
      } else if (value == "csv-excel") {
        o.format = wx::ExportFormat::CsvExcel;
      } else if (value == "json") {
        o.format = wx::ExportFormat::JsonLines;
      } else {
        throw UsageError{"--format: \"" + value + "\" is not csv, csv-excel or json"};
      }
      continue;
    }
    if (haveFile) throw UsageError{"more than one data file (\"" + o.dataFile + "\", \"" + a + "\")"};
    o.dataFile = a;
    // A flag of its own, as an empty argument also counts as a data file: it is followed by "more
    // than one" or, alone, by "no data file given".
    haveFile = true;
  }
  if (!o.archive.empty()) {
    if (haveFile) throw UsageError{"a data file and --archive: one or the other"};
    if (!o.config.empty()) throw UsageError{"--config is for a data file; the archive names its series itself"};
    return o;
  }
  if (!o.station.empty() || !o.from.empty() || !o.to.empty()) throw UsageError{"--station, --from and --to need --archive"};
  if (!haveFile || o.dataFile.empty()) throw UsageError{"no data file given"};
  return o;
}

}  // namespace

// Ends with 2 for a wrong command line and 1 when a file cannot be read, a line was malformed or
// the output failed. With --archive the result of exportFromArchive() is the exit code.
int main(int argc, char** argv) {
  Options options;
  try {
    options = parse(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "wx42-export: %s; try --help\n", e.message.c_str());
    return 2;
  }

  if (!options.archive.empty()) {
    return wx::exportFromArchive(options.archive, options.station, options.from, options.to, options.format);
  }

  // Stays without a value when there is no --config, which exportData() can tell from a
  // configuration with an empty list of channels.
  std::optional<std::vector<std::string>> columns;
  std::string content;
  try {
    if (!options.config.empty()) columns = wx::channelColumns(wx::readStationConfiguration(options.config).channels);
    // The whole file is held in memory, so its size is bounded by kLargestFile, 2147483648 bytes.
    content = wx::readFile(options.dataFile, wx::Links::Follow, kLargestFile);
  } catch (const wx::PlatformError& e) {
    std::fprintf(stderr, "wx42-export: %s; try --help\n", e.what());
    return 1;
  }

  // Must come before the first output to std::cout; nothing on this path has written to standard
  // output yet.
  std::ios::sync_with_stdio(false);
  const std::size_t bad =
      wx::exportData(content, columns, options.format, std::cout, [&](std::size_t number, const std::string& why) {
        std::cerr << "wx42-export: " << options.dataFile << ":" << number << ": " << why << "\n";
      });
  // Flushed before the test, as a full disk or a closed pipe may show only when the buffered rows
  // are really written.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "wx42-export: standard output: the rows could not be written\n";
    return 1;
  }
  // Malformed lines do not stop the export; the exit code tells a script that the rows are not the
  // whole file.
  return bad == 0 ? 0 : 1;
}
