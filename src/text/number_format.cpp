// Number pictures and the free format. Rounding works on the exact value of
// the float, so an exact half (0.25) goes away from zero while a value that
// only looks like a half (0.35, really 0.3499999...) goes down. The pictures
// print hundreds of numbers a second in a fast test run, so the usual case
// takes integer arithmetic; the full decimal expansion is left for the rest.
#include "text/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>

namespace wx {
namespace {

// A magnitude as decimal digits with the point after the first `point` of them.
struct Decimal {
  std::string digits;
  int point = 0;
};

// Every digit of |value|: a float widens to double exactly, and 160 decimals
// cover the longest fraction a float can have (2^-149 has 149).
Decimal exactDecimal(float value) {
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, "%.160f", std::fabs(static_cast<double>(value)));
  Decimal d;
  for (int i = 0; i < n; ++i) {
    if (buf[i] == '.') d.point = static_cast<int>(d.digits.size());
    else d.digits += buf[i];
  }
  return d;
}

// Keeps the first `keep` digits, rounding on the next one (a 5 rounds up, since
// the expansion is exact and anything after it only adds). A carry out of the
// first digit prepends a 1 and returns true.
bool roundDigits(std::string& digits, std::size_t keep) {
  const bool up = digits.size() > keep && digits[keep] >= '5';
  digits.resize(keep, '0');
  if (!up) return false;
  for (std::size_t i = keep; i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

std::string notFinite(float value) {
  if (std::isnan(value)) return "%nan";
  return value < 0 ? "%-inf" : "%inf";
}

// Writes digits d1 d2 ... dk with value d1.d2...dk * 10^exponent, without an
// exponent: "1000", "12.5", "0.0025".
std::string plainDecimal(const std::string& digits, int exponent) {
  const int k = static_cast<int>(digits.size());
  if (exponent >= k - 1) return digits + std::string(static_cast<std::size_t>(exponent - (k - 1)), '0');
  if (exponent >= 0) return digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
}

constexpr std::size_t kFreeDigits = 7;

// The significant digits and exponent of a non-zero finite magnitude, at most
// seven digits, without trailing zeros.
std::pair<std::string, int> freeDigits(float magnitude) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (digits.size() <= kFreeDigits) return {digits, exponent};

  // The shortest form needs more than seven digits: round the exact value.
  Decimal d = exactDecimal(magnitude);
  const std::size_t first = d.digits.find_first_not_of('0');
  digits = d.digits.substr(first);
  exponent = d.point - 1 - static_cast<int>(first);
  if (roundDigits(digits, kFreeDigits)) {
    digits.pop_back();
    ++exponent;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits, exponent};
}

// |value| rounded to `decimals` places as an integer count of 10^-decimals,
// when that fits: a float times a power of ten up to 10^8 is exact in double
// precision (24 + 19 bits), so the fraction left over decides the rounding
// exactly, with no decimal expansion. Empty for larger numbers and pictures.
std::optional<std::uint64_t> scaledMagnitude(float value, std::size_t decimals) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  if (decimals >= std::size(kPowers)) return std::nullopt;
  const double scaled = std::fabs(static_cast<double>(value)) * kPowers[decimals];
  if (!(scaled < 9.0e18)) return std::nullopt;
  const double whole = std::floor(scaled);
  auto n = static_cast<std::uint64_t>(whole);
  if (scaled - whole >= 0.5) ++n;  // an exact half goes away from zero
  return n;
}

}  // namespace

std::string formatPicture(float value, std::string_view picture) {
  const std::size_t pointAt = picture.find('.');
  const bool hasPoint = pointAt != std::string_view::npos;
  const std::size_t intPositions = hasPoint ? pointAt : picture.size();
  const std::size_t decimals = hasPoint ? picture.size() - pointAt - 1 : 0;
  if (!std::isfinite(value)) return notFinite(value);

  // The sign goes with any negative value, also one that rounds to zero.
  const bool negative = value < 0;
  if (const auto n = scaledMagnitude(value, decimals)) {
    // Straight into the result, without a string per part.
    char digits[32];
    const auto count = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, *n).ptr - digits);
    // decimals + 1 digits at least, so the integer part is never empty.
    const std::size_t total = std::max(count, decimals + 1);
    const std::size_t intDigits = total - decimals;
    char padded[32];
    std::fill(padded, padded + (total - count), '0');
    std::copy(digits, digits + count, padded + (total - count));
    const bool overflow = intDigits + (negative ? 1 : 0) > intPositions;
    const std::size_t bodySize = (negative ? 1 : 0) + intDigits + (hasPoint ? 1 + decimals : 0);
    const std::size_t width = picture.size();
    std::string out;
    out.reserve(std::max(width, bodySize + 1));
    if (overflow) out += '%';
    else if (width > bodySize) out.append(width - bodySize, ' ');
    if (negative) out += '-';
    out.append(padded, intDigits);
    if (hasPoint) {
      out += '.';
      out.append(padded + intDigits, decimals);
    }
    return out;
  }

  Decimal d = exactDecimal(value);
  const std::size_t keep = static_cast<std::size_t>(d.point) + decimals;
  if (roundDigits(d.digits, keep)) ++d.point;
  std::string intPart = d.digits.substr(0, static_cast<std::size_t>(d.point));
  const std::size_t lead = intPart.find_first_not_of('0');
  intPart = lead == std::string::npos ? "0" : intPart.substr(lead);
  const std::string fraction = d.digits.substr(static_cast<std::size_t>(d.point));

  std::string body = negative ? "-" : "";
  body += intPart;
  if (hasPoint) body += "." + fraction;
  if (intPart.size() + (negative ? 1 : 0) > intPositions) return "%" + body;
  const std::size_t width = picture.size();
  return std::string(width > body.size() ? width - body.size() : 0, ' ') + body;
}

std::string formatFree(float value) {
  if (!std::isfinite(value)) return notFinite(value) + " ";
  if (value == 0) return " 0 ";
  const auto [digits, exponent] = freeDigits(std::fabs(value));
  return (value < 0 ? "-" : " ") + plainDecimal(digits, exponent) + " ";
}

}  // namespace wx
