// Copying the RAM-drive file to the data file.
#include "recording/ram_drive.h"

#include <string>

#include "platform/errors.h"
#include "platform/files.h"

namespace wx {

bool safetyCopy(RecordingState& recording, const SessionSettings& settings) {
  if (!copyEnabled(settings) || !recording.lineWritten || !recording.target) return false;
  recording.copyFailed = true;
  // Lines of the source are read up to their CR LF and written with CR LF, so the
  // copy is the source itself, with a line end added to a last line that lacks one.
  // Block by block, so the copy needs no more memory as the run's file grows.
  replaceFileWithCopy(settings.dataFileName, *recording.target, "\r\n");
  recording.copyFailed = false;
  return true;
}

void countAcquisitionCall(AcquisitionCounters& counters, RecordingState& recording, const SessionSettings& settings) {
  counters.safetyCopyCount += 1;
  if (counters.safetyCopyCount == kSafetyCopyInterval && copyEnabled(settings)) {
    counters.safetyCopyCount = 0;
    safetyCopy(recording, settings);
  }
}

void transferAndExit(Console& console, RecordingState& recording, const SessionSettings& settings) {
  if (copyEnabled(settings) && recording.lineWritten) {
    console.clear();
    console.locate(20, 10);
    console.print("Umspeicherung Ramdisk auf Platte");
    safetyCopy(recording, settings);
  }
  throw ProgramEnd{0};
}

void finalCopy(RecordingState& recording, const SessionSettings& settings) {
  if (recording.copyFailed) return;
  safetyCopy(recording, settings);
}

}  // namespace wx
