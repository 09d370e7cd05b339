// Fills the operation records with the display, output, tendency and RAM-drive
// operations of the program, for the screen and clock given.
#pragma once

#include "acquisition/operations.h"
#include "app/platform.h"
#include "net/network.h"

namespace wx {

// network: where the period's report goes as well; null when nothing is on
// the network.
PeriodOperations makePeriodOperations(Platform& platform, NetworkOutput* network = nullptr);
AcquisitionOperations makeAcquisitionOperations(Platform& platform);

}  // namespace wx
