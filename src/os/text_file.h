// Text files of the station: configuration and tables read item by item, data
// files written line by line with CR LF.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace wx {

// Reads items separated by blanks, commas and line ends. A number item ends at a
// blank, comma or line end; a text item starts at its first non-blank character
// and ends at a comma or the line end. Errors name the file.
class ItemReader {
 public:
  // Reads the whole file; throws PlatformError "<path>: <reason>" when it cannot,
  // and "<path>: larger than 1 MB, not a station file" for one past 1 MB
  // (a device such as /dev/zero included: no more than that is read).
  static ItemReader open(const std::string& path);
  ItemReader(std::string name, std::string content);

  // Throws PlatformError "<name>: ..." when the file ends first ("what" says which
  // item was expected) or the item is not a number.
  float readNumber(std::string_view what);
  // Throws PlatformError when the file ends first.
  std::string readText(std::string_view what);
  bool atEnd() const;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string content_;
  std::size_t pos_ = 0;
};

// All lines of a file without their line ends (CR LF or LF); a last line without
// a line end counts. Throws PlatformError when the file cannot be read.
std::vector<std::string> readLines(const std::string& path);
// The same, read as the station's files are: a file past 1 MB is refused like
// ItemReader::open refuses one, and a FIFO without a writer reads as empty.
std::vector<std::string> readStationFileLines(const std::string& path);

// An item of a file as it may stand in a one-line message: in double quotes,
// control bytes, quotes and backslashes escaped as \xNN, long items cut short.
std::string quotedItem(std::string_view item);

// A file written line by line, each ended with CR LF. Errors throw PlatformError
// naming the file.
class TextFileWriter {
 public:
  enum class Mode { Create, Append };
  TextFileWriter(const std::string& path, Mode mode);
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  void write(std::string_view text);
  void writeLine(std::string_view text);
  // Flushes and closes; reports a failed write (a full disk shows here).
  void close();

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace wx
