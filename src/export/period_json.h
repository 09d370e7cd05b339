// A period as one JSON object, made from its record: what /api/current.json
// answers, what goes to MQTT and to a file of JSON lines. Numbers are those of
// the data line and the value table, one decimal as they show them; null where
// there is no value. The wind direction comes as its name and as numbers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "config/session.h"
#include "config/station.h"
#include "export/data_export.h"
#include "processing/period_result.h"

namespace wx {

struct ReportChannel {
  int number = 0;    // 1-8
  std::string name;  // UTF-8, blanks taken off
  std::string unit;  // UTF-8
  char type = 0;     // the configuration's type letter
};

// How a run's reports name what they hold.
struct ReportChannels {
  std::vector<ReportChannel> channels;
  std::vector<std::string> columns;  // "name [unit]", the CSV's column names
  std::string windSpeedUnit;         // "U/min" or "m/s", as the anemometer gives it
  std::array<std::string, 17> directionNames;  // 1-16, UTF-8 without blanks
};

// The run's channels with their names and units in UTF-8, and the unit of its
// wind speed.
ReportChannels reportChannels(const ChannelTable& channels, const SessionSettings& settings);

// A number as the data line writes it, blanks and an overflow's "%" taken off:
// "15.0", "123456.7", "-99.9" for none.
std::string lineNumberText(const std::optional<float>& value);

// The period as a row of an export (CSV, JSON lines), with its time in ISO 8601.
ExportRow exportRow(const PeriodResult& period);

// The periods of one run as JSON objects. A tendency back at 0 leaves the last
// one standing, as the value table does, until the run ends.
class PeriodJson {
 public:
  void startRun() { tendency_.reset(); }
  std::string operator()(const PeriodResult& period, const ReportChannels& names);

 private:
  std::optional<std::string> tendency_;  // the last one found in the run, as its number text
};

}  // namespace wx
