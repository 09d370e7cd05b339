// Whatever takes the finished periods besides the screen and the data file: the
// network, a file of JSON lines, the archive. Each is a class of its own, added
// to the program's list in its wiring; the end of every period hands each the
// period's record, after its line is written.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "config/session.h"
#include "config/station.h"
#include "processing/period_result.h"

namespace wx {

// What a run is: told to every consumer after the dialog, before its first
// period, so each knows the channels' names and the answers.
struct RunStart {
  const SessionSettings& settings;
  const ChannelTable& channels;
  const StationParameters& parameters;
  // When the run started (after its dialog), seconds since 1970 by the
  // program's clock; its periods come after it.
  std::optional<std::int64_t> started = {};
};

class PeriodConsumer {
 public:
  virtual ~PeriodConsumer() = default;
  virtual void runStarted(const RunStart& run) = 0;
  // May not throw and may not hold up the recording: a failure is the
  // consumer's to log.
  virtual void periodClosed(const PeriodResult& period) = 0;
};

// The program's consumers, told in the order they were added.
class PeriodConsumers : public PeriodConsumer {
 public:
  void add(PeriodConsumer& consumer) { consumers_.push_back(&consumer); }
  bool empty() const { return consumers_.empty(); }
  void runStarted(const RunStart& run) override {
    for (PeriodConsumer* c : consumers_) c->runStarted(run);
  }
  void periodClosed(const PeriodResult& period) override {
    for (PeriodConsumer* c : consumers_) c->periodClosed(period);
  }

 private:
  std::vector<PeriodConsumer*> consumers_;
};

}  // namespace wx
