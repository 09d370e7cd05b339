// The period value table, cell by cell.
#include "display/value_table.h"

#include <string_view>

#include "display/geometry.h"
#include "display/wind_rose.h"
#include "text/number_format.h"

namespace wx {
namespace {

void printAt(Console& console, float row, float column, std::string_view text) {
  console.locate(row, column);
  console.print(text);
}

}  // namespace

void showValueTable(Console& con, const PeriodResult& r, const ChannelTable& ch, const SessionSettings& s) {
  // Always eight cells: a missing channel shows 0.0 in colour 0, unseen on black.
  for (int i = 1; i <= kMaxChannels; ++i) {
    con.setColour(ch.channels[i].colour);
    printAt(con, kTableMeanRow, slotColumn(i), formatPicture(orNoValue(r.channelMean[i]), "####.#"));
  }

  if (r.windDirectionMeasured) {
    const int w = channelIndex(static_cast<float>(ch.windDirectionChannel));
    con.setColour(ch.channels[w].colour);
    // A period without a direction shows the first name, as any mean below 11.25 degrees does.
    printAt(con, kTableDerivedRow, slotColumn(w), s.directionNames[r.windDirectionSector.value_or(1)]);
  }

  clearWindDisplay(con);

  con.setColour(15);
  printAt(con, kTableNameRow, kStatusColumn, r.time.timeOfDay);

  con.setColour(13);
  printAt(con, kTableNameRow, kRejectedColumn, formatPicture(r.rejected, "####"));
  printAt(con, kTableMeanRow, kRejectedColumn, formatPicture(r.rejectedPercent, "###.##"));

  con.setColour(15);
  printAt(con, kTableMeanRow, kPeriodNumberColumn, formatFree(r.periodNumber));
  showAveragingTime(con, r.averagingMinutes);

  if (r.windSpeedMeasured) {
    con.setColour(s.windSpeedColour);
    printAt(con, kTableLastRow, kWindSpeedColumn, formatPicture(orNoValue(r.windSpeed), "###.#"));
  } else {
    printAt(con, kTableLastRow, kWindSpeedColumn, "     ");
  }

  if (const int p = channelIndex(static_cast<float>(ch.pressureChannel))) {
    con.setColour(ch.channels[p].colour);
    printAt(con, kTableDerivedRow, slotColumn(p), formatPicture(orNoValue(r.seaLevelPressure), "####.#"));
    // A tendency back at 0 leaves its last value standing.
    if (r.pressureTendencyFound) {
      printAt(con, kTableLastRow, slotColumn(p), formatPicture(orNoValue(r.pressureTendency), "####.#"));
    }
  }

  if (const int f = r.humidityChannel) {
    // The humidity cells take the channel's number as their colour, not its
    // configured colour; yellow marks sultry air.
    const float vapour = orNoValue(r.vapourPressure);
    con.setColour(vapour > 17.0f ? 14.0f : static_cast<float>(f));
    printAt(con, kTableDerivedRow, slotColumn(f), formatPicture(vapour, "####.#"));
    con.setColour(static_cast<float>(f));
    printAt(con, kTableLastRow, slotColumn(f), formatPicture(orNoValue(r.dewPoint), "####.#"));
  }
}

void showPoorReceptionCount(Console& console, float count) {
  console.setColour(13);
  printAt(console, kTableDerivedRow, kPoorReceptionColumn, formatFree(count));
}

void showAveragingTime(Console& console, float minutes) {
  console.setColour(15);
  printAt(console, kTableDerivedRow, kAveragingTimeColumn, formatPicture(minutes, "#.##"));
}

}  // namespace wx
