// The RAM-drive copy: with RAM-drive mode on, the period lines go to a file on
// the RAM drive, and the whole file is copied to the data file from time to time,
// so a crash loses little and the disk is written seldom.
//
// When the acquisition calls these:
//   - after every completed acquisition call (the start-up value set included, not
//     a call the restart key "n" left early): countAcquisitionCall, and
//     safetyCopy when it says the copy is due;
//   - key "z": when copyEnabled, the tone, then safetyCopy (the count stays);
//     otherwise the tone and the wind speed switched off;
//   - key "s": the tone, then transferAndExit;
//   - the restart path, before the new run starts: endBeforeRestart;
//   - the program's last step, however it ends (an error, a stop signal, a closed
//     window, the stop key): finalCopy.
#pragma once

#include <string>

#include "config/session.h"
#include "recording/data_file.h"
#include "screen/console.h"

namespace wx {

inline constexpr float kSafetyCopyInterval = 360;  // acquisition calls between automatic copies

// The longest the lines wait on the RAM drive for an automatic copy, with
// periods of averagingCount value sets: "24 h" at 4-minute periods, "1.5 h",
// "18 min"; empty for periods that never end.
std::string copyIntervalText(float averagingCount);

// RAM-drive mode and recording are both on: the lines go to the RAM drive.
inline bool copyEnabled(const SessionSettings& s) { return s.useRamDrive && recordingOn(s); }

// Copies this run's lines from the RAM-drive file to the data file, with CR LF
// after the last, through a new file renamed over the data file. Copies nothing
// and returns false unless copyEnabled and this run has written a line. Shows
// nothing when it works. A copy that fails does not end the run: its reason
// becomes the notice, and the copy is tried again after every line until it
// works. A RAM-drive file that has vanished or shrunk is never copied: the
// lines since the last copy go straight to the data file, and so do all later
// ones.
bool safetyCopy(RecordingState& recording, const SessionSettings& settings);

// Counts one completed acquisition call in safetyCopyCount; at the 360th since
// the last automatic copy, with copyEnabled, sets the count to 0 and returns
// true: the automatic copy is due. Without copyEnabled the count goes on and the
// copy is never due.
bool countAcquisitionCall(AcquisitionCounters& counters, const SessionSettings& settings);

// The stop key: unless copyEnabled and this run has written a line, ends the
// program at once; otherwise clears the screen, shows "Umspeicherung Ramdisk auf
// Platte" at row 20, column 10 in the current colour, copies, and ends the
// program. Ends by throwing ProgramEnd{0}, or PlatformError when the last copy
// fails.
[[noreturn]] void transferAndExit(Console& console, RecordingState& recording, const SessionSettings& settings);

// The end of a run in any way other than the stop key: the last copy, then the
// run's files are given up. Once the data file holds every line, the note beside
// the RAM-drive file goes (and the RAM-drive file too when it lies in the private
// directory); a data file that stayed empty is removed. Throws PlatformError
// naming the data file when the last copy fails: the RAM-drive file and its note
// then stay, and the next start recovers them. Does nothing a second time.
void finalCopy(RecordingState& recording);

// Whether the RAM-drive file is still the one this run writes, with every byte
// it wrote and nothing else.
bool ramDriveFileIntact(const RunFiles& files);

// The RAM-drive file has vanished or changed under the run: nothing is copied
// from it again. The lines since the last copy go to the data file, so do all
// later lines, and the notice says so. Throws PlatformError when the data file
// cannot take them.
void switchToDataFile(RecordingState& recording);

// The restart path: as finalCopy, but a failure becomes the notice and the
// restart goes on.
void endBeforeRestart(RecordingState& recording);

}  // namespace wx
