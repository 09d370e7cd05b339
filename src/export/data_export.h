// A whole data file as CSV or as JSON lines: what wx42-export prints, and what
// a server of the data would send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "config/station.h"
#include "recording/data_lines.h"
#include "text/quoting.h"  // csvCell, jsonString

namespace wx {

// Csv: commas and decimal points, as programs read it. CsvExcel: what a
// spreadsheet set to a comma-decimal locale opens as columns: UTF-8 with a
// byte-order mark (or "°C" comes out garbled), semicolons between the cells,
// decimal commas, CR LF.
enum class ExportFormat { Csv, CsvExcel, JsonLines };

// How CSV cells are written.
struct CsvStyle {
  char separator = ',';
  char decimal = '.';
  const char* lineEnd = "\n";
};
inline constexpr CsvStyle kPlainCsv{};
inline constexpr CsvStyle kExcelCsv{';', ',', "\r\n"};
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// text without the blanks before and after it, as the configuration pads names.
std::string trimmed(const std::string& text);

// The channels' column names, in UTF-8: "Luft [°C]" from the configuration's
// name and unit, "channel3" for a channel without a name. A name that comes
// twice gets " (channel N)" so that every column stays its own.
std::vector<std::string> channelColumns(const ChannelTable& channels);

// The line's time in ISO 8601 with the offset of the machine's time zone at
// that time: "2026-06-01T11:59:30+02:00".
std::string isoLocalTime(const DataLine& line);
// The same time as seconds since 1970.
std::int64_t lineEpochSeconds(const DataLine& line);

// One row of an export: the time in ISO 8601 with its offset, and every number
// as the data line writes it, blanks and an overflow's "%" taken off ("-99.9"
// where there is no value).
struct ExportRow {
  std::string time;
  std::vector<std::string> channels;
  std::string windSpeed;
};
ExportRow exportRow(const DataLine& line);

// The header row (CSV only) and the row of one line, with their line ends.
std::string csvHeader(const std::vector<std::string>& channels, const CsvStyle& style = kPlainCsv);
std::string csvRow(const ExportRow& row, const CsvStyle& style = kPlainCsv);
std::string jsonRow(const ExportRow& row, const std::vector<std::string>& channels);

// Called for a line that is skipped: its number (from 1) and why.
using MalformedLine = std::function<void(std::size_t lineNumber, const std::string& why)>;

// Writes content, a data file's bytes, to out. Lines end in CR LF; a last line
// without it was cut off and counts as malformed. columns: the channels' names
// from channelColumns; without them the channels are named channel1, ... after
// the first good line, and later lines must have as many. Returns the number of
// malformed lines.
std::size_t exportData(std::string_view content, const std::optional<std::vector<std::string>>& columns,
                       ExportFormat format, std::ostream& out, const MalformedLine& malformed);

}  // namespace wx
