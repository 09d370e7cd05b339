// The RAM-drive copy: with RAM-drive mode on, the period lines go to a file on
// the RAM drive, and the whole file is copied to the data file from time to time,
// so a crash loses little and the disk is written seldom.
//
// When the acquisition calls these:
//   - after every completed acquisition call (the start-up value set included, not
//     a call the restart key "n" left early): countAcquisitionCall;
//   - key "z": when copyEnabled, the tone, then safetyCopy (the count stays);
//     otherwise the tone and the wind speed switched off;
//   - key "s": the tone, then transferAndExit;
//   - the restart path, before the new run starts: finalCopy with the old run's
//     state;
//   - the program's end hook (an error, Ctrl-C, SIGTERM, a closed window): finalCopy.
#pragma once

#include "config/session.h"
#include "platform/console.h"
#include "recording/data_file.h"

namespace wx {

inline constexpr float kSafetyCopyInterval = 360;  // acquisition calls between automatic copies

// RAM-drive mode and recording are both on: the lines go to the RAM drive.
inline bool copyEnabled(const SessionSettings& s) { return s.useRamDrive && recordingOn(s); }

// Copies the RAM-drive file to the data file, line by line with CR LF, through a
// new file renamed over the data file. Copies nothing and returns false unless
// copyEnabled and this run has written a line. Shows nothing. Throws
// PlatformError when the copy fails (the data file then keeps its last copy).
bool safetyCopy(RecordingState& recording, const SessionSettings& settings);

// Counts one completed acquisition call in safetyCopyCount; at the 360th since
// the last automatic copy, with copyEnabled, sets the count to 0 and copies.
// Without copyEnabled the count goes on and never copies.
void countAcquisitionCall(AcquisitionCounters& counters, RecordingState& recording, const SessionSettings& settings);

// The stop key: unless copyEnabled and this run has written a line, ends the
// program at once without touching a file; otherwise clears the screen, shows
// "Umspeicherung Ramdisk auf Platte" at row 20, column 10 in the current colour,
// copies, and ends the program. Ends by throwing ProgramEnd{0}.
[[noreturn]] void transferAndExit(Console& console, RecordingState& recording, const SessionSettings& settings);

// The last copy of a run that ends in any way other than the stop key: as
// safetyCopy, but none when a copy is what failed. Throws PlatformError when
// this copy fails.
void finalCopy(RecordingState& recording, const SessionSettings& settings);

}  // namespace wx
