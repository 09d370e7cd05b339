// The data file's line layout and where the lines go.
#include "recording/data_file.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/number_format.h"

namespace wx {

std::optional<std::string> recordingTarget(const SessionSettings& settings, const std::string& ramDrivePath) {
  if (!recordingOn(settings)) return std::nullopt;
  if (!settings.useRamDrive) return settings.dataFileName;
  return ramDrivePath.empty() ? privateRamDriveFile() : ramDrivePath;
}

// One line per period; positions count from 1, N = channelCount:
//
//   1-10   date            MM-DD-YYYY, read when the line is written
//   11-12  two blanks
//   13-20  time            HH:MM:SS, as the value table showed it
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
void writePeriodLine(RecordingState& recording, float periodNumber, const std::string& timeText, Clock& clock,
                     const SessionSettings& settings, const ChannelTable& channels, MeasurementState& measurement) {
  if (!recording.target) return;

  std::string line = clock.date();
  line += "  ";
  line += timeText;
  const int count = std::clamp(channels.channelCount, 0, kMaxChannels);
  for (int c = 1; c <= count; ++c) line += formatPicture(measurement.channelMean[c], "#####.#");
  // The marker stays in the record until a period measures the speed again.
  if (!settings.measureWindSpeed) measurement.windSpeed = -99.9f;
  line += formatPicture(measurement.windSpeed, "####.#");
  line += "\r\n";

  // The RAM-drive file lies in a shared place and is never written through a
  // link; a data file in the station directory may be a link the user made.
  writeFile(*recording.target, line, periodNumber == 1 ? FileWrite::Create : FileWrite::Append,
            settings.useRamDrive ? Links::Refuse : Links::Follow);
  recording.lineWritten = true;
}

}  // namespace wx
