// The wind rose in the lower right corner: a white circle with a light-red
// needle for the newest direction; the needles before it in the period stay
// behind in green, so the fan shows how much the direction varied.
#pragma once

#include "config/session.h"
#include "display/chart_state.h"
#include "processing/measurement.h"
#include "screen/console.h"

namespace wx {

// Turns the previous needle green, draws the circle and the needle for
// windDirectionNow (0 up, 90 right) and remembers it.
void drawWindNeedle(Console& console, WindRoseState& rose, const SessionSettings& settings,
                    const MeasurementState& measurement);

// Blanks the wind-rose box; the remembered needle stays.
void clearWindDisplay(Console& console);

}  // namespace wx
