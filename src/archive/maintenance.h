// Keeping the archive true to the data files: rebuilding a station's part of
// it from them, and checking the two against each other.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/import.h"

namespace wx {

// Makes the station's periods, days and hours anew from the data files (in one
// transaction: readers see the old archive until the new one is whole). The
// runs wx42 stored live stay, so their files keep their channel tables, and
// the figures only a live period has (vapour pressure, dew point, tendency,
// reception) are kept where a period's numbers come back the same. told hears
// of every file.
struct RebuildResult {
  std::size_t files = 0;
  std::size_t periods = 0;
  std::size_t liveFiguresKept = 0;
};
RebuildResult rebuildStation(Archive& archive, const RunInfo& defaults, const std::vector<std::string>& files,
                             const std::function<void(const ImportResult&)>& told);

// Compares the station's part of the archive with the data files: every line
// is a period of the same numbers (and sea-level pressure), every period is a
// line of some file, and every day's and hour's figures are those of the
// periods. Each difference is said in one line (a run of missing lines in
// one); lines that are no data lines are noted, not counted.
struct CheckResult {
  std::size_t files = 0;
  std::size_t lines = 0;
  std::size_t periods = 0;
  std::size_t malformed = 0;
  std::size_t differences = 0;
};
CheckResult checkStation(Archive& archive, int station, const std::vector<std::string>& files,
                         const std::function<void(const std::string&)>& say);

}  // namespace wx
