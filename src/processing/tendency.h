// The three-hour pressure tendency from a history of period means.
#pragma once

#include "config/station.h"
#include "os/clock.h"
#include "processing/measurement.h"

namespace wx {

void updatePressureTendency(PressureHistory& history, const MeasurementState& m, const ChannelTable& channels,
                            Clock& clock);

}  // namespace wx
