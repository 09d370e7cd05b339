// wx42: records the value sets of a CONRAD telemetry weather station.
#include <chrono>
#include <cstdio>
#include <memory>

#include "acquisition/main_cycle.h"
#include "acquisition/wiring.h"
#include "app/program.h"
#include "base/errors.h"
#include "recording/data_file.h"
#include "recording/ram_drive.h"
#include "text/number_format.h"

namespace {

// Paces a test run to a number of value sets a second; 0 leaves it unpaced.
std::function<void()> testPacer(wx::ProgramContext& ctx) {
  const float rate = ctx.options.testRate;
  if (!(rate > 0)) return {};
  using Clock = std::chrono::steady_clock;
  const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
  return [&ctx, interval, next = Clock::now()]() mutable {
    for (auto now = Clock::now(); now < next; now = Clock::now()) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
      ctx.presenter.waitReadable(-1, static_cast<int>(ms) + 1);
    }
    next = std::max(next + interval, Clock::now() - interval);
  };
}

std::string number(float value) {
  std::string text = wx::formatFree(value);
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// How many lines of this run its data file holds, for the log.
std::string linesKept(const wx::RecordingState& recording) {
  if (!recording.files) return "nothing recorded";
  const wx::RunFiles& f = *recording.files;
  return std::to_string(f.lines) + (f.lines == 1 ? " line" : " lines") + " of the run in " + f.dataName;
}

// What the periods since the last summary brought; logged at most once an hour.
struct PeriodSummary {
  std::string hour;  // of the program's clock at the last summary
  float periods = 0;
  float rejected = 0;
};

}  // namespace

int main(int argc, char** argv) {
  return wx::runProgram(
      argc, argv, {"wx42", "Records the value sets of a CONRAD telemetry weather station.", true},
      [](wx::ProgramContext& ctx) {
        wx::Platform& p = ctx.platform;
        // Outlives the body: the end hook runs after the body has been left.
        auto current = std::make_shared<std::unique_ptr<wx::RunRecord>>();
        bool restarted = false;
        PeriodSummary summary;

        wx::MainCycleHooks hooks;
        hooks.acquisition.paceTestSet = testPacer(ctx);
        hooks.dialogDone = [&](wx::RunRecord& run) {
          std::vector<std::string> notices;
          const wx::SessionSettings& s = run.settings;
          run.recording =
              wx::startRecording(s, {ctx.options.ramDrivePath, ctx.options.ramDriveBase}, restarted, notices);
          run.recording.log = ctx.log;
          for (const std::string& n : notices) {
            ctx.log(n);
            run.recording.notice += (run.recording.notice.empty() ? "" : "; ") + n;
          }
          run.recording.noticeChanged = !notices.empty();
          const wx::RunFiles* f = run.recording.files.get();
          ctx.log(std::string("run started: ") + (s.testRun ? "test run, " : "") + "periods of " +
                  number(s.averagingCount / 120.0f) + " minutes, data file " + (f ? f->dataName : "none") +
                  ", RAM-drive file " + (f && !f->ramName.empty() ? f->ramName : "none"));
          summary = {};
        };
        hooks.receptionStarts = [&](wx::RunRecord& run) {
          const std::string& port = run.settings.portNumber;
          const std::size_t n = port.empty() ? 1 : static_cast<std::size_t>(port[0] - '0');
          ctx.log("reception test on COM" + port + " (" + ctx.options.comPaths.at(n < 4 ? n : 1) + ")");
        };
        hooks.receptionPassed = [&](wx::RunRecord&, float sets) {
          ctx.log("port open, reception test passed after " + number(sets) + " value sets");
        };
        hooks.periodDone = [&](wx::RunRecord& run) {
          ctx.snapshot();
          const std::string hour = p.clock.timeOfDay().substr(0, 2);
          if (hour != summary.hour) {
            ctx.log("periods: " + number(run.periodCount) + " written in this run, " + number(summary.periods) +
                    " since the last summary with " + number(summary.rejected) + " value sets rejected");
            summary = {hour, 0, 0};
          }
        };
        // Lines of the old run reach its data file before the new run begins.
        hooks.beforeRestart = [&](wx::RunRecord& run) {
          wx::endBeforeRestart(run.recording);
          ctx.log("restart (key n): " + linesKept(run.recording));
          restarted = true;
        };
        // However the program ends, the lines written since the last copy reach the disk.
        ctx.onEnd = [current] {
          if (*current) wx::finalCopy((*current)->recording);
        };
        ctx.endSummary = [current] { return *current ? linesKept((*current)->recording) : std::string(); };

        wx::PeriodOperations periodOps = wx::makePeriodOperations(p);
        // The period's counts, taken for the summary before the main cycle resets them.
        periodOps.endOfPeriodOutput = [&, output = periodOps.endOfPeriodOutput](wx::RunRecord& run) {
          output(run);
          summary.periods += 1;
          summary.rejected += run.counters.rejectedInPeriod;
        };
        try {
          wx::runMainCycle(p, periodOps, wx::makeAcquisitionOperations(p), hooks, *current);
        } catch (const wx::ProgramEnd&) {
          // A deliberate end (the reception test giving up) still gives the
          // run's files up; after the stop key this finds nothing left to do.
          if (*current) wx::finalCopy((*current)->recording);
          throw;
        }
      });
}
