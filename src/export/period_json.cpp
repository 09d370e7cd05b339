/*
 * Builds one JSON object per period by appending text piece by piece. Measured numbers pass
 * through lineNumberText, which gives them the data line's one decimal, and value then makes the
 * text a JSON number or null; counts and shares go through count instead. reportChannels collects
 * a run's names, which PeriodJson combines with each record. The last pressure tendency is the
 * only state kept between periods, so startRun has to come before the first period of a new run.
 */
#include "export/period_json.h"

#include <charconv>
#include <cmath>

#include "screen/cp437.h"
#include "text/date_time_text.h"
#include "text/number_format.h"

namespace wx {
namespace {

// A number text as a JSON number; JSON has no NaN or infinity, and -99.9 is
// the data file's word for no value.
std::string value(const std::string& text) {
  if (text.empty() || text == kNoValueText || text == "nan" || text == "inf" || text == "-inf") return "null";
  return text;
}

// A missing number goes by way of "-99.9": lineNumberText writes that for it, and the text
// overload makes it null.
std::string value(const std::optional<float>& number) { return value(lineNumberText(number)); }

// A count or share of our own as the shortest JSON number that reads back the same.
std::string count(float n) {
  if (!std::isfinite(n)) return "null";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
  // to_chars writes no closing zero, so the end comes from result.ptr; 32 bytes hold any float in
  // its shortest form.
  return std::string(buffer, result.ptr);
}

}  // namespace

ReportChannels reportChannels(const ChannelTable& table, const SessionSettings& settings) {
  ReportChannels out;
  // The anemometer stays the same for the whole run.
  out.windSpeedUnit = settings.anemometerType == 0 ? "U/min" : "m/s";
  out.columns = channelColumns(table);
  for (int c = 1; c <= table.channelCount && c <= kMaxChannels; ++c) {
    const ChannelDef& def = table.channels[static_cast<std::size_t>(c)];
    // Numbered from 1 but stored from 0: channel 3 is out.channels[2], its column name
    // out.columns[2].
    out.channels.push_back(
        {.number = c, .name = cp437ToUtf8(trimmed(def.name)), .unit = cp437ToUtf8(trimmed(def.unit)), .type = def.type});
  }
  // Entry 0 stays empty, so a sector from 1 to 16 is the index itself.
  for (std::size_t k = 1; k < out.directionNames.size(); ++k) {
    out.directionNames[k] = cp437ToUtf8(trimmed(settings.directionNames[k]));
  }
  return out;
}

std::string lineNumberText(const std::optional<float>& number) {
  std::string text = trimmed(formatPicture(orNoValue(number), "#####.#"));
  // A number too wide for the picture comes with % in front: "%123456.7" becomes "123456.7".
  if (!text.empty() && text.front() == '%') text.erase(0, 1);
  return text;
}

ExportRow exportRow(const PeriodResult& r) {
  ExportRow row;
  const std::optional<LocalDateTime> local = readDateTime(r.time.date + "  " + r.time.timeOfDay, kDataLinePattern);
  row.time = local ? isoText(*local, r.time.utcOffsetSeconds) : std::string();
  for (int c = 1; c <= r.channelCount; ++c) row.channels.push_back(lineNumberText(r.channelMean[c]));
  // Unmeasured, it becomes "-99.9" whatever windSpeed holds.
  row.windSpeed = lineNumberText(r.windSpeedMeasured ? r.windSpeed : std::nullopt);
  return row;
}

std::string PeriodJson::operator()(const PeriodResult& r, const ReportChannels& names) {
  // Stored before it is used below: after a period with 1.2, one without a tendency still reports
  // 1.2. Until the first is found the object has null.
  if (r.pressureTendencyFound) tendency_ = lineNumberText(r.pressureTendency);
  const ExportRow row = exportRow(r);
  std::string out = "{\"time\":" + jsonString(row.time);
  out += ",\"period\":" + count(r.periodNumber);
  out += ",\"averaging_minutes\":" + count(r.averagingMinutes);
  out += ",\"channels\":[";
  for (std::size_t c = 0; c < row.channels.size(); ++c) {
    if (c) out += ',';
    // If the record has more channels than names, the extra means still go out, with empty name
    // and unit and a null type.
    const ReportChannel* ch = c < names.channels.size() ? &names.channels[c] : nullptr;
    out += "{\"number\":" + std::to_string(c + 1);
    out += ",\"name\":" + jsonString(ch ? ch->name : "");
    out += ",\"unit\":" + jsonString(ch ? ch->unit : "");
    out += ",\"type\":" + (ch && ch->type ? jsonString(std::string(1, ch->type)) : std::string("null"));
    out += ",\"mean\":" + value(row.channels[c]) + "}";
  }
  out += "],\"wind_speed\":" + value(row.windSpeed);
  out += ",\"wind_speed_unit\":" + jsonString(names.windSpeedUnit);
  out += ",\"derived\":{\"sea_level_pressure\":" + value(r.seaLevelPressure);
  out += ",\"pressure_tendency\":" + value(tendency_.value_or(""));
  out += ",\"vapour_pressure\":" + value(r.vapourPressure);
  out += ",\"dew_point\":" + value(r.dewPoint);
  const int sector = r.windDirectionSector.value_or(0);
  // The range check also guards the index into directionNames, which has 17 entries.
  const bool named = sector >= 1 && sector <= 16;
  out += ",\"wind_direction\":" +
         (named ? jsonString(names.directionNames[static_cast<std::size_t>(sector)]) : std::string("null"));
  // The direction as numbers too: the degrees as the data line has them, and
  // the sector (1-16, clockwise from north) that the name stands for.
  out += ",\"wind_direction_degrees\":" + value(r.windDirection);
  out += ",\"wind_direction_sector\":" + (named ? std::to_string(sector) : std::string("null"));
  out += "},\"reception\":{\"value_sets\":" + count(r.valueSets);
  out += ",\"rejected\":" + count(r.rejected);
  out += ",\"rejected_percent\":" + count(r.rejectedPercent);
  out += ",\"poor_reception_periods\":" + count(r.poorReceptionPeriods);
  return out + "}}";
}

}  // namespace wx
