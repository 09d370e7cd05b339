// wx42-export --archive as a command, apart from the rest of the archive's
// export: it writes to the standard streams, and a file that uses them gives
// every program it is linked into the streams' start-up (wx42, which serves
// the same rows on the web, has no use for them).
#include <exception>
#include <iostream>
#include <limits>

#include "export/archive_export.h"

namespace wx {

int exportFromArchive(const std::string& archivePath, const std::string& station, const std::string& from,
                      const std::string& to, ExportFormat format) {
  const std::optional<std::int64_t> start =
      from.empty() ? std::optional<std::int64_t>(std::numeric_limits<std::int64_t>::min()) : rangeBound(from, Bound::From);
  const std::optional<std::int64_t> end =
      to.empty() ? std::optional<std::int64_t>(std::numeric_limits<std::int64_t>::max()) : rangeBound(to, Bound::To);
  const char* const layouts = "YYYY-MM-DD, YYYY-MM, YYYY or YYYY-MM-DDTHH:MM:SS with Z, +HH:MM or nothing";
  if (!start || !end) {
    std::cerr << "wx42-export: " << (!start ? "--from \"" + from : "--to \"" + to) << "\" is not " << layouts
              << "; try --help\n";
    return 2;
  }
  try {
    Archive archive(archivePath, Database::Access::ReadOnly);
    std::string name = station;
    if (name.empty()) {
      const std::vector<std::string> known = archive.stations();
      if (known.size() != 1) {
        std::cerr << "wx42-export: " << archivePath << " holds " << known.size()
                  << " stations: name one with --station; try --help\n";
        return 2;
      }
      name = known.front();
    }
    const std::optional<int> id = archive.findStation(name);
    if (!id) {
      std::cerr << "wx42-export: " << archivePath << " has no station \"" << name << "\"\n";
      return 1;
    }
    std::ios::sync_with_stdio(false);
    exportArchiveRange(archive, *id, *start, *end, format, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "wx42-export: " << e.what() << "\n";
    return 1;
  }
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "wx42-export: standard output: the rows could not be written\n";
    return 1;
  }
  return 0;
}

}  // namespace wx
