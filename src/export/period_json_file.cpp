#include "export/period_json_file.h"

#include <exception>
#include <utility>

#include "os/files.h"
#include "os/writer_thread.h"

namespace wx {

PeriodJsonFile::PeriodJsonFile(std::string path, const EventLog& log)
    : path_(std::move(path)),
      log_(log),
      outcome_(std::make_shared<WriteOutcome>()),
      writer_(std::make_unique<WriterThread>(kQueuedLines)) {}

PeriodJsonFile::~PeriodJsonFile() = default;

void PeriodJsonFile::runStarted(const RunStart& run) {
  names_ = reportChannels(run.channels, run.settings);
  json_.startRun();
}

void PeriodJsonFile::reportFailures() {
  if (const auto change = outcome_->change()) {
    log_.write(change->empty() ? "period JSON written again to " + path_ : "period JSON not written: " + *change);
  }
}

void PeriodJsonFile::periodClosed(const PeriodResult& period) {
  reportFailures();
  // Opened for each line, as an appending tool would: a file moved away
  // (rotated) is made anew at its path, and a FIFO without a reader is a
  // failure, not a wait.
  auto job = [outcome = outcome_, path = path_, line = json_(period, names_) + "\n"] {
    try {
      writeFile(path, line, FileWrite::Append, Links::Follow);
      outcome->set({});
    } catch (const std::exception& e) {
      outcome->set(e.what());
    }
  };
  if (writer_->post(std::move(job))) {
    if (dropped_ > 0) log_.write("period JSON: " + std::to_string(dropped_) + " periods were not written to " + path_);
    dropped_ = 0;
  } else if (dropped_++ == 0) {
    log_.write("period JSON: " + path_ + " does not take lines in time; periods are dropped until it does");
  }
}

bool PeriodJsonFile::settle(const Deadline& deadline) const { return writer_->settle(deadline); }

}  // namespace wx
