// A data file read line by line in a fixed amount of memory, each line split
// by position and placed at its instant: what the import and the check of the
// archive read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "os/local_time.h"
#include "recording/data_lines.h"

namespace wx {

class DataFileReader {
 public:
  // Opens a regular file (without waiting: a FIFO is refused, not waited for).
  // Throws PlatformError "<path>: <reason>".
  explicit DataFileReader(const std::string& path);
  ~DataFileReader();
  DataFileReader(const DataFileReader&) = delete;
  DataFileReader& operator=(const DataFileReader&) = delete;

  // As the file was when it was opened.
  std::int64_t size() const { return size_; }
  std::int64_t modified() const { return modified_; }  // nanoseconds since 1970

  struct Line {
    std::size_t number = 0;  // from 1
    bool good = false;       // a data line; else why says what is wrong
    std::string why;
    DataLine data;
    ZonedInstant at;
  };

  // The next line; false at the end of the file. The first good line sets the
  // number of channels every later line must have. A local time the clocks
  // skip in spring, a line without CR LF and a line over 1 KB are not good.
  // Throws PlatformError when the file cannot be read.
  bool next(Line& line);
  int channels() const { return channels_; }  // -1 before the first good line

 private:
  bool nextText(std::string_view& text, bool& cutOff, bool& tooLong);

  std::string path_;
  int fd_ = -1;
  std::int64_t size_ = 0;
  std::int64_t modified_ = 0;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // of the unread bytes in buffer_
  std::size_t end_ = 0;
  bool eof_ = false;
  std::size_t number_ = 0;
  int channels_ = -1;
  LocalTimeLine times_;
};

}  // namespace wx
