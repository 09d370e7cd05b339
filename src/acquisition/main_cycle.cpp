#include "acquisition/main_cycle.h"

#include "acquisition/dialog.h"
#include "acquisition/reception_test.h"
#include "acquisition/serial_link.h"
#include "base/errors.h"

namespace wx {
namespace {

constexpr float kPeriodsWithTendency = 120;  // periods of a minute or longer

void restartPrompt(Platform& p) {
  p.console.textScreen();
  signalTone(p.tones, p.random);
  p.console.print("NEUSTART ENTER");
  // A file of answers that has none left for the new dialog ends the program
  // here, as the end of typed input does.
  if (!p.answers.more()) throw EndOfInput{};
  p.answers.read(p.console, "NEUSTART ENTER");  // whatever is typed is ignored
}

}  // namespace

void finishPeriodCycle(RunRecord& run, Platform& p, const PeriodOperations& ops) {
  run.periodCount += 1;
  run.chart.periodIndex += 1;

  // The first period only records the hour: a mark needs a previous period.
  const std::string hour = p.clock.timeOfDay().substr(0, 2);
  if (run.periodCount > 1 && hour != run.lastHour) ops.addHourMarker(run, hour);
  run.lastHour = hour;

  ops.plotPeriod(run);
  ops.endOfPeriodOutput(run);
  if (run.settings.averagingCount >= kPeriodsWithTendency) ops.updatePressureTendency(run);
  if (run.chart.periodIndex == run.settings.chartCapacity) ops.scrollCharts(run);
  run.counters.attemptsInPeriod = 0;
  run.counters.rejectedInPeriod = 0;
}

void runOneRun(RunRecord& run, Platform& p, const PeriodOperations& periodOps,
               const AcquisitionOperations& acquisitionOps, const MainCycleHooks& hooks) {
  closePort(p.serial);
  runSetupDialog(p, run);
  if (hooks.dialogDone) hooks.dialogDone(run);
  if (!run.settings.testRun) {
    if (hooks.receptionStarts) hooks.receptionStarts(run);
    const float sets = runReceptionTest(p, run);
    if (hooks.receptionPassed) hooks.receptionPassed(run, sets);
  }

  // The start-up value set only places the chart scales: one set, not a period.
  // "n" here just ends that set; "2" and "4" pressed meanwhile are undone.
  run.savedAveragingCount = run.settings.averagingCount;
  run.settings.averagingCount = 1;
  acquirePeriod(run, p, acquisitionOps, hooks.acquisition);
  run.settings.averagingCount = run.savedAveragingCount;

  periodOps.initChartScales(run);
  periodOps.drawScreenLayout(run);

  while (!acquirePeriod(run, p, acquisitionOps, hooks.acquisition)) {
    finishPeriodCycle(run, p, periodOps);
    if (hooks.periodDone) hooks.periodDone(run);
  }

  // Restart: the run's period was cut short and is not counted.
  if (hooks.beforeRestart) hooks.beforeRestart(run);
  closePort(p.serial);
  restartPrompt(p);
}

void runMainCycle(Platform& p, const PeriodOperations& periodOps, const AcquisitionOperations& acquisitionOps,
                  const MainCycleHooks& hooks, std::unique_ptr<RunRecord>& run) {
  for (;;) {
    // A fresh record per run: nothing of an earlier run survives by accident.
    run = std::make_unique<RunRecord>();
    runOneRun(*run, p, periodOps, acquisitionOps, hooks);
  }
}

}  // namespace wx
