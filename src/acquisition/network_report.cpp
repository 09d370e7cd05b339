/*
 * Builds network reports by copying from the run record, reading the measured values back from the
 * written data line, and taking derived figures as the texts already on screen. Both report
 * builders pass screen text through one helper that trims it and converts it to UTF-8.
 */
#include "acquisition/network_report.h"

#include "export/data_export.h"
#include "screen/cp437.h"

namespace wx {
namespace {

// Blanks inside the text stay; " N " gives "N", and an all-blank field gives an empty string.
std::string shownText(const std::string& cp437) {
  const std::size_t first = cp437.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return cp437ToUtf8(cp437.substr(first, cp437.find_last_not_of(' ') - first + 1));
}

}  // namespace

ReportChannels reportChannels(const ChannelTable& table, const SessionSettings& settings) {
  ReportChannels out;
  // The anemometer stays the same for the whole run.
  out.windSpeedUnit = settings.anemometerType == 0 ? "U/min" : "m/s";
  out.columns = channelColumns(table);
  // Channels count from 1; the second bound stops a larger channelCount from indexing past
  // kMaxChannels.
  for (int c = 1; c <= table.channelCount && c <= kMaxChannels; ++c) {
    const ChannelDef& def = table.channels[static_cast<std::size_t>(c)];
    out.channels.push_back({.number = c, .name = shownText(def.name), .unit = shownText(def.unit), .type = def.type});
  }
  return out;
}

std::optional<PeriodReport> periodReport(const RunRecord& run, const std::string& line, const TableShown& shown) {
  PeriodReport r;
  std::string why;
  if (!parseDataLine(line, run.channels.channelCount, r.line, why)) return std::nullopt;
  r.time = isoLocalTime(r.line);
  r.epochSeconds = lineEpochSeconds(r.line);
  r.periodNumber = run.periodCount;
  // 120 value sets make a minute: the dialog's default of 480 gives 4.
  r.averagingMinutes = run.settings.averagingCount / 120;
  r.derived = {.seaLevelPressure = shownText(shown.seaLevelPressure),
               .pressureTendency = shownText(shown.pressureTendency),
               .vapourPressure = shownText(shown.vapourPressure),
               .dewPoint = shownText(shown.dewPoint),
               .windDirection = shownText(shown.windDirection)};
  // Read these before finishPeriodCycle zeroes them at its end; periodCount, by contrast, is
  // raised at its start.
  r.valueSets = run.counters.attemptsInPeriod;
  r.rejected = run.counters.rejectedInPeriod;
  r.rejectedPercent = shown.rejectionShare;
  r.poorReceptionPeriods = run.poorReceptionPeriods;
  return r;
}

}  // namespace wx
