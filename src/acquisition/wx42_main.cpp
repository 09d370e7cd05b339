// wx42: records the value sets of a CONRAD telemetry weather station.
#include <chrono>
#include <cstdio>
#include <memory>

#include "acquisition/main_cycle.h"
#include "acquisition/wiring.h"
#include "platform/errors.h"
#include "platform/headless_presenter.h"
#include "platform/program.h"
#include "recording/data_file.h"
#include "recording/ram_drive.h"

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

}  // namespace

int main(int argc, char** argv) {
  return wx::runProgram(
      argc, argv, {"wx42", "Records the value sets of a CONRAD telemetry weather station.", true},
      [](wx::ProgramContext& ctx) {
        wx::Platform& p = ctx.platform;
        // Outlives the body: the end hook runs after the body has been left.
        auto current = std::make_shared<std::unique_ptr<wx::RunRecord>>();
        // Without a screen to read, what happened to the files goes to standard error.
        const bool headless = dynamic_cast<wx::HeadlessPresenter*>(&ctx.presenter) != nullptr;
        bool restarted = false;

        wx::MainCycleHooks hooks;
        hooks.acquisition.paceTestSet = testPacer(ctx);
        hooks.dialogDone = [&](wx::RunRecord& run) {
          std::vector<std::string> notices;
          run.recording = wx::startRecording(run.settings, {ctx.options.ramDrivePath, ctx.options.ramDriveBase},
                                             restarted, notices);
          for (const std::string& n : notices) {
            if (headless) std::fprintf(stderr, "wx42: %s\n", n.c_str());
            run.recording.notice += (run.recording.notice.empty() ? "" : "; ") + n;
          }
          run.recording.noticeChanged = !notices.empty();
          if (headless) run.recording.tell = [](const std::string& n) { std::fprintf(stderr, "wx42: %s\n", n.c_str()); };
        };
        hooks.periodDone = [&](wx::RunRecord&) { ctx.snapshot(); };
        // Lines of the old run reach its data file before the new run begins.
        hooks.beforeRestart = [&](wx::RunRecord& run) {
          wx::endBeforeRestart(run.recording);
          restarted = true;
        };
        // However the program ends, the lines written since the last copy reach the disk.
        ctx.onEnd = [current] {
          if (*current) wx::finalCopy((*current)->recording);
        };

        try {
          wx::runMainCycle(p, wx::makePeriodOperations(p), wx::makeAcquisitionOperations(p), hooks, *current);
        } catch (const wx::ProgramEnd&) {
          // A deliberate end (the reception test giving up) still gives the
          // run's files up; after the stop key this finds nothing left to do.
          if (*current) wx::finalCopy((*current)->recording);
          throw;
        }
      });
}
