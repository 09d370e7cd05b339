// The data file: one fixed-width line of text per averaging period, written to
// the run's recording target (the data file itself, or the RAM-drive file that
// is copied to it).
#pragma once

#include <optional>
#include <string>

#include "config/session.h"
#include "config/station.h"
#include "platform/clock.h"
#include "processing/measurement.h"

namespace wx {

// What the recording of one run knows; a restart starts with a fresh one.
struct RecordingState {
  // Where the period lines go, settled once after the dialog; none: nothing is
  // recorded.
  std::optional<std::string> target;
  // This run has written a line. Until then the RAM-drive file holds nothing of
  // this run (at most an earlier run's lines), so there is nothing to copy.
  bool lineWritten = false;
  // A copy to the data file failed; the end of the program does not try it again.
  bool copyFailed = false;
};

// The target for a run: none when dataFileName is exactly "n"; the RAM-drive file
// when useRamDrive is on; otherwise dataFileName. ramDrivePath is the file given
// by --ramdrive; when empty, the private file on /dev/shm is used (its directory
// is made here, and only when the RAM drive is used).
std::optional<std::string> recordingTarget(const SessionSettings& settings, const std::string& ramDrivePath);

// Writes the line of a period to recording.target: periodNumber 1 creates or
// empties the file, later periods append; the file is opened and closed for the
// line. The date is read from clock now, the time is timeText as the value table
// showed it. With measureWindSpeed off, measurement.windSpeed becomes -99.9 first.
// Does nothing without a target. Throws PlatformError when the file cannot be
// written.
void writePeriodLine(RecordingState& recording, float periodNumber, const std::string& timeText, Clock& clock,
                     const SessionSettings& settings, const ChannelTable& channels, MeasurementState& measurement);

}  // namespace wx
