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
  std::string sinceCopy;   // lines not yet in the data file
  bool direct = false;     // lines go straight to the data file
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

// Where the RAM-drive files live: the file given by --ramdrive, or else one per
// data file in the private directory under base.
struct RamDrivePlace {
  std::string path;  // --ramdrive; empty: the private directory
  std::string base = "/dev/shm";
};

// The RAM-drive file of a data file in the private directory: named after the
// data file's absolute path, so recorders of different data files never share one.
std::string defaultRamDriveFile(const std::string& directory, const std::string& dataFileName);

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
// when nothing is recorded. Throws PlatformError when the line cannot be written.
bool writePeriodLine(RecordingState& recording, const SessionSettings& settings, const std::string& line);

// Shows the latest notice about the files in text row 3 of the graphics screen
// (blanks once when it has been taken back). While the files have nothing to
// tell, the row shows `otherwise` (what is wrong on the network).
void showRecordingNotice(Console& console, RecordingState& recording, std::string_view otherwise = {});

// How many lines of the run its data file holds, for the log: "12 lines of the
// run in 96042314.dat", or "nothing recorded".
std::string linesKept(const RecordingState& recording);

// A count of lines for the log: "1 line", "12 lines".
std::string linesText(std::size_t count);

}  // namespace wx
