#include "acquisition/wiring.h"

#include "display/charts.h"
#include "display/display_context.h"
#include "display/hour_marks.h"
#include "display/layout.h"
#include "display/wind_rose.h"
#include "processing/tendency.h"
#include "recording/ram_drive.h"
#include "recording/value_table.h"

namespace wx {
namespace {

PeriodOutputContext outputContext(RunRecord& r, Platform& p) {
  return {p.console,    p.clock,         r.settings,      r.channels,
          r.parameters, r.measurement,   r.counters,      r.pressure,
          r.periodCount, r.poorReceptionPeriods, r.recording, [&p] { clearWindDisplay(p.console); }};
}

DisplayContext displayContext(RunRecord& r, Platform& p) {
  return {p.console,  r.chart,    r.hourMarkers, r.windRose,    r.channels,
          r.parameters, r.settings, r.measurement, [&r, &p] {
            PeriodOutputContext out = outputContext(r, p);
            repaintPeriodValues(out);
          }};
}

}  // namespace

PeriodOperations makePeriodOperations(Platform& p) {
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
  ops.endOfPeriodOutput = [&p](RunRecord& r) {
    PeriodOutputContext out = outputContext(r, p);
    endOfPeriodOutput(out);
  };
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
