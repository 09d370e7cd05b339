// wx42: records the value sets of a CONRAD telemetry weather station.
#include <memory>
#include <string>
#include <vector>

#include "acquisition/main_cycle.h"
#include "acquisition/setup_questions.h"
#include "app/program.h"
#include "archive/archive_writer.h"
#include "export/period_json_file.h"
#include "net/network.h"
#include "recording/data_file.h"
#include "recording/ram_drive.h"
#include "wx42/wiring.h"

namespace {

wx::NetworkSettings networkSettings(const wx::PlatformOptions& o) {
  wx::NetworkSettings n;
  if (o.httpPort > 0) n.http = wx::HttpSettings{.address = o.httpAddress, .port = o.httpPort};
  if (!o.mqttHost.empty()) {
    n.mqtt = wx::MqttSettings{.host = o.mqttHost, .port = o.mqttPort, .topic = o.mqttTopic, .discovery = o.mqttDiscovery};
  }
  if (!o.archiveOff) n.archivePath = o.archivePath;
  n.station = o.station;
  return n;
}

// The recorder owns the run in progress, so that however the program ends the
// frame can have the run's lines copied to disk.
class Recorder : public wx::ProgramBody {
 public:
  void run(wx::ProgramContext& ctx) override {
    // Kept beyond the run, so that the last copy comes before "offline".
    network_ = std::make_unique<wx::NetworkOutput>(networkSettings(ctx.options), ctx.log);
    wx::NetworkOutput& network = *network_;
    // The same platform, with a keyboard that also shares the screen.
    const wx::Platform& p = ctx.platform;
    wx::Platform shared{.console = p.console,
                        .keyboard = network.keyboard(p.keyboard, p.console),
                        .tones = p.tones,
                        .clock = p.clock,
                        .random = p.random,
                        .serial = p.serial,
                        .answers = p.answers};
    // Who takes every period besides the screen and the data file.
    if (network.on()) consumers_.add(network);
    if (!ctx.options.periodJsonPath.empty()) {
      periodFile_ = std::make_unique<wx::PeriodJsonFile>(ctx.options.periodJsonPath, ctx.log);
      consumers_.add(*periodFile_);
    }
    if (!ctx.options.archiveOff) {
      archive_ = std::make_unique<wx::ArchiveWriter>(
          wx::ArchiveSettings{.path = ctx.options.archivePath, .station = ctx.options.station}, ctx.log);
      consumers_.add(*archive_);
    }
    wx::Pace pace(ctx.presenter, ctx.options.testRate);
    const wx::RunServices services{.ramDrive = {ctx.options.ramDrivePath, ctx.options.ramDriveBase},
                                   .comPaths = ctx.options.comPaths,
                                   .log = ctx.log,
                                   .snapshots = ctx.snapshots,
                                   .pace = pace,
                                   .consumers = consumers_};
    wx::runMainCycle(shared, wx::makePeriodOperations(shared, consumers_, &network),
                     wx::makeAcquisitionOperations(shared), services, current_);
  }

  // The lines written since the last copy reach the disk. After the stop key,
  // which made the last copy itself, this finds nothing left to do.
  void finish() override {
    if (current_) wx::finalCopy(current_->recording);
    // What waits to be stored goes to the archive before the log's last line.
    archive_.reset();
  }

  std::string endSummary() const override { return current_ ? wx::linesKept(current_->recording) : std::string(); }

  std::vector<std::string> closingNotes() const override {
    return network_ ? network_->problems() : std::vector<std::string>();
  }

 private:
  std::unique_ptr<wx::RunRecord> current_;
  std::unique_ptr<wx::NetworkOutput> network_;
  std::unique_ptr<wx::PeriodJsonFile> periodFile_;
  std::unique_ptr<wx::ArchiveWriter> archive_;
  wx::PeriodConsumers consumers_;
};

}  // namespace

int main(int argc, char** argv) {
  Recorder recorder;
  return wx::runProgram(
      argc, argv,
      {"wx42", "Records the value sets of a CONRAD telemetry weather station.", true, wx::setupQuestions()}, recorder);
}
