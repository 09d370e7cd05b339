// The period value table in text rows 53-59 of the graphics screen: the period's
// means, the wind direction by name, the sea-level pressure and its tendency,
// vapour pressure and dew point, the reception counts. The end of every period
// shows it and records the period's line; a full redraw of the screen repaints it.
#pragma once

#include <functional>

#include "config/session.h"
#include "config/station.h"
#include "os/clock.h"
#include "processing/measurement.h"
#include "recording/data_file.h"
#include "screen/console.h"

namespace wx {

// What the table reads and writes, all belonging to the run in progress.
struct PeriodOutputContext {
  Console& console;
  Clock& clock;
  const SessionSettings& settings;
  const ChannelTable& channels;
  const StationParameters& parameters;
  MeasurementState& measurement;  // the line write may set windSpeed to -99.9
  const AcquisitionCounters& counters;
  const PressureHistory& pressure;
  const float& periodCount;
  float& poorReceptionPeriods;  // periods from the sixth on with more than 50 % rejected
  RecordingState& recording;
  std::function<void()> clearWindDisplay;  // blanks the wind rose
};

// Once per period, after the charts: shows the table, writes the period's line
// with the time shown, and counts a period of poor reception.
void endOfPeriodOutput(PeriodOutputContext& context);

// After a full redraw of the screen: shows the table as the values stand, without
// writing a line or counting.
void repaintPeriodValues(PeriodOutputContext& context);

// The compass name (1-16) of a wind direction in degrees, by sectors of 22.5
// degrees centred on the names; " N " for anything outside 11.25 to 348.75.
int directionSector(float degrees);

}  // namespace wx
