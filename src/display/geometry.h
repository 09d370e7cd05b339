// Where things sit on the 640 x 480 graphics screen, shared by the layout, the
// charts, the hour marks, the progress strip and the value table. Pixels run
// from the top left; text rows and columns count from 1, 8 x 8 pixels each.
#pragma once

namespace wx {

// Text row r covers pixel rows 8r - 8 to 8r - 1; its bottom edge is at 8r.
inline constexpr float kCellHeight = 8;
constexpr float rowBottomEdge(float row) { return kCellHeight * row; }
// The grid lines and the scales' marks run half a cell above a text row's
// bottom edge, through the middle of the row that labels them.
inline constexpr float kHalfCell = kCellHeight / 2;
// The grid lines' colour: a channel drawn in it would vanish, so it is not charted.
inline constexpr int kGridColour = 8;

// The chart: one pixel column per period, period p at x = p + kChartLeft.
inline constexpr int kChartColumns = 544;
inline constexpr int kChartColumnsKept = 400;  // a full chart scrolls back to the newest 400
inline constexpr int kChartScrollColumns = kChartColumns - kChartColumnsKept;
inline constexpr float kChartLeft = 49;
// The frame's bottom edge and last grid line; the wind-speed bars and the
// percentages start here.
inline constexpr float kChartBottom = 396;

// The chart's scales. Temperature (degrees) and pressure (hPa) share one of
// 10 pixels a unit, a grid line every 4 units; each scale's offset lies on the
// grid line through its text row, labelled at the left (temperature) or right
// (pressure) edge.
inline constexpr float kScalePixelsPerUnit = 10;
inline constexpr float kScaleGridUnits = 4;
inline constexpr float kTemperatureOffsetRow = 30;
inline constexpr float kPressureOffsetRow = 20;
// Humidity and other percentages: 0 % on the chart's bottom edge, 100 % this
// many pixels above it.
inline constexpr float kPercentageSpan = 200;
// Wind direction: 0 degrees on the grid line through text row 35, 100 degrees
// every five text rows above it; a dash reaches this far above and below.
inline constexpr float kDirectionZeroY = rowBottomEdge(35) - kHalfCell;
inline constexpr float kDirectionPixelsPerDegree = 0.4f;
inline constexpr float kDirectionDashHalf = 3;
// Wind speed: bars up from the chart's bottom edge, 2 units of speed a grid line.
inline constexpr float kWindSpeedPixelsPerUnit = 20;
// The balance bars hang from the grid line through text row 10, one unit of
// balance per half grid line; each leaves a point of this colour on it.
inline constexpr float kBalanceRow = 10;
inline constexpr float kBalanceBaseline = rowBottomEdge(kBalanceRow) - kHalfCell;
inline constexpr float kBalancePixelsPerUnit = 20;
inline constexpr float kBalanceBaselineColour = 15;

// The hour labels, in the text row under the chart.
inline constexpr float kHourLabelRow = 51;

// The progress strip at the left edge: pixel columns 0 and 1 fill up from the
// chart bottom as a period's value sets arrive; end marks at both ends.
inline constexpr float kProgressBottom = kChartBottom;

// The value table under the chart: eight channel slots of seven text columns,
// then the status cells. Its four text rows:
inline constexpr float kTableNameRow = 53;     // channel names; time of day, rejected sets
inline constexpr float kTableMeanRow = 55;     // units, then the period means; period count, rejected share
inline constexpr float kTableDerivedRow = 57;  // wind direction, sea-level pressure, vapour pressure; period length
inline constexpr float kTableLastRow = 59;     // pressure tendency, dew point; wind speed
inline constexpr float kStatusColumn = 57;     // the status cells' labels on the left; the time of day
inline constexpr float kPeriodNumberColumn = 59;   // row 55: the period's number
inline constexpr float kAveragingTimeColumn = 61;  // row 57: the period's length in minutes
inline constexpr float kRejectedColumn = 67;       // rows 53 and 55: value sets rejected, their share
inline constexpr float kWindSpeedColumn = 68;      // row 59: the wind speed
inline constexpr float kPoorReceptionColumn = 70;  // row 57: periods of poor reception
constexpr float slotColumn(int channel) { return static_cast<float>(7 * channel - 6); }

// Text row 1 over the chart, the acquisition's own: the live values of every
// accepted value set, messages, the rejection mark and the tolerance.
inline constexpr float kStatusRow = 1;
constexpr float liveValueColumn(int channel) { return static_cast<float>(6 * channel + 2); }
inline constexpr float kRaiseMessageColumn = 8;  // the tolerance raised automatically
inline constexpr float kSirenMessageColumn = 9;  // the alarm at a tolerance of 200
inline constexpr float kVoltageMessageColumn = 10;
inline constexpr float kRejectMarkColumn = 75;   // "F" for a rejected value set
inline constexpr float kToleranceColumn = 76;

// The reception test's text screen.
inline constexpr float kReceptionTitleRow = 10;
inline constexpr float kReceptionAttemptRow = 11;  // the set's number; the bad-reception message
inline constexpr float kReceptionSetRow = 13;      // the warning, then each set's channel bytes
inline constexpr float kReceptionColumn = 20;
inline constexpr float kReceptionTitleColumn = 10;

}  // namespace wx
