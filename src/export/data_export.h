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
#include "os/local_time.h"
#include "recording/data_lines.h"
#include "text/line_splitter.h"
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

// The rows of an export, written through a large buffer: the CSV header as
// soon as the columns are known, then one row for each line. Exports of any
// length keep to the buffer's size.
class ExportWriter {
 public:
  // Takes the bytes of a full buffer; false when they could not be written,
  // after which nothing more is written.
  using Write = std::function<bool(std::string_view)>;

  // columns: the channels' names from channelColumns, or none until the first
  // good line gives their number (setColumns).
  ExportWriter(ExportFormat format, const std::optional<std::vector<std::string>>& columns, Write write);

  bool hasColumns() const { return columns_.has_value(); }
  const std::vector<std::string>& columns() const { return *columns_; }
  // Sets the columns and writes the CSV header.
  void setColumns(std::vector<std::string> columns);

  // A data line's row: its local time (from localTime) with the offset from
  // UTC of its instant.
  void row(const DataLine& line, const LocalDateTime& local, int utcOffsetSeconds);
  // A row made elsewhere (exportRow).
  void row(const ExportRow& row);

  // The end: the CSV header of an export without columns, and what the buffer
  // still holds. False when a write failed.
  bool finish();
  bool failed() const { return failed_; }

 private:
  void appendRow(std::string_view time, const std::vector<std::string>& channels, const std::string& windSpeed);
  void flush();

  ExportFormat format_;
  CsvStyle csvStyle_;
  std::optional<std::vector<std::string>> columns_;
  std::vector<std::string> jsonKeys_;  // ,"name": for each column, escaped once
  Write write_;
  std::string buffer_;
  std::string time_;
  bool failed_ = false;
};

// The data lines of one input as rows of an export: each line in turn, as
// LineSplitter hands them out (kLongestDataLine long at most). A line that is
// not a data line of wx42 is told to malformed and skipped, and so is a time
// that the clocks skip when summer time begins. The lines' local times are
// one sequence, so a step back in the hour that the autumn change repeats is
// its second pass.
class DataLineExport {
 public:
  DataLineExport(ExportWriter& out, const MalformedLine& malformed) : out_(out), malformed_(malformed) {}
  void operator()(const TextLine& line);
  std::size_t malformedLines() const { return bad_; }

 private:
  void skip(const std::string& why);

  ExportWriter& out_;
  const MalformedLine& malformed_;
  LocalTimeLine times_;
  DataLine line_;
  std::string why_;
  std::size_t number_ = 0;
  std::size_t bad_ = 0;
};

// One data file as rows of out ("-": standard input), read a block at a
// time. Returns the number of malformed lines, each told to malformed.
// Throws PlatformError "<path>: <reason>" when the file cannot be read.
std::size_t exportDataFile(const std::string& path, ExportWriter& out, const MalformedLine& malformed);

// Writes content, a data file's bytes, to out. Lines end in CR LF; a last line
// without it was cut off and counts as malformed. columns: the channels' names
// from channelColumns; without them the channels are named channel1, ... after
// the first good line, and later lines must have as many. Returns the number of
// malformed lines.
std::size_t exportData(std::string_view content, const std::optional<std::vector<std::string>>& columns,
                       ExportFormat format, std::ostream& out, const MalformedLine& malformed);

}  // namespace wx
