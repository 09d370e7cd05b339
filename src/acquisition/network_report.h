// What a run and its periods tell the network outputs, taken from the run's
// record and the period's line as written.
#pragma once

#include <optional>
#include <string>

#include "acquisition/run_record.h"
#include "display/value_table.h"
#include "net/period_report.h"

namespace wx {

// The run's channels with their names and units in UTF-8, and the unit of its
// wind speed.
ReportChannels reportChannels(const ChannelTable& channels, const SessionSettings& settings);

// The period just ended: line is its data line without CR LF, shown what the
// value table showed. Empty only for a line that cannot be read back, which
// the data file's writer never makes.
std::optional<PeriodReport> periodReport(const RunRecord& run, const std::string& line, const TableShown& shown);

}  // namespace wx
