// The period value table in text rows 53-59 of the graphics screen: the period's
// means, the wind direction by name, the sea-level pressure and its tendency,
// vapour pressure and dew point, the reception counts. The end of every period
// shows it before the period's line is written; a full redraw of the screen
// repaints it.
#pragma once

#include <string>

#include "config/session.h"
#include "config/station.h"
#include "os/clock.h"
#include "processing/measurement.h"
#include "screen/console.h"

namespace wx {

// What the table reads, all belonging to the run in progress.
struct ValueTableContext {
  Console& console;
  Clock& clock;
  const SessionSettings& settings;
  const ChannelTable& channels;
  const StationParameters& parameters;
  const MeasurementState& measurement;
  const AcquisitionCounters& counters;
  const PressureHistory& pressure;
  const float& periodCount;
  float& poorReceptionPeriods;  // periods from the sixth on with more than 50 % rejected
};

// What the table showed that the rest of the period's output goes on with.
struct TableShown {
  std::string timeText;      // the time of day shown, which the period's line carries
  float rejectionShare = 0;  // per cent of the period's reads rejected
  // The derived values as shown, in code page 437 with their blanks; empty
  // where the table shows none.
  std::string seaLevelPressure;
  std::string pressureTendency;  // the last one that was not 0
  std::string vapourPressure;
  std::string dewPoint;
  std::string windDirection;
};

// Once per period, after the charts: shows the table and blanks the wind rose.
TableShown showValueTable(const ValueTableContext& context);

// Once per period, after its line: counts a period of poor reception and shows
// the count.
void countPoorReception(const ValueTableContext& context, const TableShown& shown);

// After a full redraw of the screen: shows the table as the values stand,
// without counting.
void repaintPeriodValues(const ValueTableContext& context);

// The compass name (1-16) of a wind direction in degrees, by sectors of 22.5
// degrees centred on the names; " N " for anything outside 11.25 to 348.75.
int directionSector(float degrees);

}  // namespace wx
