// Fills the operation records with the display, output, tendency and RAM-drive
// operations of the program, for the screen and clock given.
#pragma once

#include "acquisition/operations.h"
#include "app/platform.h"

namespace wx {

PeriodOperations makePeriodOperations(Platform& platform);
AcquisitionOperations makeAcquisitionOperations(Platform& platform);

}  // namespace wx
