// Hour marks: a grey line through the chart at the first period of a new hour
// and the hour in two digits under the chart, remembered so they survive a
// redraw and move with the chart when it scrolls.
#pragma once

#include <string>

#include "config/session.h"
#include "display/chart_state.h"
#include "screen/console.h"

namespace wx {

// Marks the change of hour at the column of the period about to be plotted
// (chart.periodIndex already raised). hourText is "HH". With 360 value sets per
// period or more only every second change of hour is marked. A mark beyond the
// list's 30 drops the oldest stored one.
void addHourMarker(Console& console, HourMarkerList& markers, const ChartState& chart,
                   const SessionSettings& settings, const std::string& hourText);

// Draws every stored mark again; the label colours keep alternating from where
// they stood.
void redrawHourMarkers(Console& console, HourMarkerList& markers);

// Moves the marks with a chart scroll of 144 columns and drops those that
// would leave the chart on the left.
void shiftHourMarkers(HourMarkerList& markers);

}  // namespace wx
