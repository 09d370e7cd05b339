#include "export/period_json_file.h"

#include <exception>

#include "os/files.h"

namespace wx {

void PeriodJsonFile::runStarted(const RunStart& run) {
  names_ = reportChannels(run.channels, run.settings);
  json_.startRun();
}

void PeriodJsonFile::periodClosed(const PeriodResult& period) {
  try {
    writeFile(path_, json_(period, names_) + "\n", FileWrite::Append, Links::Follow);
    if (failing_) log_.write("period JSON written again to " + path_);
    failing_ = false;
  } catch (const std::exception& e) {
    if (!failing_) log_.write(std::string("period JSON not written: ") + e.what());
    failing_ = true;
  }
}

}  // namespace wx
