#include "wx42/wiring.h"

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

PeriodInputs periodInputs(const RunRecord& r) {
  return {.settings = r.settings,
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
          // The values as they stand, the running period's counts and the
          // time now included; nothing is counted or written.
          .repaintPeriodValues =
              [&r, &p] {
                showValueTable(p.console, closePeriod(periodInputs(r), p.clock.read()), r.channels, r.settings);
                showPoorReceptionCount(p.console, r.poorReceptionPeriods);
              }};
}

// The output at the end of every period, after the charts: the period closed
// into its record, the value table showing it, its line, the count of periods
// of poor reception, the latest word about the run's files (or else what is
// wrong on the network), and the record for everyone else who takes periods.
void endOfPeriodOutput(RunRecord& r, Platform& p, PeriodConsumer& consumers, const NetworkOutput* network) {
  const PeriodResult period = closePeriod(periodInputs(r), p.clock.read());
  showValueTable(p.console, period, r.channels, r.settings);
  // The marker of a speed not measured stays in the record until a period
  // measures it again.
  if (writePeriodLine(r.recording, r.settings, dataLine(period)) && !period.windSpeedMeasured) {
    r.measurement.windSpeed = kNoValue;
  }
  r.poorReceptionPeriods = period.poorReceptionPeriods;
  showPoorReceptionCount(p.console, r.poorReceptionPeriods);
  std::string networkNotice;
  if (network) {
    for (const std::string& problem : network->problems()) {
      networkNotice += (networkNotice.empty() ? "" : "; ") + problem;
    }
  }
  showRecordingNotice(p.console, r.recording, networkNotice);
  consumers.periodClosed(period);
}

}  // namespace

PeriodOperations makePeriodOperations(Platform& p, PeriodConsumer& consumers, const NetworkOutput* network) {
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
  ops.endOfPeriodOutput = [&p, &consumers, network](RunRecord& r) { endOfPeriodOutput(r, p, consumers, network); };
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
