/*
 * Turns a data file into judged lines while holding no more than one buffer of it. The constructor
 * opens the file and notes its size and time of change; next then takes a raw line from nextText,
 * which refills the buffer, and checks length, line end, layout and time in that order. A bad line
 * is returned with its reason, so reading goes on after it; a failed read throws.
 */
#include "archive/data_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/errors.h"
#include "text/date_time_text.h"

namespace wx {
namespace {

// Must stay larger than kLongestLine: a read with no room left would return 0 and be taken for the
// end of the file.
constexpr std::size_t kBlock = 1 << 20;
// The longest line wx42 writes is 82 characters; eight overflowing fields add
// a few dozen. Anything longer is no data line, and is not held in memory.
constexpr std::size_t kLongestLine = 1024;

}  // namespace

DataFileReader::DataFileReader(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd_ < 0) throw PlatformError(path + ": " + std::strerror(errno));
  struct stat st{};
  if (::fstat(fd_, &st) != 0) {
    // close may change errno, so the reason is saved first.
    const int e = errno;
    ::close(fd_);
    throw PlatformError(path + ": " + std::strerror(e));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd_);
    throw PlatformError(path + ": not a regular file");
  }
  size_ = st.st_size;
  modified_ = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  buffer_.resize(kBlock);
}

DataFileReader::~DataFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

// The view points into buffer_ and holds only until the next call, which may move or overwrite the
// bytes.
bool DataFileReader::nextText(std::string_view& text, bool& cutOff, bool& tooLong) {
  cutOff = tooLong = false;
  bool skipping = false;  // within a line too long to keep
  for (;;) {
    const char* from = buffer_.data() + begin_;
    const void* lf = std::memchr(from, '\n', end_ - begin_);
    if (lf) {
      const auto length = static_cast<std::size_t>(static_cast<const char*>(lf) - from);
      text = std::string_view(from, length);
      begin_ += length + 1;
      if (skipping) {
        tooLong = true;
        text = {};
      }
      return true;
    }
    if (eof_) {
      // Bytes left without an LF come back once as a cut-off line; an empty file or one ending in
      // LF gives false here.
      if (begin_ == end_ && !skipping) return false;
      text = skipping ? std::string_view() : std::string_view(from, end_ - begin_);
      tooLong = skipping;
      cutOff = !skipping;
      begin_ = end_;
      return true;
    }
    if (end_ - begin_ > kLongestLine) {
      // The start of the line is dropped, and skipping remembers that, so its end is not taken for
      // a line of its own.
      skipping = true;
      begin_ = end_;
    }
    // Keep what is left of the line at the front, and read on behind it.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw PlatformError(path_ + ": " + std::strerror(errno));
    }
    if (n == 0) eof_ = true;
    end_ += static_cast<std::size_t>(n);
  }
}

bool DataFileReader::next(Line& line) {
  std::string_view text;
  bool cutOff = false;
  bool tooLong = false;
  if (!nextText(text, cutOff, tooLong)) return false;
  // Bad lines count too, so the number is the line's place in the file.
  line.number = ++number_;
  line.good = false;
  line.why.clear();
  if (tooLong) {
    line.why = "longer than " + std::to_string(kLongestLine) + " characters";
    return true;
  }
  if (cutOff) {
    line.why = "cut off: the last line has no CR LF";
    return true;
  }
  if (text.empty() || text.back() != '\r') {
    line.why = "the line ends in LF without CR";
    return true;
  }
  text.remove_suffix(1);
  if (!parseDataLine(text, channels_, line.data, line.why)) return true;
  const std::optional<LocalDateTime> local = readDateTime(line.data.date + "  " + line.data.time, kDataLinePattern);
  const std::optional<ZonedInstant> at = local ? times_.instant(*local) : std::nullopt;
  if (!at) {
    line.why = line.data.date + " " + line.data.time + " is a local time the clocks skip";
    return true;
  }
  line.at = *at;
  line.good = true;
  if (channels_ < 0) channels_ = static_cast<int>(line.data.channels.size());
  return true;
}

}  // namespace wx
