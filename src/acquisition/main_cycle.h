// The outermost loop of wx42: a run from the dialog through the reception test
// and the start-up value set to periods without end; a restart begins a new run
// from nothing.
#pragma once

#include <functional>

#include "acquisition/acquisition_cycle.h"
#include "acquisition/operations.h"
#include "acquisition/run_record.h"
#include "platform/platform.h"

namespace wx {

struct MainCycleHooks {
  AcquisitionHooks acquisition;
  // The run record in use changed (a new run began); the program's end hook
  // needs it for the last copy.
  std::function<void(RunRecord&)> runStarted;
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

// Never returns; the program ends inside the operations (stop key, errors).
[[noreturn]] void runMainCycle(Platform& platform, const PeriodOperations& periodOperations,
                               const AcquisitionOperations& acquisitionOperations, const MainCycleHooks& hooks = {});

}  // namespace wx
