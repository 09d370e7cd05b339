// wx42-export: data files of wx42 as CSV or JSON lines on standard output.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "config/station.h"
#include "export/archive_export.h"
#include "export/data_export.h"
#include "os/files.h"

namespace {

const char* const kUsage =
    "Usage: wx42-export DATAFILE... [--config FILE.cfg] [--format csv|csv-excel|json]\n"
    "       wx42-export --archive FILE [--station NAME] [--from WHEN] [--to WHEN] [--format csv|csv-excel|json]\n"
    "Writes data files of wx42 to standard output, one after the other (\"-\" is\n"
    "standard input): as CSV with a header row (default) or as JSON lines, one\n"
    "object a line. Each row has the time in ISO 8601 with the local time zone's\n"
    "offset, one column per channel and the wind speed; the values as the file\n"
    "has them, -99.9 as an empty cell (null in JSON). A malformed line is told on\n"
    "standard error and skipped.\n"
    "\n"
    "  --config FILE    the station configuration the files were recorded with: the\n"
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

struct UsageError {
  std::string message;
};

struct Options {
  std::vector<std::string> dataFiles;
  std::string config;
  wx::ExportFormat format = wx::ExportFormat::Csv;
  std::string archive;  // --archive: a range of the archive instead of a data file
  std::string station;
  std::string from;
  std::string to;
};

Options parse(int argc, char** argv) {
  Options o;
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
    if (a.rfind("--", 0) == 0) {
      std::string value;
      const std::size_t eq = a.find('=');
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
    if (a.empty()) throw UsageError{"an empty data file name"};
    o.dataFiles.push_back(a);
  }
  if (!o.archive.empty()) {
    if (!o.dataFiles.empty()) throw UsageError{"a data file and --archive: one or the other"};
    if (!o.config.empty()) throw UsageError{"--config is for a data file; the archive names its series itself"};
    return o;
  }
  if (!o.station.empty() || !o.from.empty() || !o.to.empty()) throw UsageError{"--station, --from and --to need --archive"};
  if (o.dataFiles.empty()) throw UsageError{"no data file given"};
  return o;
}

}  // namespace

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

  std::optional<std::vector<std::string>> columns;
  try {
    if (!options.config.empty()) columns = wx::channelColumns(wx::readStationConfiguration(options.config).channels);
  } catch (const wx::PlatformError& e) {
    std::fprintf(stderr, "wx42-export: %s; try --help\n", e.what());
    return 1;
  }

  // The rows go out a large block at a time, the files come in the same way:
  // a file of any size costs the same memory.
  wx::ExportWriter out(options.format, columns, [](std::string_view bytes) {
    try {
      wx::writeAll(1, bytes, "standard output");
      return true;
    } catch (const wx::PlatformError&) {
      return false;
    }
  });
  std::size_t bad = 0;
  bool unread = false;
  bool anyRead = false;
  for (const std::string& file : options.dataFiles) {
    const std::string shown = file == "-" ? "standard input" : file;
    try {
      bad += wx::exportDataFile(file, out, [&](std::size_t number, const std::string& why) {
        std::cerr << "wx42-export: " << shown << ":" << number << ": " << why << "\n";
      });
      anyRead = true;
    } catch (const wx::PlatformError& e) {
      std::fprintf(stderr, "wx42-export: %s; try --help\n", e.what());
      unread = true;
    }
    if (out.failed()) break;
  }
  // Nothing at all, not even a header, where no file could be read.
  if ((anyRead && !out.finish()) || out.failed()) {
    std::cerr << "wx42-export: standard output: the rows could not be written\n";
    return 1;
  }
  return bad == 0 && !unread ? 0 : 1;
}
