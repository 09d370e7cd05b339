// The data file: one fixed-width line of text per averaging period, written to
// the run's recording target (the data file itself, or the RAM-drive file that
// is copied to it).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/session.h"
#include "config/station.h"
#include "os/event_log.h"
#include "os/files.h"
#include "processing/period_result.h"
#include "screen/console.h"

namespace wx {

// Where the RAM-drive files live: the file given by --ramdrive, or else one per
// data file in the private directory under base.
struct RamDrivePlace {
  std::string path;  // --ramdrive; empty: the private directory
  std::string base = "/dev/shm";
};

// The files a run records into, held for the whole run. Each is locked, so a
// second recorder on the same data file or RAM-drive file is refused at its
// start instead of mixing its lines into this run's.
struct RunFiles {
  std::string dataName;  // as the operator typed it; every message names this
  LockedFile data;
  bool dataCreated = false;  // made empty by this run: removed again if it stays so
  // RAM-drive mode: the file the lines go to, and beside it the note that says
  // whose lines they are, so a leftover can be recovered after a crash.
  LockedFile ram;
  std::string ramName;
  std::string leftoverNote;
  bool ramInPrivateDirectory = false;  // ours alone to remove at a clean end
  bool ramCreated = false;
  off_t ramSize = 0;       // bytes this run wrote to the RAM-drive file
  std::size_t lines = 0;   // lines this run has recorded
  std::size_t linesOnDisk = 0;  // of those, the lines its data file holds
  std::string sinceCopy;   // lines not yet in the data file
  bool direct = false;     // lines go straight to the data file
  // Lines going straight to the data file that it did not take (a full disk),
  // in their order, kept in memory until it takes them again; at the end,
  // those still held go where a RAM drive's leftovers lie (keptIn), for the
  // next start to recover.
  std::string heldBack;
  std::size_t heldLines = 0;
  std::string heldBecause;  // why the data file did not take them, while it does not
  RamDrivePlace place;
  std::string keptIn;
};

// What the recording of one run knows; a restart starts with a fresh one.
struct RecordingState {
  // None: nothing is recorded (the data-file answer "n").
  std::unique_ptr<RunFiles> files;
  // This run has written a line. Until then there is nothing to copy.
  bool lineWritten = false;
  // An automatic or "z" copy failed; it is tried again after every line.
  bool copyPending = false;
  // The run's files are given up: the last copy was made or failed.
  bool ended = false;
  // Lines held back at most; one more ends the program (and the held lines
  // are kept for the next start).
  std::size_t maxHeldLines = 10000;
  // The latest word about the files for the screen; empty when all is well.
  std::string notice;
  bool noticeChanged = false;
  // The notice row shows another's word (the network's) while the files have
  // none; blanked once when that is taken back.
  bool otherNoticeShown = false;
  // Where every event of the files goes, whole, as it happens: the notices
  // (which the screen's row may cut short) and each copy. None: not logged.
  const EventLog* log = nullptr;
};

// The RAM-drive file of a data file in the private directory: named after the
// data file's absolute path, so recorders of different data files never share one.
std::string defaultRamDriveFile(const std::string& directory, const std::string& dataFileName);

// A file of the station or of the program that a data file must never be: a
// run would move it aside and write data lines in its place.
struct OtherFile {
  std::string path;
  std::string what;     // "the event log (--log)"
  bool series = false;  // also "<stem>-NNN<ending>" beside it (--snapshot-series)
};

// Why name cannot be the run's data file, or nothing when it can. It may not be
// one of others, compared as files (os/files.h's namesSameFile); and a regular
// file already there must hold data lines (or nothing): anything else would be
// taken from its place. Devices named on purpose stay allowed.
std::optional<std::string> refusedDataFileName(const std::string& name, const std::vector<OtherFile>& others);

// Whether the regular file at path holds data lines only, as far as its first
// 64 KiB tell, or nothing. Throws PlatformError when it cannot be read.
bool holdsDataLines(const std::string& path);

// Starts the recording of a run after the dialog, before anything is received:
// locks the data file (and in RAM-drive mode the RAM-drive file), recovers the
// lines that recorders which died left in the RAM-drive directory, moves a data
// file that already holds lines aside, and checks that the data file's
// directory takes the copies. What it did for the operator to know is added to
// notices. A failure throws PlatformError naming the file; afterRestart turns a
// failed recovery of another data file into a notice.
RecordingState startRecording(const SessionSettings& settings, const RamDrivePlace& place, bool afterRestart,
                              std::vector<std::string>& notices);

// The period's data line, without its CR LF: its date and time, the means of
// the configuration's channels and the wind speed (-99.9 where not measured).
std::string dataLine(const PeriodResult& period);

// Appends the period's line to the run's file (the RAM-drive file or the data
// file) and tries again a copy that failed. Returns false, writing nothing,
// when nothing is recorded. A line the data file does not take is held back
// (see writeHeldLines); throws PlatformError when a line cannot be written to
// the RAM drive, or when maxHeldLines are held back already.
bool writePeriodLine(RecordingState& recording, const SessionSettings& settings, const std::string& line);

// Appends the lines held back to the data file, in their order, in one write
// that is taken back whole when it fails. While it fails, the notice says how
// many are held (the log is told when that begins and when it ends). Throws
// PlatformError when maxHeldLines are held and the data file still does not
// take them.
void writeHeldLines(RecordingState& recording);

// Sets the notice; the log hears of it when it is new and not empty.
void setRecordingNotice(RecordingState& recording, std::string text);

// Shows the latest notice about the files in text row 3 of the graphics screen
// (blanks once when it has been taken back). While the files have nothing to
// tell, the row shows `otherwise` (what is wrong on the network).
void showRecordingNotice(Console& console, RecordingState& recording, std::string_view otherwise = {});

// How many lines of the run its data file holds, for the log: "12 lines of the
// run in 96042314.dat", or "nothing recorded"; and the rest, where they wait for
// the next start: "…, 4 lines left for the next start in /dev/shm/…".
std::string linesKept(const RecordingState& recording);

// A count of lines for the log: "1 line", "12 lines".
std::string linesText(std::size_t count);

}  // namespace wx
