// The data file's line layout, where the lines go, and how a run takes hold of
// its files.
#include "recording/data_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "base/errors.h"
#include "processing/measurement.h"
#include "recording/leftovers.h"
#include "recording/ram_drive.h"
#include "text/number_format.h"

namespace wx {
namespace {

bool missing(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}


}  // namespace

std::string defaultRamDriveFile(const std::string& directory, const std::string& dataFileName) {
  const std::string absolute = absoluteDataPath(dataFileName);
  // FNV-1a: the same data file finds the same RAM-drive file after a crash.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : absolute) hash = (hash ^ c) * 1099511628211ull;
  // The data file's own name first, so a person looking into the directory sees
  // whose lines are there.
  std::string name;
  for (char c : std::filesystem::path(absolute).filename().string()) {
    const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    name += plain ? c : '_';
  }
  if (name.size() > 64) name.resize(64);
  char tail[24];
  std::snprintf(tail, sizeof tail, "-%016llx", static_cast<unsigned long long>(hash));
  return directory + "/" + name + tail;
}

RecordingState startRecording(const SessionSettings& settings, const RamDrivePlace& place, bool afterRestart,
                              std::vector<std::string>& notices) {
  RecordingState recording;
  const bool recordingWanted = recordingOn(settings);
  const bool ramDrive = recordingWanted && settings.useRamDrive;

  // Where leftovers of other recorders may lie: the RAM-drive directory in use,
  // or, for a run without it, the private one if it is there.
  std::string leftoverDirectory;
  if (!place.path.empty()) {
    leftoverDirectory = directoryOf(place.path);
  } else if (ramDrive) {
    leftoverDirectory = privateRamDriveDirectory(place.base);
  } else {
    leftoverDirectory = existingPrivateRamDriveDirectory(place.base);
  }

  if (!recordingWanted) {
    if (!leftoverDirectory.empty()) recoverLeftovers(leftoverDirectory, nullptr, afterRestart, notices);
    return recording;
  }

  auto files = std::make_unique<RunFiles>();
  RunFiles& f = *files;
  f.dataName = settings.dataFileName;
  try {
    // The data file first: a second recorder of the same data file is told so,
    // naming the file the operator typed.
    f.dataCreated = missing(f.dataName);
    f.data = lockFile(f.dataName, kDataFile, f.dataName);
    if (ramDrive) {
      f.ramInPrivateDirectory = place.path.empty();
      f.ramName = f.ramInPrivateDirectory ? defaultRamDriveFile(leftoverDirectory, f.dataName) : place.path;
      f.ramCreated = missing(f.ramName);
      f.ram = lockFile(f.ramName, kRamDriveFile, f.ramName);
      f.leftoverNote = leftoverNoteOf(f.ramName);
    }
    if (!leftoverDirectory.empty()) recoverLeftovers(leftoverDirectory, &f, afterRestart, notices);

    // Lines an earlier run left under this name are kept: they move aside.
    struct stat st{};
    if (::fstat(f.data.fd(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      const std::string moved = moveAside(linkTarget(f.dataName), f.dataName);
      f.data = lockFile(f.dataName, kDataFile, f.dataName);
      f.dataCreated = true;
      notices.push_back(f.dataName + " already held lines: they were moved to " + moved);
    }

    if (ramDrive) {
      // The copies rename a new file into the data file's directory: whether
      // that works shows now, not at the first copy a day later.
      checkReplaceable(f.dataName, f.dataName);
      f.ram.empty(f.ramName);
      writeLeftoverNote(f);
    } else {
      f.direct = true;
    }
  } catch (...) {
    // An end before the first line leaves nothing behind.
    if (f.dataCreated) f.data.removeIfEmpty();
    if (f.ramCreated) f.ram.removeIfEmpty();
    throw;
  }
  recording.files = std::move(files);
  return recording;
}

// One line per period; positions count from 1, N = channelCount:
//
//   1-10   date            MM-DD-YYYY  } one reading of the clock when
//   11-12  two blanks                  } the period closed, as the value
//   13-20  time            HH:MM:SS    } table shows the time
//   21+7(c-1) .. 27+7(c-1) channelMean[c] in "#####.#", c = 1..N
//   21+7N .. 26+7N         windSpeed in "####.#" (-99.9 with the speed not measured)
//   CR LF
//
//   04-23-1996  14:07:55  987.6   17.4   3.5
//
// Fields have no separator but the blanks the pictures put in front of a number.
// A number too wide for its field is written in full after a "%" and pushes the
// later fields to the right, so a reader splits a line by position: every number
// has exactly one decimal, so an overflowed field ends one character after its point.
std::string dataLine(const PeriodResult& r) {
  std::string line = r.time.date;
  line += "  ";
  line += r.time.timeOfDay;
  for (int c = 1; c <= r.channelCount; ++c) line += formatPicture(orNoValue(r.channelMean[c]), "#####.#");
  line += formatPicture(r.windSpeedMeasured ? orNoValue(r.windSpeed) : kNoValue, "####.#");
  return line;
}

bool writePeriodLine(RecordingState& recording, const SessionSettings& settings, const std::string& line) {
  if (!recording.files || recording.ended) return false;
  RunFiles& f = *recording.files;
  const std::string text = line + "\r\n";

  // The run's files were emptied or made at its start, so every line, the
  // first too, is added at the end.
  if (!f.direct && !ramDriveFileIntact(f)) switchToDataFile(recording);
  if (f.direct) {
    writeFile(f.dataName, text, FileWrite::Append, Links::Follow);
  } else {
    f.ram.append(text, f.ramName);
    f.ramSize += static_cast<off_t>(text.size());
    f.sinceCopy += text;
  }
  recording.lineWritten = true;
  f.lines += 1;
  if (recording.copyPending) safetyCopy(recording, settings);
  return true;
}

void showRecordingNotice(Console& console, RecordingState& recording, std::string_view otherwise) {
  // Shown after every period while it stands, since text paints over it only
  // when a redraw of the screen has wiped it.
  const bool other = recording.notice.empty() && !otherwise.empty();
  if (recording.notice.empty() && !recording.noticeChanged && !other && !recording.otherNoticeShown) return;
  recording.noticeChanged = false;
  recording.otherNoticeShown = other;
  constexpr std::size_t kWidth = 72;
  std::string text = std::string(other ? otherwise : std::string_view(recording.notice)).substr(0, kWidth);
  text.resize(kWidth, ' ');
  const int fg = console.foreground(), bg = console.background();
  console.setColour(14, 0);
  console.locate(3, 8);
  console.print(text);
  console.setColour(static_cast<float>(fg), static_cast<float>(bg));
}

std::string linesKept(const RecordingState& recording) {
  if (!recording.files) return "nothing recorded";
  const RunFiles& f = *recording.files;
  return linesText(f.lines) + " of the run in " + f.dataName;
}

std::string linesText(std::size_t count) { return std::to_string(count) + (count == 1 ? " line" : " lines"); }

}  // namespace wx
