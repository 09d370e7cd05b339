/*
 * Checks formatPicture and formatFree against tables of exact expected texts, and formatPicture
 * also against referencePicture, a slow second implementation kept here that works on decimal
 * digits as characters. The tables pin single decisions such as width, sign, overflow and halves;
 * the comparison then runs fixed and pseudo-random floats through several pictures, each with both
 * signs. The reference handles finite values only, so NaN and the infinities have a test of their
 * own.
 */
#include "text/number_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <limits>
#include <vector>

namespace wx {
namespace {

struct PictureCase {
  const char* picture;
  float value;
  const char* expected;
};

// A minus sign takes up one integer position: "####.#" holds -999.9, but -1000.0 needs five
// positions and gets the percent sign. The width is judged after rounding, so 9999.96 becomes
// 10000.0 and overflows too.
TEST(NumberFormat, Pictures) {
  const std::vector<PictureCase> cases = {
      // Data-file channel field.
      {"#####.#", 987.6f, "  987.6"},
      {"#####.#", 17.4f, "   17.4"},
      {"#####.#", 0.4f, "    0.4"},
      {"#####.#", 0.0f, "    0.0"},
      {"#####.#", -0.0f, "    0.0"},
      {"#####.#", -99.9f, "  -99.9"},
      {"#####.#", -1234.5f, "-1234.5"},
      {"#####.#", 99999.94f, "99999.9"},
      {"#####.#", -0.04f, "   -0.0"},
      // Overflow: every digit after a percent sign, never an exponent.
      {"#####.#", 123456.7f, "%123456.7"},
      {"#####.#", -12345.6f, "%-12345.6"},
      {"#####.#", 99999.96f, "%100000.0"},
      {"#####.#", 1e10f, "%10000000000.0"},
      // Exact halves of the binary value go away from zero; near-halves go by
      // their real digits.
      {"#####.#", 0.25f, "    0.3"},
      {"#####.#", -0.25f, "   -0.3"},
      {"#####.#", 0.35f, "    0.3"},   // 0.3499999940...
      {"#####.#", 0.05f, "    0.1"},   // 0.0500000007...
      {"#####.#", 2.45f, "    2.5"},   // 2.4500000476...
      {"#####.#", 1.15f, "    1.1"},   // 1.1499999761...
      // Wind speed and value-table fields.
      {"####.#", -99.9f, " -99.9"},
      {"####.#", 3.5f, "   3.5"},
      {"####.#", 1003.04f, "1003.0"},
      {"####.#", -999.9f, "-999.9"},
      {"####.#", -1000.0f, "%-1000.0"},
      {"####.#", 9999.96f, "%10000.0"},
      {"###.#", 3.5f, "  3.5"},
      {"###.#", 999.94f, "999.9"},
      {"###.#", -99.94f, "-99.9"},
      {"###.#", 1000.0f, "%1000.0"},
      // Rejection share and averaging time.
      {"###.##", 5.0f * 100.0f / 480.0f, "  1.04"},
      {"###.##", 100.0f, "100.00"},
      {"###.##", 0.125f, "  0.13"},
      {"###.##", 0.005f, "  0.00"},  // 0.004999999888...
      {"#.##", 0.9375f, "0.94"},
      {"#.##", 8.0f, "8.00"},
      {"#.##", 0.5f, "0.50"},
      {"#.##", 480.0f / 120.0f, "4.00"},
      {"#.##", 2400.0f / 120.0f, "%20.00"},
      {"#.##", 1200.0f / 120.0f, "%10.00"},
      {"#.##", 9.996f, "%10.00"},
      {"#.##", -0.5f, "%-0.50"},
      // Whole-number pictures.
      {"####", 5.0f, "   5"},
      {"####", 1234.0f, "1234"},
      {"####", 12345.0f, "%12345"},
      {"####", -123.0f, "-123"},
      {"####", -1234.0f, "%-1234"},
      {"####", 2.5f, "   3"},
      {"####", 0.4f, "   0"},
      {"###", 20.0f, " 20"},
      {"###", 200.0f, "200"},
      {"##", 9.0f, " 9"},
      {"##", 14.0f, "14"},
      {"##", 100.0f, "%100"},
      {"#####", 255.0f, "  255"},
      {"#####", 0.0f, "    0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatPicture(c.value, c.picture), c.expected) << c.picture << " " << c.value;
  }
}

// The picture worked out the slow, obvious way: the float's exact decimal
// expansion, rounded on its digits (a 5 and anything after it goes up).
std::string referencePicture(float value, const std::string& picture) {
  const std::size_t pointAt = picture.find('.');
  const std::size_t decimals = pointAt == std::string::npos ? 0 : picture.size() - pointAt - 1;
  const std::size_t intPositions = pointAt == std::string::npos ? picture.size() : pointAt;
  char buf[512];
  // Widening to double is exact, and 200 decimals hold the full expansion of even the smallest
  // float, which ends after 149. The largest has 39 integer digits, so the buffer suffices.
  std::snprintf(buf, sizeof buf, "%.200f", std::fabs(static_cast<double>(value)));
  std::string text = buf;
  const std::size_t point = text.find('.');
  // With the point taken out, its old index is the number of integer digits, and a carry can run
  // across it.
  std::string digits = text.substr(0, point) + text.substr(point + 1);
  std::size_t keep = point + decimals;
  // Read before the resize drops this digit. For 0.35f and one decimal the digits are 0349..., two
  // are kept, and the 4 rounds down to 0.3.
  const bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (up) {
    std::size_t i = keep;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    // All kept digits were nines: 9.996 in "#.##" keeps 999, which turns to 000 and gains a 1 in
    // front, giving 10.00.
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      ++keep;
    } else {
      ++digits[i - 1];
    }
  }
  // Counted from the end, so a digit inserted by the carry falls into the integer part.
  std::string intPart = digits.substr(0, digits.size() - decimals);
  // For a lone "0" the search finds nothing and returns npos; the minimum then erases no
  // characters, so the zero before the point stays.
  intPart.erase(0, std::min(intPart.find_first_not_of('0'), intPart.size() - 1));
  // Negative zero is not below 0 and gets no minus, while -0.04 keeps its own although it rounds
  // to -0.0.
  std::string body = (value < 0 ? "-" : "") + intPart;
  if (pointAt != std::string::npos) body += "." + digits.substr(digits.size() - decimals);
  if (intPart.size() + (value < 0 ? 1 : 0) > intPositions) return "%" + body;
  return std::string(picture.size() > body.size() ? picture.size() - body.size() : 0, ' ') + body;
}

TEST(NumberFormat, PicturesRoundLikeTheExactDecimalExpansion) {
  const std::vector<std::string> pictures = {"##", "###", "####", "#####", "#.##", "###.#", "####.#", "#####.#",
                                             "###.##", "#.######", "#.#########"};
  std::vector<float> values = {0.05f, 0.15f, 0.25f, 0.35f, 0.45f, 2.5f, 3.5f, 0.005f, 0.125f, 99999.95f,
                               1e-30f, 1.5e-8f, 4.2949673e9f, 9.2233720e18f, 1e19f, 3.4e38f};
  // A fixed seed makes a failure repeatable; adding or reordering draws changes the values that
  // follow.
  std::mt19937 random(42);
  std::uniform_int_distribution<std::uint32_t> bits;
  std::uniform_real_distribution<float> station(-2000.0f, 2000.0f);
  for (int i = 0; i < 4000; ++i) {
    std::uint32_t b = bits(random);
    float f;
    // Random bit patterns reach every exponent, tiny and huge, which a uniform range would hardly
    // touch. Patterns that are NaN or infinite are dropped, as their printed text has no point for
    // the reference to find.
    std::memcpy(&f, &b, sizeof f);
    if (std::isfinite(f)) values.push_back(f);
    values.push_back(station(random));
    // Exact halves at each number of decimals.
    values.push_back(static_cast<float>(static_cast<int>(station(random) * 8)) / 8.0f);
  }
  for (const float v : values) {
    for (const auto& picture : pictures) {
      // ASSERT ends the test at the first mismatch, instead of reporting possibly thousands.
      ASSERT_EQ(formatPicture(v, picture), referencePicture(v, picture)) << picture << " " << v;
      ASSERT_EQ(formatPicture(-v, picture), referencePicture(-v, picture)) << picture << " " << -v;
    }
  }
}

// The exact value has to appear, all 39 integer digits, with no zeros filled in after the
// precision of a float.
TEST(NumberFormat, HugeValueKeepsAllDigits) {
  const std::string text = formatPicture(std::numeric_limits<float>::max(), "#####.#");
  EXPECT_EQ(text, "%340282346638528859811704183484516925440.0");
}

struct FreeCase {
  float value;
  const char* expected;
};

// A value that is not negative has a blank where the minus would stand, and a blank follows each
// number. In 16777216 the eighth digit, 6, rounds the seventh up, and a zero fills its place:
// 16777220.
TEST(NumberFormat, Free) {
  const std::vector<FreeCase> cases = {
      {20.0f, " 20 "},
      {-4.0f, "-4 "},
      {1000.0f, " 1000 "},
      {1.0f, " 1 "},
      {255.0f, " 255 "},
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {0.5f, " 0.5 "},
      {-2.5f, "-2.5 "},
      {0.1f, " 0.1 "},
      {1e-5f, " 0.00001 "},
      {1.0f / 3.0f, " 0.3333333 "},
      {123456.7f, " 123456.7 "},
      {1e10f, " 10000000000 "},
      // More than seven significant digits: rounded to seven, halves away from zero.
      {1234567.9f, " 1234568 "},
      {16777216.0f, " 16777220 "},
      {10000005.0f, " 10000010 "},
      {-10000005.0f, "-10000010 "},
      {0.99999994f, " 0.9999999 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatFree(c.value), c.expected) << c.value;
  }
}

// The markers ignore the picture's width and are not padded; formatFree adds only its blank at the
// end.
TEST(NumberFormat, NotFiniteValuesPrintAMarker) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(formatPicture(nan, "####.#"), "%nan");
  EXPECT_EQ(formatPicture(inf, "####.#"), "%inf");
  EXPECT_EQ(formatPicture(-inf, "####"), "%-inf");
  EXPECT_EQ(formatFree(nan), "%nan ");
  EXPECT_EQ(formatFree(-inf), "%-inf ");
}

}  // namespace
}  // namespace wx
