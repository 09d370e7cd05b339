// Item reading in the manner of the station's old BASIC files: numbers and texts
// separated by blanks, commas and line ends. Lines are written with CR LF.
#include "os/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/errors.h"
#include "os/signals.h"
#include "text/number_text.h"

namespace wx {
namespace {

constexpr std::size_t kMegabyte = std::size_t{1} << 20;
// The station's files hold a few hundred numbers or lines; a file past this
// size was named by mistake, and reading it whole would only fill the memory.
constexpr std::size_t kStationFileLimit = kMegabyte;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string systemError(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// Closes a descriptor on every way out of a read.
struct Descriptor {
  int fd;
  ~Descriptor() { ::close(fd); }
};

// The whole file, or with a limit a refusal as soon as one byte more than the
// limit has come: the size is not known up front for a device or a pipe, and a
// link to /dev/zero never ends.
std::string readWholeFile(const std::string& path, std::optional<std::size_t> limit) {
  // Opened without waiting, so a FIFO with no writer cannot hold the program
  // up here; blocking again afterwards, a writer's data is read as it comes and
  // no writer at all reads as an empty file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw PlatformError(systemError(path, errno));
  const Descriptor file{fd};
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) throw PlatformError(systemError(path, errno));

  const auto tooLarge = [&] {
    return PlatformError(path + ": larger than " + std::to_string(*limit / kMegabyte) + " MB, not a station file");
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw PlatformError(systemError(path, errno));
  if (limit && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > *limit) throw tooLarge();

  std::string content;
  char buf[65536];
  for (;;) {
    std::size_t want = sizeof buf;
    if (limit) want = std::min(want, *limit + 1 - content.size());
    const ssize_t n = ::read(fd, buf, want);
    if (n > 0) {
      content.append(buf, static_cast<std::size_t>(n));
      if (limit && content.size() > *limit) throw tooLarge();
    } else if (n == 0) {
      return content;
    } else if (errno == EINTR) {
      throwIfStopRequested();  // Ctrl-C while a FIFO's writer keeps silent
    } else {
      throw PlatformError(systemError(path, errno));
    }
  }
}

std::vector<std::string> splitLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    const std::size_t next = end == std::string::npos ? content.size() : end + 1;
    if (end == std::string::npos) end = content.size();
    else if (end > start && content[end - 1] == '\r') --end;
    lines.push_back(content.substr(start, end - start));
    start = next;
  }
  return lines;
}

}  // namespace

std::string quotedItem(std::string_view item) {
  constexpr std::size_t kShown = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < item.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(item[i]);
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (item.size() > kShown) out += "...";
  return out + "\"";
}

ItemReader ItemReader::open(const std::string& path) {
  return ItemReader(path, readWholeFile(path, kStationFileLimit));
}

ItemReader::ItemReader(std::string name, std::string content) : name_(std::move(name)), content_(std::move(content)) {}

bool ItemReader::atEnd() const {
  for (std::size_t i = pos_; i < content_.size(); ++i)
    if (!isBlank(content_[i]) && !isLineEnd(content_[i])) return false;
  return true;
}

float ItemReader::readNumber(std::string_view what) {
  while (pos_ < content_.size() && (isBlank(content_[pos_]) || isLineEnd(content_[pos_]))) ++pos_;
  if (pos_ >= content_.size()) throw PlatformError(name_ + ": ends before " + std::string(what));
  const std::size_t start = pos_;
  while (pos_ < content_.size() && !isBlank(content_[pos_]) && !isLineEnd(content_[pos_]) && content_[pos_] != ',')
    ++pos_;
  const std::string_view item = std::string_view(content_).substr(start, pos_ - start);
  const auto value = parseNumberText(item);
  if (!value) throw PlatformError(name_ + ": " + std::string(what) + ": not a number: " + quotedItem(item));

  // The separator after a number belongs to it: blanks, then one comma or one
  // line end. So a text item read next starts on the following line, not with
  // the rest of this one.
  while (pos_ < content_.size() && isBlank(content_[pos_])) ++pos_;
  if (pos_ < content_.size() && content_[pos_] == ',') {
    ++pos_;
  } else if (pos_ < content_.size() && isLineEnd(content_[pos_])) {
    if (content_[pos_] == '\r' && pos_ + 1 < content_.size() && content_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }
  return *value;
}

std::string ItemReader::readText(std::string_view what) {
  while (pos_ < content_.size() && isBlank(content_[pos_])) ++pos_;
  if (pos_ >= content_.size()) throw PlatformError(name_ + ": ends before " + std::string(what));
  // An empty line is an empty text, not a separator to skip.
  const std::size_t start = pos_;
  while (pos_ < content_.size() && !isLineEnd(content_[pos_]) && content_[pos_] != ',') ++pos_;
  std::string text = content_.substr(start, pos_ - start);
  if (pos_ < content_.size()) {
    if (content_[pos_] == '\r' && pos_ + 1 < content_.size() && content_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }
  return text;
}

std::vector<std::string> readLines(const std::string& path) { return splitLines(readWholeFile(path, std::nullopt)); }

std::vector<std::string> readStationFileLines(const std::string& path) {
  return splitLines(readWholeFile(path, kStationFileLimit));
}

TextFileWriter::TextFileWriter(const std::string& path, Mode mode) : path_(path) {
  file_ = std::fopen(path.c_str(), mode == Mode::Create ? "wb" : "ab");
  if (!file_) throw PlatformError(systemError(path_, errno));
}

TextFileWriter::~TextFileWriter() {
  if (file_) std::fclose(file_);
}

void TextFileWriter::write(std::string_view text) {
  if (!file_) throw PlatformError(path_ + ": written after it was closed");
  if (text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) throw PlatformError(systemError(path_, errno));
}

void TextFileWriter::writeLine(std::string_view text) {
  write(text);
  write("\r\n");
}

void TextFileWriter::close() {
  if (!file_) return;
  std::FILE* f = file_;
  file_ = nullptr;
  // A write error may have stayed in the buffer until now (a full disk).
  errno = 0;
  int error = 0;
  if (std::fflush(f) != 0 || std::ferror(f)) error = errno ? errno : EIO;
  if (std::fclose(f) != 0 && !error) error = errno ? errno : EIO;
  if (error) throw PlatformError(systemError(path_, error));
}

}  // namespace wx
