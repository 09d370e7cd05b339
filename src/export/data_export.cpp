/*
 * Turns the bytes of a data file into CSV or JSON lines. exportData cuts the content into lines,
 * has parseDataLine check them, converts the good ones with exportRow and writes them through
 * csvRow or jsonRow; bad ones are counted and reported, and do not stop the lines after them. A
 * CSV header needs the column names, so it goes out before the first line if they are given, with
 * the first good line if not, and at the end if no line was good.
 */
#include "export/data_export.h"

#include "os/local_time.h"
#include "screen/cp437.h"
#include "text/date_time_text.h"

namespace wx {
namespace {

std::vector<std::string> numberedColumns(std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t c = 1; c <= count; ++c) names.push_back("channel" + std::to_string(c));
  return names;
}

bool noValue(const std::string& value) { return value == kNoValueText; }

// The line's date and time as parseDataLine checked them.
LocalDateTime localTime(const DataLine& line) {
  // The two blanks belong to the layout kDataLinePattern reads; 1970 only stands in for a text
  // that does not match it.
  return readDateTime(line.date + "  " + line.time, kDataLinePattern).value_or(LocalDateTime{1970, 1, 1});
}

// JSON has no NaN or infinity.
bool jsonNull(const std::string& value) {
  return noValue(value) || value == "nan" || value == "inf" || value == "-inf";
}

}  // namespace

std::string trimmed(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // For "  Luft " first is 2 and the last non-blank is at 5, so 4 characters are kept.
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> channelColumns(const ChannelTable& channels) {
  std::vector<std::string> names;
  for (int c = 1; c <= channels.channelCount && c <= kMaxChannels; ++c) {
    const ChannelDef& def = channels.channels[static_cast<std::size_t>(c)];
    const std::string name = cp437ToUtf8(trimmed(def.name));
    const std::string unit = cp437ToUtf8(trimmed(def.unit));
    std::string column = name.empty() ? "channel" + std::to_string(c) : name;
    if (!unit.empty()) column += " [" + unit + "]";
    // The earlier channel keeps its name: if 1 and 3 are both "Luft [°C]", 3 becomes "Luft [°C]
    // (channel 3)".
    for (const std::string& earlier : names) {
      if (earlier == column) {
        column += " (channel " + std::to_string(c) + ")";
        break;
      }
    }
    names.push_back(column);
  }
  return names;
}

std::string isoLocalTime(const DataLine& line) {
  const LocalDateTime local = localTime(line);
  // The time as the line says it, also in the hour skipped when the clocks
  // go forward (the offset is then the one after the change).
  const std::optional<ZonedInstant> instant = fromLocalTime(local);
  return isoText(local, instant ? instant->utcOffsetSeconds : 0);
}

std::int64_t lineEpochSeconds(const DataLine& line) {
  const std::optional<ZonedInstant> instant = fromLocalTime(localTime(line));
  // -1 where the local time cannot be converted.
  return instant ? instant->epochSeconds : -1;
}

std::string csvHeader(const std::vector<std::string>& channels, const CsvStyle& style) {
  std::string row = "time";
  for (const std::string& name : channels) row += style.separator + csvCell(name, style.separator);
  return row + style.separator + "wind_speed" + style.lineEnd;
}

ExportRow exportRow(const DataLine& line) { return {isoLocalTime(line), line.channels, line.windSpeed}; }

std::string csvRow(const ExportRow& r, const CsvStyle& style) {
  // A value as the line has it, its point as the style writes it.
  const auto cell = [&](const std::string& value) {
    // An empty cell, where jsonRow writes null; nan and inf stay as text here.
    if (noValue(value)) return std::string();
    std::string text = value;
    for (char& c : text) {
      // With kExcelCsv "-12.5" becomes "-12,5"; the comma needs no quotes because the separator is
      // a semicolon there.
      if (c == '.') c = style.decimal;
    }
    return text;
  };
  std::string row = r.time;
  for (const std::string& value : r.channels) row += style.separator + cell(value);
  return row + style.separator + cell(r.windSpeed) + style.lineEnd;
}

std::string jsonRow(const ExportRow& r, const std::vector<std::string>& channels) {
  // Values go out unquoted, as JSON numbers, so any text but those jsonNull catches must already
  // be one.
  auto value = [](const std::string& v) { return jsonNull(v) ? std::string("null") : v; };
  std::string row = "{\"time\":" + jsonString(r.time);
  for (std::size_t c = 0; c < r.channels.size(); ++c) {
    const std::string name = c < channels.size() ? channels[c] : "channel" + std::to_string(c + 1);
    row += "," + jsonString(name) + ":" + value(r.channels[c]);
  }
  return row + ",\"wind_speed\":" + value(r.windSpeed) + "}\n";
}

std::size_t exportData(std::string_view content, const std::optional<std::vector<std::string>>& columns,
                       ExportFormat format, std::ostream& out, const MalformedLine& malformed) {
  std::optional<std::vector<std::string>> names = columns;
  std::size_t bad = 0;
  auto skip = [&](std::size_t number, const std::string& why) {
    ++bad;
    malformed(number, why);
  };
  const bool csv = format != ExportFormat::JsonLines;
  const CsvStyle& style = format == ExportFormat::CsvExcel ? kExcelCsv : kPlainCsv;
  if (format == ExportFormat::CsvExcel) out << kUtf8ByteOrderMark;
  // Dereferences names, so it may run only once they are set; JSON lines get no header.
  auto header = [&] {
    if (csv) out << csvHeader(*names, style);
  };
  if (names) header();

  DataLine line;
  std::string why;
  std::size_t number = 0;
  std::size_t pos = 0;
  while (pos < content.size()) {
    ++number;
    const std::size_t lf = content.find('\n', pos);
    if (lf == std::string_view::npos) {
      skip(number, "cut off: the last line has no CR LF");
      break;
    }
    std::string_view text = content.substr(pos, lf - pos);
    pos = lf + 1;
    // empty() is tested first because back() on an empty view is undefined.
    if (text.empty() || text.back() != '\r') {
      skip(number, "the line ends in LF without CR");
      continue;
    }
    text.remove_suffix(1);
    // -1 leaves the number of channels open until the first good line fixes it for the lines after
    // it.
    const int count = names ? static_cast<int>(names->size()) : -1;
    if (!parseDataLine(text, count, line, why)) {
      skip(number, why);
      continue;
    }
    if (!names) {
      names = numberedColumns(line.channels.size());
      header();
    }
    const ExportRow row = exportRow(line);
    out << (csv ? csvRow(row, style) : jsonRow(row, *names));
  }
  // No good line came and no names were given: a CSV still gets its header, with just time and
  // wind_speed.
  if (!names) {
    names.emplace();
    header();
  }
  return bad;
}

}  // namespace wx
