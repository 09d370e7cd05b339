#include "text/number_text.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace wx {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<float> parseNumberText(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t mantissaStart = i;

  // Where the first significant digit stands relative to the point tells,
  // together with the exponent, whether an out-of-range value is huge or tiny.
  bool seenSignificant = false;
  std::size_t digits = 0;
  long intDigits = 0;
  while (i < text.size() && isDigit(text[i])) {
    if (text[i] != '0') seenSignificant = true;
    if (seenSignificant) ++intDigits;
    ++digits;
    ++i;
  }
  long firstDigitPower = intDigits - 1;
  if (i < text.size() && text[i] == '.') {
    ++i;
    long fractionPos = 0;
    while (i < text.size() && isDigit(text[i])) {
      ++fractionPos;
      if (text[i] != '0' && !seenSignificant) {
        seenSignificant = true;
        firstDigitPower = -fractionPos;
      }
      ++digits;
      ++i;
    }
  }
  if (digits == 0) return std::nullopt;

  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
    const std::size_t expStart = i;
    while (i < text.size() && isDigit(text[i])) {
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (i == expStart) return std::nullopt;
    if (expNegative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;

  // from_chars takes no plus sign; the sign is applied afterwards.
  const std::string_view unsignedText = text.substr(mantissaStart);
  float value = 0.0f;
  const auto res = std::from_chars(unsignedText.data(), unsignedText.data() + unsignedText.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    if (!seenSignificant || firstDigitPower + exponent < 0) value = 0.0f;
    else return std::nullopt;
  } else if (res.ec != std::errc() || res.ptr != unsignedText.data() + unsignedText.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

float numericValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::size_t start = i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
  }
  // A lone sign or point is no number; the sign still holds ("-" reads -0).
  if (digits == 0) return negative ? -0.0f : 0.0f;
  // Without an exponent only a magnitude above the float range is refused.
  if (const auto value = parseNumberText(text.substr(start, i - start))) return *value;
  return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
}

std::optional<std::int64_t> parseWholeNumber(std::string_view text, std::int64_t lo, std::int64_t hi) {
  const bool negative = !text.empty() && text.front() == '-' && lo < 0;
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // Counted as a negative number, which reaches one further than a positive one.
  std::int64_t n = 0;
  const std::int64_t least = std::numeric_limits<std::int64_t>::min();
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    const int d = c - '0';
    if (n < (least + d) / 10) return std::nullopt;
    n = n * 10 - d;
  }
  if (!negative) {
    if (n == least) return std::nullopt;
    n = -n;
  }
  if (n < lo || n > hi) return std::nullopt;
  return n;
}

}  // namespace wx
