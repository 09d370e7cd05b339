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
  // Shows the period value table again after the screen was cleared; the value
  // table belongs to the recording layer, which fills this in.
  std::function<void()> repaintPeriodValues;
};

}  // namespace wx
