// Copying the RAM-drive file to the data file, and the end of a run's files.
#include "recording/ram_drive.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "base/errors.h"
#include "os/files.h"

namespace wx {
namespace {

void setNotice(RecordingState& recording, std::string text) {
  // A copy that keeps failing is told once, not after every period.
  const bool fresh = text != recording.notice;
  recording.notice = std::move(text);
  recording.noticeChanged = true;
  if (fresh && recording.log && !recording.notice.empty()) recording.log->write(recording.notice);
}

// Every line of the run is in the data file now: the leftover has nothing left
// to recover, and files this run made for nothing go again.
void giveUpFiles(RunFiles& f) {
  if (!f.leftoverNote.empty()) ::unlink(f.leftoverNote.c_str());
  if (f.ram.held() && f.ramInPrivateDirectory && f.ram.stillAtPath()) ::unlink(f.ramName.c_str());
  if (f.dataCreated) f.data.removeIfEmpty();
  f.ram.release();
  f.data.release();
}

void copyToDataFile(RecordingState& recording) {
  RunFiles& f = *recording.files;
  // Lines of the source are read up to their CR LF and written with CR LF, so the
  // copy is the source itself, with a line end added to a last line that lacks one.
  replaceFileWithCopy(f.dataName, f.dataName, f.ram.fd(), f.ramSize, "\r\n", &f.data);
  f.sinceCopy.clear();
  if (recording.log) recording.log->write("copied " + linesText(f.lines) + " to " + f.dataName);
}

}  // namespace

std::string copyIntervalText(float averagingCount) {
  const double minutes = static_cast<double>(kSafetyCopyInterval) * averagingCount / 120;
  if (!(minutes > 0) || !std::isfinite(minutes)) return {};
  if (minutes < 1) return "< 1 min";
  char text[32];
  if (minutes < 60) {
    std::snprintf(text, sizeof text, "%.0f min", std::floor(minutes));
  } else {
    std::snprintf(text, sizeof text, "%g h", std::round(minutes / 6) / 10);  // hours to a tenth
  }
  return text;
}

bool ramDriveFileIntact(const RunFiles& f) { return f.ram.stillAtPath() && f.ram.size() == f.ramSize; }

void switchToDataFile(RecordingState& recording) {
  RunFiles& f = *recording.files;
  const bool vanished = !f.ram.stillAtPath();
  // The data file holds every line up to the last copy; the rest is here.
  writeFile(f.dataName, f.sinceCopy, FileWrite::Append, Links::Follow);
  f.sinceCopy.clear();
  f.direct = true;
  recording.copyPending = false;
  if (!f.leftoverNote.empty()) ::unlink(f.leftoverNote.c_str());
  f.leftoverNote.clear();
  setNotice(recording, f.ramName + (vanished ? " has vanished" : " was changed by someone else") +
                           ": lines now go straight to " + f.dataName);
}

bool safetyCopy(RecordingState& recording, const SessionSettings& settings) {
  if (!copyEnabled(settings) || !recording.lineWritten || !recording.files || recording.ended) return false;
  RunFiles& f = *recording.files;
  if (f.direct) return false;
  if (!ramDriveFileIntact(f)) {
    switchToDataFile(recording);
    return false;
  }
  try {
    copyToDataFile(recording);
  } catch (const PlatformError& e) {
    // The lines are safe on the RAM drive; the next line tries again.
    recording.copyPending = true;
    setNotice(recording, std::string("copy failed, will retry: ") + e.what());
    return false;
  }
  if (recording.copyPending) {
    recording.copyPending = false;
    setNotice(recording, "");
  }
  return true;
}

bool countAcquisitionCall(AcquisitionCounters& counters, const SessionSettings& settings) {
  counters.safetyCopyCount += 1;
  if (counters.safetyCopyCount != kSafetyCopyInterval || !copyEnabled(settings)) return false;
  counters.safetyCopyCount = 0;
  return true;
}

void transferAndExit(Console& console, RecordingState& recording, const SessionSettings& settings) {
  if (copyEnabled(settings) && recording.lineWritten && recording.files && !recording.ended &&
      !recording.files->direct) {
    console.clear();
    console.locate(20, 10);
    console.print("Umspeicherung Ramdisk auf Platte");
  }
  finalCopy(recording);
  throw ProgramEnd{0};
}

void finalCopy(RecordingState& recording) {
  if (!recording.files || recording.ended) return;
  recording.ended = true;
  RunFiles& f = *recording.files;
  if (!f.direct && recording.lineWritten) {
    if (ramDriveFileIntact(f)) {
      copyToDataFile(recording);
    } else {
      switchToDataFile(recording);
    }
  }
  giveUpFiles(f);
}

void endBeforeRestart(RecordingState& recording) {
  try {
    finalCopy(recording);
  } catch (const PlatformError& e) {
    setNotice(recording, e.what());
  }
  // The locks go with the run, so the next run can recover what stayed.
  if (recording.files) {
    recording.files->ram.release();
    recording.files->data.release();
  }
}

}  // namespace wx
