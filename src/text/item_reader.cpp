// Item reading of the station's configuration and tables, and the lines of its
// answers files.
#include "text/item_reader.h"

#include <cstdio>
#include <utility>

#include "base/errors.h"
#include "text/number_text.h"

namespace wx {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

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

std::vector<std::string> splitLines(std::string_view content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? content.size() : end + 1;
    if (end == std::string_view::npos) end = content.size();
    else if (end > start && content[end - 1] == '\r') --end;
    lines.emplace_back(content.substr(start, end - start));
    start = next;
  }
  return lines;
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

}  // namespace wx
