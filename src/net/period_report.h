// What the network outputs say about one period: the period's line as the data
// file has it, with the names and derived values that the screen shows beside
// it. Built on the main cycle's thread, read by the others as plain data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/data_lines.h"

namespace wx {

struct ReportChannel {
  int number = 0;     // 1-8
  std::string name;   // UTF-8, blanks taken off
  std::string unit;   // UTF-8
  char type = 0;      // the configuration's type letter
};

// A derived value as the value table shows it, blanks taken off; empty where
// the table shows none.
struct DerivedValues {
  std::string seaLevelPressure;
  std::string pressureTendency;
  std::string vapourPressure;
  std::string dewPoint;
  std::string windDirection;  // the compass name, UTF-8
};

struct PeriodReport {
  DataLine line;               // the fields exactly as written to the data file
  std::string time;            // the line's time in ISO 8601 with offset
  std::int64_t epochSeconds = 0;
  float periodNumber = 0;      // in this run, from 1
  float averagingMinutes = 0;
  DerivedValues derived;
  float valueSets = 0;         // read in the period, rejected ones included
  float rejected = 0;
  float rejectedPercent = 0;
  float poorReceptionPeriods = 0;
};

// The channels as the reports name them.
struct ReportChannels {
  std::vector<ReportChannel> channels;
  std::vector<std::string> columns;  // "name [unit]", the CSV's column names
  std::string windSpeedUnit;         // "U/min" or "m/s", as the anemometer gives it
};

// The period as one JSON object: what /api/current.json answers and what goes
// to MQTT. Values not measured (-99.9) are null.
std::string periodJson(const PeriodReport& report, const ReportChannels& channels);

}  // namespace wx
