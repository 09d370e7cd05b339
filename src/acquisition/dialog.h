// The set-up dialog on the text screen at every start and restart, and the
// signal tone that acknowledges operator keys.
#pragma once

#include "acquisition/run_record.h"
#include "app/platform.h"
#include "recording/data_file.h"

namespace wx {

// Asks the set-up questions, reads the station configuration and the four
// calibration tables from the current directory, and fills run.settings (answers,
// fixed values, direction names), run.channels, run.parameters, run.tables,
// run.tolerance and run.savedAveragingCount. Expects a fresh run record. Throws
// PlatformError when a configuration or table file cannot be read. A data-file
// name that is the run's configuration, a table, one of programFiles (the
// files the options name) or a file of something other than data lines is
// refused at its question, saying why (recording/data_file.h).
void runSetupDialog(Platform& platform, RunRecord& run, const std::vector<OtherFile>& programFiles = {});

// Ten short tones of random pitch: tone k (1-10) lies between 100 and 100 + 50k Hz.
void signalTone(Tones& tones, Random& random);

// Fills settings.directionNames: index 1 " N " to 16 "NNW", clockwise.
void fillDirectionNames(SessionSettings& settings);

// The fixed starting values of the display and computations.
void setFixedValues(SessionSettings& settings);

}  // namespace wx
