// --period-json FILE: every period appended to a file as one line of JSON, the
// same as the web server and MQTT get, for tools that follow the station.
// The lines are written on a thread of their own (os/writer_thread.h), so a
// reader of the file that stalls (a FIFO) never holds up the recording.
#pragma once

#include <memory>
#include <string>

#include "export/period_json.h"
#include "os/deadline.h"
#include "os/event_log.h"
#include "processing/period_consumer.h"

namespace wx {

class WriterThread;
class WriteOutcome;

class PeriodJsonFile : public PeriodConsumer {
 public:
  PeriodJsonFile(std::string path, const EventLog& log);
  ~PeriodJsonFile() override;
  void runStarted(const RunStart& run) override;
  // Hands the period's line over to be appended; never waits. A file that
  // cannot take it is logged, once until it can again, and so are lines
  // dropped while the queue is full: the recording goes on whatever happens
  // to this copy of the period.
  void periodClosed(const PeriodResult& period) override;
  // Waits until the lines handed over are written (or have failed); true
  // when they are.
  bool settle(const Deadline& deadline) const;

  // Lines that may wait at once.
  static constexpr std::size_t kQueuedLines = 1000;

 private:
  void reportFailures();

  std::string path_;
  const EventLog& log_;
  ReportChannels names_;
  PeriodJson json_;
  std::shared_ptr<WriteOutcome> outcome_;
  std::unique_ptr<WriterThread> writer_;
  int dropped_ = 0;  // since the last line handed over
};

}  // namespace wx
