// The channel charts: one pixel column per averaging period with the channel
// traces, the wind-direction dashes, the wind-speed and balance bars. Every
// plotted position is stored so the chart can be drawn again after a scale
// step, the redraw key or a scroll.
#pragma once

#include "display/display_context.h"

namespace wx {

// Places the temperature and pressure scales from the current period means.
void initChartScales(ChartState& chart, const MeasurementState& measurement, const ChannelTable& channels,
                     const StationParameters& parameters);

// Plots the period at chart.periodIndex (raised by the caller). Steps a scale
// and redraws the screen when a trace reaches the top or bottom of the chart.
void plotPeriod(DisplayContext& ctx);

// Moves the stored traces of every channel on the given scale (Temperature or
// Pressure) by 80 * step pixels, then redraws.
void shiftTraces(DisplayContext& ctx, ChartRule scale, float step);

// Clears the screen and draws layout, hour marks, bars, traces and the value
// table from memory.
void redrawCharts(DisplayContext& ctx);

// For a full chart: keeps the newest 400 periods at the left edge, redraws and
// sets periodIndex to 400.
void scrollCharts(DisplayContext& ctx);

}  // namespace wx
