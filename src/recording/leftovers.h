// Leftovers of recorders that died: a RAM-drive file whose lines may not have
// reached their data file, and beside it a note naming that data file. The next
// start copies them over before anything can empty them.
#pragma once

#include <string>
#include <vector>

#include "recording/data_file.h"

namespace wx {

// The data file's absolute path as it is kept in the note (links not resolved:
// the link is the user's name for the file).
std::string absoluteDataPath(const std::string& dataFileName);

// The note beside a RAM-drive file.
std::string leftoverNoteOf(const std::string& ramDriveFile);

// Writes the note of the run's RAM-drive file. Throws PlatformError.
void writeLeftoverNote(const RunFiles& files);

// Puts the lines held back in memory (RunFiles::heldBack) where a RAM drive's
// leftovers lie, after those the data file holds, with the note naming the
// data file: the next start recovers them as it recovers the lines of a
// recorder that died. Sets keptIn. Throws PlatformError naming the file.
void keepForNextStart(RunFiles& files);

// Recovers every leftover in directory whose recorder is gone (its RAM-drive
// file is not locked): its lines go to its data file with the same replace as
// a copy, unless the data file holds them all already; a data file that holds
// other lines is moved aside first. The leftover is removed once its lines are
// safe. own is the starting run's files (or none): its RAM-drive file may be a
// leftover itself, and its data file is used under its lock. A recovery that
// fails throws PlatformError naming the data file, and the leftover stays;
// afterRestart, a failure for another run's data file becomes a notice instead.
void recoverLeftovers(const std::string& directory, RunFiles* own, bool afterRestart,
                      std::vector<std::string>& notices);

}  // namespace wx
