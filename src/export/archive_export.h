// Periods from the archive as an export: any range across runs, in the rows
// wx42-export writes for a data file (the time in ISO 8601 with its offset,
// one column per series, the wind speed last), for wx42-export --archive and
// the web server's periods.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "archive/history.h"
#include "export/data_export.h"

namespace wx {

// The columns' names of series as the export names channels: "Luft [°C]"; a
// name that comes twice gets its type, " (t)".
std::vector<std::string> seriesColumns(const std::vector<SeriesInfo>& series);

// A period's row of the archive as an export row: channels are the values of
// all columns but the last, the wind speed the last one's.
ExportRow archiveExportRow(const PeriodRow& row);

// Writes the station's periods from `from` (included) to `to` (not) to out, a
// page at a time. The columns are the series of the runs that have periods in
// the range: their channels, then the wind speed ("wind_speed"; another unit
// of it in the range becomes a column of its own, "wind_speed [U/min]").
// Returns the number of rows.
std::size_t exportArchiveRange(Archive& archive, int station, std::int64_t from, std::int64_t to, ExportFormat format,
                               std::ostream& out);

// wx42-export --archive FILE [--station NAME] [--from ...] [--to ...]: the
// whole command. Returns its exit status; failures are told on standard error.
int exportFromArchive(const std::string& archivePath, const std::string& station, const std::string& from,
                      const std::string& to, ExportFormat format);

}  // namespace wx
