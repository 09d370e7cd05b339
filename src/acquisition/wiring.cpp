/*
 * Turns functions that want separate pieces of a run into callables that take the whole run
 * record, ready for the acquisition to call. The lambdas hold the platform by reference and get
 * the record anew at each call, so the platform must outlive the returned operations, while
 * nothing in them is tied to one run. Two builders match the record's fields to the contexts the
 * display functions ask for. The end of a period is the one operation with logic of its own: what
 * the value table showed is handed on to the data line, the reception count and the network
 * report.
 */
#include "acquisition/wiring.h"

#include "acquisition/network_report.h"
#include "display/charts.h"
#include "display/display_context.h"
#include "display/hour_marks.h"
#include "display/layout.h"
#include "display/value_table.h"
#include "display/wind_rose.h"
#include "processing/tendency.h"
#include "recording/data_file.h"
#include "recording/ram_drive.h"

namespace wx {
namespace {

// Designated initializers must follow the order in which the struct declares its members, so a new
// member goes in at its declared place.
ValueTableContext valueTableContext(RunRecord& r, Platform& p) {
  return {.console = p.console,
          .clock = p.clock,
          .settings = r.settings,
          .channels = r.channels,
          .parameters = r.parameters,
          .measurement = r.measurement,
          .counters = r.counters,
          .pressure = r.pressure,
          .periodCount = r.periodCount,
          .poorReceptionPeriods = r.poorReceptionPeriods};
}

DisplayContext displayContext(RunRecord& r, Platform& p) {
  return {.console = p.console,
          .chart = r.chart,
          .hourMarkers = r.hourMarkers,
          .windRose = r.windRose,
          .channels = r.channels,
          .parameters = r.parameters,
          .settings = r.settings,
          .measurement = r.measurement,
          .valueTable = valueTableContext(r, p)};
}

// The output at the end of every period, after the charts: the value table, the
// period's line with the time the table shows, the count of periods of poor
// reception, the latest word about the run's files (or else what is wrong on
// the network), and the period for the network.
void endOfPeriodOutput(RunRecord& r, Platform& p, NetworkOutput* network) {
  // One context serves both the table and the reception count below.
  const ValueTableContext table = valueTableContext(r, p);
  // The table comes first because the steps below use its result: the data line takes the time
  // text, and the count and the report take the whole of it.
  const TableShown shown = showValueTable(table);
  const std::string line =
      writePeriodLine(r.recording, r.periodCount, shown.timeText, p.clock, r.settings, r.channels, r.measurement);
  countPoorReception(table, shown);
  std::string networkNotice;
  if (network) {
    // Several problems become one text, "a; b" for a and b. It stays empty without a network or
    // without problems.
    for (const std::string& problem : network->problems()) {
      networkNotice += (networkNotice.empty() ? "" : "; ") + problem;
    }
  }
  showRecordingNotice(p.console, r.recording, networkNotice);
  if (network) {
    // A period without a report sends nothing. Only the report is moved from; the line is a string
    // of its own.
    if (std::optional<PeriodReport> report = periodReport(r, line, shown)) network->period(std::move(*report), line);
  }
}

}  // namespace

PeriodOperations makePeriodOperations(Platform& p, NetworkOutput* network) {
  PeriodOperations ops;
  ops.initChartScales = [](RunRecord& r) { initChartScales(r.chart, r.measurement, r.channels, r.parameters); };
  ops.drawScreenLayout = [&p](RunRecord& r) {
    drawScreenLayout(p.console, r.channels, r.settings, r.chart.temperatureOffset, r.chart.pressureOffset);
  };
  ops.addHourMarker = [&p](RunRecord& r, const std::string& hour) {
    addHourMarker(p.console, r.hourMarkers, r.chart, r.settings, hour);
  };
  ops.plotPeriod = [&p](RunRecord& r) {
    DisplayContext d = displayContext(r, p);
    plotPeriod(d);
  };
  // The network pointer is captured by value and may be null; endOfPeriodOutput tests it before
  // each use.
  ops.endOfPeriodOutput = [&p, network](RunRecord& r) { endOfPeriodOutput(r, p, network); };
  ops.updatePressureTendency = [&p](RunRecord& r) {
    updatePressureTendency(r.pressure, r.measurement, r.channels, p.clock);
  };
  ops.scrollCharts = [&p](RunRecord& r) {
    DisplayContext d = displayContext(r, p);
    scrollCharts(d);
  };
  return ops;
}

AcquisitionOperations makeAcquisitionOperations(Platform& p) {
  AcquisitionOperations ops;
  ops.drawWindNeedle = [&p](RunRecord& r) { drawWindNeedle(p.console, r.windRose, r.settings, r.measurement); };
  ops.clearWindDisplay = [&p](RunRecord&) { clearWindDisplay(p.console); };
  ops.redrawCharts = [&p](RunRecord& r) {
    DisplayContext d = displayContext(r, p);
    redrawCharts(d);
  };
  ops.safetyCopy = [](RunRecord& r) { safetyCopy(r.recording, r.settings); };
  ops.transferAndExit = [&p](RunRecord& r) { transferAndExit(p.console, r.recording, r.settings); };
  return ops;
}

}  // namespace wx
