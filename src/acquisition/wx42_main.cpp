// wx42: records the value sets of a CONRAD telemetry weather station.
#include <chrono>
#include <memory>

#include "acquisition/main_cycle.h"
#include "acquisition/wiring.h"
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

        wx::MainCycleHooks hooks;
        hooks.acquisition.paceTestSet = testPacer(ctx);
        hooks.dialogDone = [&](wx::RunRecord& run) {
          run.recording.target = wx::recordingTarget(run.settings, ctx.options.ramDrivePath);
        };
        hooks.periodDone = [&](wx::RunRecord&) { ctx.snapshot(); };
        // Lines of the old run are on disk before the new run's first line
        // empties the RAM-drive file.
        hooks.beforeRestart = [](wx::RunRecord& run) { wx::finalCopy(run.recording, run.settings); };
        // However the program ends, the lines written since the last copy reach the disk.
        ctx.onEnd = [current] {
          if (*current) wx::finalCopy((*current)->recording, (*current)->settings);
        };

        wx::runMainCycle(p, wx::makePeriodOperations(p), wx::makeAcquisitionOperations(p), hooks, *current);
      });
}
