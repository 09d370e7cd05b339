// The program's wiring: fills the operation records of the main cycle and the
// acquisition with the display, output, tendency and RAM-drive operations, for
// the platform given.
#pragma once

#include "acquisition/operations.h"
#include "app/platform.h"
#include "net/network.h"
#include "processing/period_consumer.h"

namespace wx {

// consumers: who takes every period's record after its line (the network, a
// file of JSON lines, ...); may be empty. network: what is wrong there shows
// on the notice row while the run's files have nothing to tell; null without.
PeriodOperations makePeriodOperations(Platform& platform, PeriodConsumer& consumers,
                                      const NetworkOutput* network = nullptr);
AcquisitionOperations makeAcquisitionOperations(Platform& platform);

}  // namespace wx
