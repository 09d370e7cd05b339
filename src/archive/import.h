// Data files into the archive: every whole line that the archive does not hold
// yet, at the instant its local time stands for (the autumn hour that repeats
// resolved by the order of the lines), under the channel table of the run that
// wrote it where the archive knows that run.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "archive/archive.h"

namespace wx {

// What importing one file did.
struct ImportResult {
  std::string path;
  bool alreadyHeld = false;   // the archive held it whole as it is: not read again
  std::size_t lines = 0;      // lines read, good or not
  std::size_t added = 0;      // periods the archive did not hold before
  std::size_t held = 0;       // periods it held already
  std::size_t malformed = 0;  // lines that are not data lines, skipped
  std::string firstProblem;   // "line 17: why" of the first of them
  int channels = -1;          // of its lines; -1 when none was good
  std::string channelTable;   // where the channels' names came from
};

// Imports one data file in transactions of many lines. defaults: how to read
// a file whose run the archive does not know: the station its lines go to,
// and the channel table, height and wind unit of that run where its channel
// count is the file's (else the channels are only numbered). A file the
// archive holds whole (same size and time of change as at its last import) is
// not read again. stop, when set, ends the import between transactions (what was
// committed stays). Throws ArchiveError for the archive, PlatformError for a
// file that cannot be read.
ImportResult importDataFile(Archive& archive, const std::string& path, const RunInfo& defaults,
                            const std::atomic<bool>* stop = nullptr);

// The data files of a station directory: its files ending in ".dat", and the
// data files that the station's runs in the archive recorded into, where they
// still are; absolute paths, in the order of their names. except: a file left
// out (the running run's own).
std::vector<std::string> stationDataFiles(Archive& archive, int station, const std::string& directory,
                                          const std::string& except = {});

// "26110112.dat: 360 lines imported, 12 held already, 1 malformed (line 17: why)"
std::string importSummary(const ImportResult& result);

}  // namespace wx
