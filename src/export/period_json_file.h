// --period-json FILE: every period appended to a file as one line of JSON, the
// same as the web server and MQTT get, for tools that follow the station.
#pragma once

#include <string>

#include "export/period_json.h"
#include "os/event_log.h"
#include "processing/period_consumer.h"

namespace wx {

class PeriodJsonFile : public PeriodConsumer {
 public:
  PeriodJsonFile(std::string path, const EventLog& log) : path_(std::move(path)), log_(log) {}
  void runStarted(const RunStart& run) override;
  // A file that cannot take the line is logged, once until it can again: the
  // recording goes on whatever happens to this copy of the period.
  void periodClosed(const PeriodResult& period) override;

 private:
  std::string path_;
  const EventLog& log_;
  ReportChannels names_;
  PeriodJson json_;
  bool failing_ = false;
};

}  // namespace wx
