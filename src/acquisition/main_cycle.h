// The outermost loop of wx42: a run from the dialog through the reception test
// and the start-up value set to periods without end; a restart begins a new run
// from nothing.
#pragma once

#include <functional>
#include <memory>

#include "acquisition/acquisition_cycle.h"
#include "acquisition/operations.h"
#include "acquisition/run_record.h"
#include "app/platform.h"

namespace wx {

struct MainCycleHooks {
  AcquisitionHooks acquisition;
  // The dialog has filled the settings (the recording target follows from them).
  std::function<void(RunRecord&)> dialogDone;
  // Before the reception test, and after it has passed with this many value sets.
  std::function<void(RunRecord&)> receptionStarts;
  std::function<void(RunRecord&, float valueSets)> receptionPassed;
  // After each period's output (the snapshot).
  std::function<void(RunRecord&)> periodDone;
  // On the restart path, before the old run is dropped (the last copy of its lines).
  std::function<void(RunRecord&)> beforeRestart;
};

// One period after acquisition: counts, hour mark, charts, output, tendency,
// scroll, counts reset. Exposed for tests.
void finishPeriodCycle(RunRecord& run, Platform& platform, const PeriodOperations& operations);

// Runs the start of a run and its periods; returns when the operator asked for a
// restart (after the restart prompt has been answered).
void runOneRun(RunRecord& run, Platform& platform, const PeriodOperations& periodOperations,
               const AcquisitionOperations& acquisitionOperations, const MainCycleHooks& hooks = {});

// Never returns; the program ends inside the operations (stop key, errors). Each
// run gets a fresh record in `run`, which the caller owns so that the record of
// the run in progress outlives an exception that ends the program.
[[noreturn]] void runMainCycle(Platform& platform, const PeriodOperations& periodOperations,
                               const AcquisitionOperations& acquisitionOperations, const MainCycleHooks& hooks,
                               std::unique_ptr<RunRecord>& run);

}  // namespace wx
