// The period value table, cell by cell.
#include "display/value_table.h"

#include <cmath>
#include <string_view>

#include "display/geometry.h"
#include "display/wind_rose.h"
#include "text/number_format.h"

namespace wx {
namespace {

// A channel index as configured, or 0 when it names no channel.
int channelIndex(float index) {
  int i = roundHalfEven(index);
  return i >= 1 && i <= kMaxChannels ? i : 0;
}

void printAt(Console& console, float row, float column, std::string_view text) {
  console.locate(row, column);
  console.print(text);
}

}  // namespace

TableShown showValueTable(const ValueTableContext& ctx) {
  Console& con = ctx.console;
  const SessionSettings& s = ctx.settings;
  const ChannelTable& ch = ctx.channels;
  const MeasurementState& m = ctx.measurement;

  // Always eight cells: a missing channel shows 0.0 in colour 0, unseen on black.
  for (int i = 1; i <= kMaxChannels; ++i) {
    con.setColour(ch.channels[i].colour);
    printAt(con, kTableMeanRow, slotColumn(i), formatPicture(m.channelMean[i], "####.#"));
  }

  TableShown shown;
  if (s.measureWindDirection) {
    if (int w = channelIndex(static_cast<float>(ch.windDirectionChannel))) {
      con.setColour(ch.channels[w].colour);
      shown.windDirection = s.directionNames[directionSector(m.channelMean[w])];
      printAt(con, kTableDerivedRow, slotColumn(w), shown.windDirection);
    }
  }

  clearWindDisplay(con);

  shown.timeText = ctx.clock.timeOfDay();
  con.setColour(15);
  printAt(con, kTableNameRow, kStatusColumn, shown.timeText);

  const AcquisitionCounters& n = ctx.counters;
  con.setColour(13);
  printAt(con, kTableNameRow, 67, formatPicture(n.rejectedInPeriod, "####"));
  // No value set read yet (a repaint right after the counts were reset): no share.
  float share = n.attemptsInPeriod > 0 ? n.rejectedInPeriod * 100 / n.attemptsInPeriod : 0.0f;
  if (share > 100) share = 100;
  shown.rejectionShare = share;
  printAt(con, kTableMeanRow, 67, formatPicture(share, "###.##"));

  con.setColour(15);
  printAt(con, kTableMeanRow, 59, formatFree(ctx.periodCount));
  printAt(con, kTableDerivedRow, 61, formatPicture(s.averagingCount / 120, "#.##"));

  if (s.measureWindSpeed) {
    con.setColour(s.windSpeedColour);
    printAt(con, kTableLastRow, 68, formatPicture(m.windSpeed, "###.#"));
  } else {
    printAt(con, kTableLastRow, 68, "     ");
  }

  if (int p = channelIndex(static_cast<float>(ch.pressureChannel))) {
    // Reduction to sea level with the mean temperature of the air column.
    const float h = s.stationHeight;
    const float t = m.channelMean[channelIndex(ctx.parameters.temperatureChannel)] + 0.003f * h + 273;
    float p0 = m.channelMean[p] / std::exp(-9.81f * h / (287 * t));
    // A mean near the float limit, or an air column at 0 K, leaves no number
    // to show: the marker of a missing value keeps the cell's width.
    if (!std::isfinite(p0)) p0 = kNoValue;
    con.setColour(ch.channels[p].colour);
    shown.seaLevelPressure = formatPicture(p0, "####.#");
    printAt(con, kTableDerivedRow, slotColumn(p), shown.seaLevelPressure);
    // A tendency back at 0 leaves its last value standing.
    if (ctx.pressure.pressureTendency != 0) {
      shown.pressureTendency = formatPicture(ctx.pressure.pressureTendency, "####.#");
      printAt(con, kTableLastRow, slotColumn(p), shown.pressureTendency);
    }
  }

  if (int f = channelIndex(m.humidityChannel)) {
    // The humidity cells take the channel's number as their colour, not its
    // configured colour; yellow marks sultry air.
    con.setColour(m.vapourPressure > 17.0f ? 14.0f : m.humidityChannel);
    shown.vapourPressure = formatPicture(m.vapourPressure, "####.#");
    printAt(con, kTableDerivedRow, slotColumn(f), shown.vapourPressure);
    con.setColour(m.humidityChannel);
    shown.dewPoint = formatPicture(m.dewPoint, "####.#");
    printAt(con, kTableLastRow, slotColumn(f), shown.dewPoint);
  }
  return shown;
}

namespace {

void showPoorReception(const ValueTableContext& ctx) {
  ctx.console.setColour(13);
  printAt(ctx.console, kTableDerivedRow, 70, formatFree(ctx.poorReceptionPeriods));
}

}  // namespace

int directionSector(float degrees) {
  for (int k = 2; k <= 16; ++k) {
    const float from = 11.25f + 22.5f * static_cast<float>(k - 2);
    const float to = 11.25f + 22.5f * static_cast<float>(k - 1);
    if (from <= degrees && degrees < to) return k;
  }
  return 1;
}

void countPoorReception(const ValueTableContext& ctx, const TableShown& shown) {
  // The first five periods settle the link and never count as poor.
  if (ctx.periodCount > 5 && shown.rejectionShare > 50) ctx.poorReceptionPeriods += 1;
  showPoorReception(ctx);
}

void repaintPeriodValues(const ValueTableContext& ctx) {
  showValueTable(ctx);
  showPoorReception(ctx);
}

}  // namespace wx
