// The static part of the graphics screen: chart frame and grid, the two numeric
// scales, the fixed labels of the other chart quantities, and the value table
// frame with the channel names and units.
#pragma once

#include "config/session.h"
#include "config/station.h"
#include "screen/console.h"

namespace wx {

// Switches to the graphics screen (clearing it) and draws the layout for the
// given scale offsets. The pressure offset is labelled rounded, halves up.
void drawScreenLayout(Console& console, const ChannelTable& channels, const SessionSettings& settings,
                      float temperatureOffset, float pressureOffset);

}  // namespace wx
