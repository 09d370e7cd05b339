#include "text/quoting.h"

namespace wx {

std::string csvCell(std::string_view text, char separator) {
  // The closing 0 ends the set, which find_first_of reads as a C string.
  const char special[] = {separator, '"', '\r', '\n', 0};
  if (text.find_first_of(special) == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Unsigned, or UTF-8 bytes could compare as negative and be escaped.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace wx
