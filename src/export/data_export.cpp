#include "export/data_export.h"

#include <algorithm>

#include "os/files.h"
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
  const std::optional<LocalDateTime> date = readDateTime(line.date, "MM-DD-YYYY");
  const std::optional<LocalDateTime> time = readDateTime(line.time, "hh:mm:ss");
  if (!date || !time) return LocalDateTime{1970, 1, 1};
  return {date->year, date->month, date->day, time->hour, time->minute, time->second};
}

// JSON has no NaN or infinity.
bool jsonNull(const std::string& value) {
  return noValue(value) || value == "nan" || value == "inf" || value == "-inf";
}

}  // namespace

std::string trimmed(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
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
  return instant ? instant->epochSeconds : -1;
}

namespace {

// ,"name": for each column, as a JSON row names them.
std::vector<std::string> jsonKeys(const std::vector<std::string>& columns) {
  std::vector<std::string> keys;
  for (const std::string& name : columns) keys.push_back("," + jsonString(name) + ":");
  return keys;
}

// A value as the line has it, its point as the style writes it.
void appendCsvValue(std::string& out, const std::string& value, const CsvStyle& style) {
  if (noValue(value)) return;
  const std::size_t start = out.size();
  out += value;
  if (style.decimal != '.') std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '.', style.decimal);
}

void appendCsvRow(std::string& out, std::string_view time, const std::vector<std::string>& channels,
                  const std::string& windSpeed, const CsvStyle& style) {
  out += time;
  for (const std::string& value : channels) {
    out += style.separator;
    appendCsvValue(out, value, style);
  }
  out += style.separator;
  appendCsvValue(out, windSpeed, style);
  out += style.lineEnd;
}

void appendJsonRow(std::string& out, std::string_view time, const std::vector<std::string>& channels,
                   const std::string& windSpeed, const std::vector<std::string>& keys) {
  const auto value = [&](const std::string& v) { out += jsonNull(v) ? std::string_view("null") : std::string_view(v); };
  out += "{\"time\":";
  appendJsonString(out, time);
  for (std::size_t c = 0; c < channels.size(); ++c) {
    if (c < keys.size()) {
      out += keys[c];
    } else {
      out += ',';
      appendJsonString(out, "channel" + std::to_string(c + 1));
      out += ':';
    }
    value(channels[c]);
  }
  out += ",\"wind_speed\":";
  value(windSpeed);
  out += "}\n";
}

}  // namespace

std::string csvHeader(const std::vector<std::string>& channels, const CsvStyle& style) {
  std::string row = "time";
  for (const std::string& name : channels) row += style.separator + csvCell(name, style.separator);
  return row + style.separator + "wind_speed" + style.lineEnd;
}

ExportRow exportRow(const DataLine& line) { return {isoLocalTime(line), line.channels, line.windSpeed}; }

std::string csvRow(const ExportRow& r, const CsvStyle& style) {
  std::string row;
  appendCsvRow(row, r.time, r.channels, r.windSpeed, style);
  return row;
}

std::string jsonRow(const ExportRow& r, const std::vector<std::string>& channels) {
  std::string row;
  appendJsonRow(row, r.time, r.channels, r.windSpeed, jsonKeys(channels));
  return row;
}

namespace {

// Rows collect here until the buffer is about this full; a row is well under
// the room left.
constexpr std::size_t kBuffer = std::size_t{1} << 20;
constexpr std::size_t kFlushAt = kBuffer - 16 * 1024;

}  // namespace

ExportWriter::ExportWriter(ExportFormat format, const std::optional<std::vector<std::string>>& columns, Write write)
    : format_(format),
      csvStyle_(format == ExportFormat::CsvExcel ? kExcelCsv : kPlainCsv),
      write_(std::move(write)) {
  buffer_.reserve(kBuffer);
  if (format_ == ExportFormat::CsvExcel) buffer_ += kUtf8ByteOrderMark;
  if (columns) setColumns(*columns);
}

void ExportWriter::setColumns(std::vector<std::string> columns) {
  jsonKeys_ = jsonKeys(columns);
  columns_ = std::move(columns);
  if (format_ != ExportFormat::JsonLines) buffer_ += csvHeader(*columns_, csvStyle_);
}

void ExportWriter::row(const DataLine& line, const LocalDateTime& local, int utcOffsetSeconds) {
  time_.clear();
  appendIsoText(time_, local, utcOffsetSeconds);
  appendRow(time_, line.channels, line.windSpeed);
}

void ExportWriter::row(const ExportRow& row) { appendRow(row.time, row.channels, row.windSpeed); }

void ExportWriter::appendRow(std::string_view time, const std::vector<std::string>& channels,
                             const std::string& windSpeed) {
  if (format_ != ExportFormat::JsonLines) {
    appendCsvRow(buffer_, time, channels, windSpeed, csvStyle_);
  } else {
    appendJsonRow(buffer_, time, channels, windSpeed, jsonKeys_);
  }
  if (buffer_.size() >= kFlushAt) flush();
}

void ExportWriter::flush() {
  if (!failed_ && !buffer_.empty() && !write_(buffer_)) failed_ = true;
  buffer_.clear();
}

bool ExportWriter::finish() {
  if (!columns_) setColumns({});
  flush();
  return !failed_;
}

void DataLineExport::skip(const std::string& why) {
  ++bad_;
  malformed_(number_, why);
}

void DataLineExport::operator()(const TextLine& text) {
  ++number_;
  if (text.tooLong) return skip("longer than " + std::to_string(kLongestDataLine) + " characters");
  if (!text.ended) return skip("cut off: the last line has no CR LF");
  std::string_view body = text.text;
  if (body.empty() || body.back() != '\r') return skip("the line ends in LF without CR");
  body.remove_suffix(1);
  const int count = out_.hasColumns() ? static_cast<int>(out_.columns().size()) : -1;
  if (!parseDataLine(body, count, line_, why_)) return skip(why_);
  const LocalDateTime local = localTime(line_);
  const std::optional<ZonedInstant> at = times_.instant(local);
  if (!at) {
    return skip("\"" + std::string(body.substr(0, 20)) +
                "\" is a local time that does not exist: the clocks skip it when summer time begins");
  }
  if (!out_.hasColumns()) out_.setColumns(numberedColumns(line_.channels.size()));
  out_.row(line_, local, at->utcOffsetSeconds);
}

std::size_t exportDataFile(const std::string& path, ExportWriter& out, const MalformedLine& malformed) {
  DataLineExport lines(out, malformed);
  LineSplitter splitter(kLongestDataLine);
  const auto feed = [&](std::string_view block) {
    splitter.feed(block, lines);
    return !out.failed();  // no reading on once the rows cannot be written
  };
  if (path == "-") {
    readBlocks(0, "standard input", feed);
  } else {
    readBlocks(path, Links::Follow, feed);
  }
  splitter.end(lines);
  return lines.malformedLines();
}

std::size_t exportData(std::string_view content, const std::optional<std::vector<std::string>>& columns,
                       ExportFormat format, std::ostream& out, const MalformedLine& malformed) {
  ExportWriter writer(format, columns, [&](std::string_view bytes) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
  });
  DataLineExport lines(writer, malformed);
  LineSplitter splitter(kLongestDataLine);
  splitter.feed(content, lines);
  splitter.end(lines);
  writer.finish();
  return lines.malformedLines();
}

}  // namespace wx
