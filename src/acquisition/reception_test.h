// The reception test before acquisition on the serial line: waits for two
// consecutive value sets that agree, re-opening the port to get in step.
#pragma once

#include "acquisition/run_record.h"
#include "app/platform.h"

namespace wx {

// Returns the number of value sets read when the test has passed, the port open
// and the last value set in run.measurement.currentSet. After thirty value sets without agreement it
// shows the message, sounds the siren until a key and throws ProgramEnd{1}
// with the reason for standard error.
float runReceptionTest(Platform& platform, RunRecord& run);

}  // namespace wx
