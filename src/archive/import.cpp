/*
 * Reads a data file line by line, gathers the good lines into batches and stores each batch as
 * periods of one run in a transaction of its own. The first good line fixes the channel count, and
 * that count decides between a run the archive knows and a new one, which is added with the first
 * batch. The last transaction also notes the file's size and time of change, so that a later
 * import of the unchanged file returns at once. The remaining functions list a station's data
 * files, from its directory and from its runs, and put an import's result into a line of text.
 */
#include "archive/import.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "archive/data_file_reader.h"
#include "archive/stored_period.h"
#include "recording/leftovers.h"

namespace wx {
namespace {

// Lines per transaction: large enough that committing costs little, small
// enough that a recorder waiting to store its period waits briefly.
constexpr std::size_t kBatch = 20000;

bool endsWithDat(const std::string& name) {
  // A name that is nothing but ".dat" does not count.
  if (name.size() <= 4) return false;
  std::string ending = name.substr(name.size() - 4);
  // tolower is undefined for negative values, which a plain char above 127 may be, hence the cast.
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".dat";
}

bool regularFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The run a file's lines go to: the one that recorded it, where the archive
// knows it and its channel count is the lines', else a run of its own.
struct Target {
  // Empty until the first batch is stored, when the run is new.
  std::optional<std::int64_t> run;
  RunInfo info;
  std::string source;
};

Target targetOf(Archive& archive, int station, const std::string& absolute, int channels, const RunInfo& defaults) {
  Target t;
  if (const std::optional<std::int64_t> known = archive.runOfDataFile(station, absolute)) {
    RunInfo info = archive.run(*known);
    // A known run with another channel count would put values under the wrong names, so it is
    // passed over.
    if (static_cast<int>(info.channels.size()) == channels) {
      t.run = known;
      t.info = std::move(info);
      t.source = t.info.live ? "the run that recorded it" : "its earlier import";
      return t;
    }
  }
  if (static_cast<int>(defaults.channels.size()) == channels) {
    t.info = defaults;
    t.source = defaults.configuration.empty() ? "the configuration" : defaults.configuration;
  } else {
    // Three channels become channel1, channel2 and channel3, without unit or type.
    for (int c = 1; c <= channels; ++c) t.info.channels.push_back({"channel" + std::to_string(c), "", ""});
    t.info.windUnit = defaults.windUnit;
    t.info.height.reset();
    t.source = "none (channels numbered)";
  }
  // Set after either branch, as a copy of defaults may carry other values; rebuildStation deletes
  // the runs that are not live.
  t.info.station = defaults.station;
  t.info.live = false;
  t.info.dataFile = absolute;
  return t;
}

}  // namespace

ImportResult importDataFile(Archive& archive, const std::string& path, const RunInfo& defaults,
                            const std::atomic<bool>* stop) {
  ImportResult result;
  result.path = path;
  const std::string absolute = absoluteDataPath(path);
  DataFileReader reader(path);
  const int station = archive.station(defaults.station);
  if (archive.holdsFile(station, absolute, reader.size(), reader.modified())) {
    result.alreadyHeld = true;
    return result;
  }

  Target target;
  bool newRun = false;
  std::size_t addedToNewRun = 0;
  std::vector<ArchivedPeriod> batch;
  batch.reserve(kBatch);
  auto flush = [&](bool last) {
    Transaction t(archive.db());
    if (!batch.empty()) {
      if (!target.run) {
        // The run starts at the first good line's instant, so it cannot be added before a batch
        // exists.
        target.info.started = batch.front().instant;
        target.run = archive.addRun(target.info);
        newRun = true;
      }
      const StoreCount n = archive.store(*target.run, batch);
      result.added += n.added;
      result.held += n.held;
      // Counted apart from held lines: a new run whose lines were all held already has no period
      // and is removed below.
      if (newRun) addedToNewRun += n.added;
      batch.clear();
    }
    if (last) {
      // A run of its own that brought nothing goes again.
      if (newRun && addedToNewRun == 0) {
        Statement(archive.db(), "DELETE FROM run_series WHERE run = ?1").bind(1, *target.run).run();
        Statement(archive.db(), "DELETE FROM run WHERE id = ?1").bind(1, *target.run).run();
      }
      // Noted in the same transaction as the last lines, so a file is marked as held only once all
      // of it is stored.
      archive.noteFile(station, absolute, reader.size(), reader.modified());
    }
    t.commit();
  };

  DataFileReader::Line line;
  while (reader.next(line)) {
    ++result.lines;
    if (!line.good) {
      if (result.malformed++ == 0) result.firstProblem = "line " + std::to_string(line.number) + ": " + line.why;
      continue;
    }
    if (result.channels < 0) {
      result.channels = reader.channels();
      target = targetOf(archive, station, absolute, result.channels, defaults);
      result.channelTable = target.source;
    }
    batch.push_back(archivedLine(line.data, line.at));
    if (batch.size() == kBatch) {
      flush(false);
      // Looked at only after a full batch. The file is not noted then, so the next import reads it
      // from the start and finds the stored lines held.
      if (stop && stop->load()) return result;
    }
  }
  // Runs even with an empty batch, since the file still has to be noted.
  flush(true);
  return result;
}

std::vector<std::string> stationDataFiles(Archive& archive, int station, const std::string& directory,
                                          const std::string& except) {
  std::vector<std::string> files;
  const std::string base = absoluteDataPath(directory.empty() ? "." : directory);
  // A directory that cannot be opened adds nothing; the files known from the runs are still
  // listed.
  if (DIR* dir = ::opendir(base.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      const std::string path = absoluteDataPath(base + "/" + name);
      if (endsWithDat(name) && regularFile(path)) files.push_back(path);
    }
    ::closedir(dir);
  }
  Statement s(archive.db(), "SELECT DISTINCT data_file FROM run WHERE station = ?1 AND data_file <> ''");
  s.bind(1, station);
  while (s.step()) {
    const std::string path = s.text(0);
    if (regularFile(path)) files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  // unique drops only neighbours, so the sort must come first; a file found both ways is then
  // listed once.
  files.erase(std::unique(files.begin(), files.end()), files.end());
  std::erase(files, except);
  return files;
}

std::string importSummary(const ImportResult& r) {
  std::string text = r.path + ": ";
  // No line was read in this case, so there are no counts to give.
  if (r.alreadyHeld) return text + "held whole already";
  text += std::to_string(r.added) + (r.added == 1 ? " line" : " lines") + " imported";
  if (r.held) text += ", " + std::to_string(r.held) + " held already";
  if (r.malformed) text += ", " + std::to_string(r.malformed) + " malformed (" + r.firstProblem + ")";
  if (r.channels >= 0) text += "; channels from " + r.channelTable;
  return text;
}

}  // namespace wx
