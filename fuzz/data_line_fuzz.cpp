// Any bytes as a data line (what wx42-export, the recovery and the archive's
// import read back): split into fields, or refused with a one-line reason. The
// first byte picks the channel count the reader is told (-1: as many as the
// line has). A line taken must be exactly its fields laid out again by the
// rules of the layout, and reading it with the count it was found to have must
// give the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "checks.h"
#include "recording/data_lines.h"

namespace {

using fuzz::check;

// A field as the layout puts it at the text's position pos: "%" and the
// number for a field written as overflowed, else the number right-aligned in
// the picture's width.
void checkField(std::string_view text, std::size_t& pos, const std::string& value, std::size_t width) {
  check(!value.empty());
  if (value != "nan" && value != "inf" && value != "-inf") {
    char* end = nullptr;
    (void)std::strtod(value.c_str(), &end);
    check(end == value.c_str() + value.size());
  }
  check(pos < text.size());
  std::string piece;
  if (text[pos] == '%') {
    piece = "%" + value;
  } else {
    check(value.size() <= width);
    piece = std::string(width - value.size(), ' ') + value;
  }
  check(text.substr(pos, piece.size()) == piece);
  pos += piece.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int count = static_cast<int>(data[0] % 10) - 1;  // -1 to 8
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  // The readers split a file at LF, so a line never holds one. A CR within the
  // line may be quoted back in the reason, which stays one line all the same.
  if (text.find('\n') != std::string_view::npos) return 0;
  wx::DataLine line;
  std::string why;
  if (!wx::parseDataLine(text, count, line, why)) {
    check(!why.empty() && why.find('\n') == std::string::npos);
    return 0;
  }
  check(count < 0 ? line.channels.size() <= 8 : line.channels.size() == static_cast<std::size_t>(count));
  check(text.substr(0, 10) == line.date && text.substr(10, 2) == "  " && text.substr(12, 8) == line.time);
  std::size_t pos = 20;
  for (const std::string& channel : line.channels) checkField(text, pos, channel, 7);
  checkField(text, pos, line.windSpeed, 6);
  check(pos == text.size());

  if (count < 0) {
    wx::DataLine counted;
    check(wx::parseDataLine(text, static_cast<int>(line.channels.size()), counted, why));
    check(counted.channels == line.channels && counted.windSpeed == line.windSpeed);
  }
  return 0;
}
