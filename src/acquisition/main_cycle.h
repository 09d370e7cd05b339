// The outermost loop of wx42: a run from the dialog through the reception test
// and the start-up value set to periods without end; a restart begins a new run
// from nothing.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/acquisition_cycle.h"
#include "acquisition/operations.h"
#include "acquisition/run_record.h"
#include "os/pace.h"
#include "app/platform.h"
#include "app/program.h"
#include "os/event_log.h"
#include "processing/period_consumer.h"
#include "recording/data_file.h"

namespace wx {

// What a run uses besides the platform and the operations.
struct RunServices {
  RamDrivePlace ramDrive;                      // where the run's RAM-drive files go
  const std::array<std::string, 4>& comPaths;  // the devices behind COM1-3, named in the log
  const EventLog& log;
  Snapshots& snapshots;  // taken after every period
  Pace& pace;        // of a test run's value sets
  PeriodConsumer& consumers;  // told of every run after its dialog
  // The files the options name, which no data-file answer may name.
  std::vector<OtherFile> programFiles = {};
};

// One period after acquisition: counts, hour mark, charts, output, tendency,
// scroll, counts reset. Exposed for tests.
void finishPeriodCycle(RunRecord& run, Platform& platform, const PeriodOperations& operations);

// Runs the start of a run and its periods: the dialog, the start of the run's
// recording, the reception test, the start-up value set, then period after
// period with a snapshot and, once an hour, a summary in the log. Returns when
// the operator asked for a restart, the run's lines copied and the restart
// prompt answered. afterRestart: an earlier run of this program came first.
void runOneRun(RunRecord& run, Platform& platform, const PeriodOperations& periodOperations,
               const AcquisitionOperations& acquisitionOperations, const RunServices& services, bool afterRestart);

// Never returns; the program ends inside the operations (stop key, errors). Each
// run gets a fresh record in `run`, which the caller owns so that the record of
// the run in progress outlives an exception that ends the program.
[[noreturn]] void runMainCycle(Platform& platform, const PeriodOperations& periodOperations,
                               const AcquisitionOperations& acquisitionOperations, const RunServices& services,
                               std::unique_ptr<RunRecord>& run);

}  // namespace wx
