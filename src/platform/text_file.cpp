// Item reading in the manner of the station's old BASIC files: numbers and texts
// separated by blanks, commas and line ends. Lines are written with CR LF.
#include "platform/text_file.h"

#include <cerrno>
#include <cstring>

#include "platform/errors.h"
#include "platform/number_text.h"

namespace wx {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string systemError(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// An item as it may stand in a one-line message: control bytes escaped, long
// items cut short.
std::string quoted(std::string_view item) {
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

std::string readWholeFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw PlatformError(systemError(path, errno));
  errno = 0;
  std::string content;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) content.append(buf, n);
  const int error = std::ferror(f) ? (errno ? errno : EIO) : 0;
  std::fclose(f);
  if (error) throw PlatformError(systemError(path, error));
  return content;
}

}  // namespace

ItemReader ItemReader::open(const std::string& path) { return ItemReader(path, readWholeFile(path)); }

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
  if (!value) throw PlatformError(name_ + ": " + std::string(what) + ": not a number: " + quoted(item));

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

std::vector<std::string> readLines(const std::string& path) {
  const std::string content = readWholeFile(path);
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
