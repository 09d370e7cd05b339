// The program's wiring: fills the operation records of the main cycle and the
// acquisition with the display, output, tendency and RAM-drive operations, for
// the platform given.
#pragma once

#include "acquisition/operations.h"
#include "app/platform.h"
#include "processing/period_consumer.h"

namespace wx {

// consumers: who takes every period's record after its line (the network, a
// file of JSON lines, ...); may be empty.
PeriodOperations makePeriodOperations(Platform& platform, PeriodConsumer& consumers);
AcquisitionOperations makeAcquisitionOperations(Platform& platform);

}  // namespace wx
