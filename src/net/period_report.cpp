/*
 * Builds the JSON object of one period by appending its parts in a fixed order. Measured and
 * derived values arrive as text and go through value(), numbers go through count(), and both turn
 * what JSON cannot express into null.
 */
#include "net/period_report.h"

#include <charconv>
#include <cmath>

#include "export/data_export.h"

namespace wx {
namespace {

// A field of the data line as a JSON number; JSON has no NaN or infinity.
std::string value(const std::string& text) {
  // Other text goes out unquoted and unchecked, so it must already be a valid JSON number.
  if (text.empty() || text == kNoValueText || text == "nan" || text == "inf" || text == "-inf") return "null";
  return text;
}

// A count or share of our own as the shortest JSON number that reads back the same.
std::string count(float n) {
  if (!std::isfinite(n)) return "null";
  char buffer[32];
  // to_chars ignores the locale, so the decimal sign stays a point: 2.5 gives "2.5" and 12 gives
  // "12". The shortest form of a float fits easily into 32 characters.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string periodJson(const PeriodReport& r, const ReportChannels& names) {
  std::string out = "{\"time\":" + jsonString(r.time);
  out += ",\"period\":" + count(r.periodNumber);
  out += ",\"averaging_minutes\":" + count(r.averagingMinutes);
  out += ",\"channels\":[";
  for (std::size_t c = 0; c < r.line.channels.size(); ++c) {
    if (c) out += ',';
    // The line's fields decide how many channels appear, and names are matched by position. A
    // field without a named channel still gets its number and mean, with empty name and unit and a
    // null type.
    const ReportChannel* ch = c < names.channels.size() ? &names.channels[c] : nullptr;
    out += "{\"number\":" + std::to_string(c + 1);
    out += ",\"name\":" + jsonString(ch ? ch->name : "");
    out += ",\"unit\":" + jsonString(ch ? ch->unit : "");
    out += ",\"type\":" + (ch && ch->type ? jsonString(std::string(1, ch->type)) : std::string("null"));
    out += ",\"mean\":" + value(r.line.channels[c]) + "}";
  }
  out += "],\"wind_speed\":" + value(r.line.windSpeed);
  out += ",\"wind_speed_unit\":" + jsonString(names.windSpeedUnit);
  const DerivedValues& d = r.derived;
  out += ",\"derived\":{\"sea_level_pressure\":" + value(d.seaLevelPressure);
  out += ",\"pressure_tendency\":" + value(d.pressureTendency);
  out += ",\"vapour_pressure\":" + value(d.vapourPressure);
  out += ",\"dew_point\":" + value(d.dewPoint);
  out += ",\"wind_direction\":" + (d.windDirection.empty() ? std::string("null") : jsonString(d.windDirection));
  out += "},\"reception\":{\"value_sets\":" + count(r.valueSets);
  out += ",\"rejected\":" + count(r.rejected);
  out += ",\"rejected_percent\":" + count(r.rejectedPercent);
  out += ",\"poor_reception_periods\":" + count(r.poorReceptionPeriods);
  return out + "}}";
}

}  // namespace wx
