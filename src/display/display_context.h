// The records the chart operations read and write, gathered by reference so the
// entry point can hand one run's state to them in a single argument.
#pragma once

#include <functional>

#include "config/session.h"
#include "config/station.h"
#include "display/chart_state.h"
#include "processing/measurement.h"
#include "screen/console.h"

namespace wx {

struct DisplayContext {
  Console& console;
  ChartState& chart;
  HourMarkerList& hourMarkers;
  WindRoseState& windRose;
  const ChannelTable& channels;
  const StationParameters& parameters;
  const SessionSettings& settings;
  const MeasurementState& measurement;
  // Shows the value table again after a full redraw has wiped it, with the
  // values as they stand; counts and records nothing.
  std::function<void()> repaintPeriodValues;
};

}  // namespace wx
