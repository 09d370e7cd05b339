// wx42: records the value sets of a CONRAD telemetry weather station.
#include <memory>
#include <string>

#include "acquisition/main_cycle.h"
#include "acquisition/wiring.h"
#include "app/program.h"
#include "recording/data_file.h"
#include "recording/ram_drive.h"

namespace {

// The recorder owns the run in progress, so that however the program ends the
// frame can have the run's lines copied to disk.
class Recorder : public wx::ProgramBody {
 public:
  void run(wx::ProgramContext& ctx) override {
    wx::Platform& p = ctx.platform;
    wx::TestPace pace(ctx.presenter, ctx.options.testRate);
    const wx::RunServices services{.ramDrive = {ctx.options.ramDrivePath, ctx.options.ramDriveBase},
                                   .comPaths = ctx.options.comPaths,
                                   .log = ctx.log,
                                   .snapshots = ctx.snapshots,
                                   .pace = pace};
    wx::runMainCycle(p, wx::makePeriodOperations(p), wx::makeAcquisitionOperations(p), services, current_);
  }

  // The lines written since the last copy reach the disk. After the stop key,
  // which made the last copy itself, this finds nothing left to do.
  void finish() override {
    if (current_) wx::finalCopy(current_->recording);
  }

  std::string endSummary() const override { return current_ ? wx::linesKept(current_->recording) : std::string(); }

 private:
  std::unique_ptr<wx::RunRecord> current_;
};

}  // namespace

int main(int argc, char** argv) {
  Recorder recorder;
  return wx::runProgram(argc, argv, {"wx42", "Records the value sets of a CONRAD telemetry weather station.", true},
                        recorder);
}
