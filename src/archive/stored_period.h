// What the archive stores of a period and a run, made from the period's record
// (live) or from a data line (import) so that both give the same numbers: the
// ones the data line holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "archive/archive.h"
#include "os/local_time.h"
#include "processing/period_consumer.h"
#include "recording/data_lines.h"

namespace wx {

// A number as a data line writes it ("17.4", "-0.5", "123456.7"; blanks and a
// "%" taken off) in tenths; none for "-99.9", "nan", "inf" and anything else.
Tenths tenthsOfText(std::string_view text);

// The period as stored: the numbers exactly as its data line prints them, the
// live figures as the value table shows them.
ArchivedPeriod archivedPeriod(const PeriodResult& period);

// A data line as stored, at the instant its local time stands for.
ArchivedPeriod archivedLine(const DataLine& line, const ZonedInstant& at);

// The name a station has by default: the configuration's file name without its
// directory and ending ("1" for 1.cfg).
std::string defaultStationName(const std::string& configFileName);

// The run as the archive keeps it. station: the name the periods go under.
RunInfo liveRunInfo(const RunStart& run, const std::string& station);

// A run read from its configuration file alone (an import): the channels and
// parameters, no height or wind unit unless given.
RunInfo configuredRunInfo(const std::string& station, const std::string& configFileName, const ChannelTable& channels,
                          const StationParameters& parameters);

}  // namespace wx
