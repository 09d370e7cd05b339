// One averaging period: value sets read byte by byte from the receiver (or
// generated in a test run), tested against the last accepted one, converted and
// summed; operator keys polled between the bytes; the live value line, the
// tolerance figure and the progress bar kept up to date.
#pragma once

#include "acquisition/operations.h"
#include "acquisition/run_record.h"
#include "os/pace.h"
#include "app/platform.h"

namespace wx {

// Runs one period with run.settings.averagingCount, read again before every value
// set; a test run's value sets keep to pace when one is given. Returns true when
// the restart key "n" ended the call early.
bool acquirePeriod(RunRecord& run, Platform& platform, const AcquisitionOperations& operations,
                   Pace* pace = nullptr);

// The test-data generator for one position: 1-8 are drawn or fixed, 9-14 keep
// their value.
void generateTestPosition(ValueSet& set, int position, Random& random);

}  // namespace wx
