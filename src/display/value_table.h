// The period value table in text rows 53-59 of the graphics screen: the period's
// means, the wind direction by name, the sea-level pressure and its tendency,
// vapour pressure and dew point, the reception counts. It shows a period's
// record: the end of every period shows the period just closed before its line
// is written; a full redraw of the screen shows the values as they stand.
#pragma once

#include "config/session.h"
#include "config/station.h"
#include "processing/period_result.h"
#include "screen/console.h"

namespace wx {

// Shows the record and blanks the wind rose; channels give the cells' columns
// and colours, settings the direction's names and the wind speed's colour.
void showValueTable(Console& console, const PeriodResult& period, const ChannelTable& channels,
                    const SessionSettings& settings);

// The count of periods of poor reception, in its cell.
void showPoorReceptionCount(Console& console, float count);

// The period's length in minutes, in its cell: at the end of every period and
// whenever the operator halves or doubles it.
void showAveragingTime(Console& console, float minutes);

}  // namespace wx
