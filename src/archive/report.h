// Climatological summaries of a month (a row per day) or a year (a row per
// month), with the span's own figures at the foot: temperature (mean, highest
// and lowest with their times), humidity, pressure, wind speed and direction,
// as plain text in UTF-8, as CSV or as JSON. The series come from the runs'
// channel tables: "the" temperature is the configuration's temperature
// channel, the humidity its first "f" channel, the pressure its pressure
// channel, the direction its "w" channel, so a station whose configuration
// changed still has one column of each.
#pragma once

#include <optional>
#include <string>

#include "archive/archive.h"

namespace wx {

enum class ReportFormat { Text, Csv, Json };

// month 1-12, or 0 for the year. stationName: as the header says it.
std::string climateReport(Archive& archive, int station, const std::string& stationName, int year, int month,
                          ReportFormat format);

// The compass point of a direction in degrees: "N", "NNE", ... "NNW".
std::string compassPoint(double degrees);

}  // namespace wx
