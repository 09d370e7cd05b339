#include "acquisition/main_cycle.h"

#include <string>
#include <vector>

#include "acquisition/dialog.h"
#include "acquisition/reception_test.h"
#include "acquisition/serial_link.h"
#include "recording/ram_drive.h"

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

std::string number(float value) { return EventLog::number(value); }

// After the dialog, before anything is received: the run's files, and what
// their start had to do told on the screen and in the log.
void startRunRecording(RunRecord& run, const RunServices& services, bool afterRestart) {
  const SessionSettings& s = run.settings;
  std::vector<std::string> notices;
  run.recording = startRecording(s, services.ramDrive, afterRestart, notices);
  run.recording.log = &services.log;
  for (const std::string& n : notices) {
    services.log.write(n);
    run.recording.notice += (run.recording.notice.empty() ? "" : "; ") + n;
  }
  run.recording.noticeChanged = !notices.empty();
  const RunFiles* f = run.recording.files.get();
  const bool ramDrive = f && !f->ramName.empty();
  const std::string interval = copyIntervalText(s.averagingCount);
  services.log.write(std::string("run started: ") + (s.testRun ? "test run, " : "") + "periods of " +
                     number(s.averagingCount / 120.0f) + " minutes, data file " + (f ? f->dataName : "none") +
                     ", RAM-drive file " + (ramDrive ? f->ramName : "none") +
                     (ramDrive && !interval.empty() ? " (copied to the data file every " +
                                                         number(kSafetyCopyInterval) + " periods, " + interval + ")"
                                                   : ""));
}

void receptionTest(RunRecord& run, Platform& p, const RunServices& services) {
  const std::string& port = run.settings.portNumber;
  const std::size_t n = port.empty() ? 1 : static_cast<std::size_t>(port[0] - '0');
  services.log.write("reception test on COM" + port + " (" + services.comPaths.at(n < 4 ? n : 1) + ")");
  const float sets = runReceptionTest(p, run);
  services.log.write("port open, reception test passed after " + number(sets) + " value sets");
}

// What the periods since the last summary brought; logged at most once an hour.
struct PeriodSummary {
  std::string hour;  // of the program's clock at the last summary
  float periods = 0;
  float rejected = 0;
};

void logHourlySummary(PeriodSummary& summary, const RunRecord& run, Clock& clock, const EventLog& log) {
  const std::string hour = clock.timeOfDay().substr(0, 2);
  if (hour == summary.hour) return;
  log.write("periods: " + number(run.periodCount) + " written in this run, " + number(summary.periods) +
            " since the last summary with " + number(summary.rejected) + " value sets rejected");
  summary = {hour, 0, 0};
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
               const AcquisitionOperations& acquisitionOps, const RunServices& services, bool afterRestart) {
  closePort(p.serial);
  runSetupDialog(p, run);
  startRunRecording(run, services, afterRestart);
  services.consumers.runStarted({run.settings, run.channels, run.parameters, p.clock.read().epochSeconds});
  if (!run.settings.testRun) receptionTest(run, p, services);

  // The start-up value set only places the chart scales: one set, not a period.
  // "n" here just ends that set; "2" and "4" pressed meanwhile are undone.
  run.savedAveragingCount = run.settings.averagingCount;
  run.settings.averagingCount = 1;
  acquirePeriod(run, p, acquisitionOps, &services.pace);
  run.settings.averagingCount = run.savedAveragingCount;

  periodOps.initChartScales(run);
  periodOps.drawScreenLayout(run);

  PeriodSummary summary;
  while (!acquirePeriod(run, p, acquisitionOps, &services.pace)) {
    // The period's counts for the summary, before finishing it resets them.
    summary.periods += 1;
    summary.rejected += run.counters.rejectedInPeriod;
    finishPeriodCycle(run, p, periodOps);
    services.snapshots.take();
    logHourlySummary(summary, run, p.clock, services.log);
  }

  // Restart: the run's period was cut short and is not counted. Its lines reach
  // its data file before the new run begins.
  endBeforeRestart(run.recording);
  services.log.write("restart (key n): " + linesKept(run.recording));
  closePort(p.serial);
  restartPrompt(p);
}

void runMainCycle(Platform& p, const PeriodOperations& periodOps, const AcquisitionOperations& acquisitionOps,
                  const RunServices& services, std::unique_ptr<RunRecord>& run) {
  for (bool afterRestart = false;; afterRestart = true) {
    // A fresh record per run: nothing of an earlier run survives by accident.
    run = std::make_unique<RunRecord>();
    runOneRun(*run, p, periodOps, acquisitionOps, services, afterRestart);
  }
}

}  // namespace wx
