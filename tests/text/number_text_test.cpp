#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace wx {
namespace {

// The lenient reading of configuration columns and the clock's hour: the number
// at the start of a text, whatever follows it.
TEST(NumberText, NumericValueReadsTheNumberAtTheStart) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::string text;
    float value;
  };
  const std::vector<Case> cases = {
      {"7", 7},
      {"07", 7},
      {" 9", 9},  // a colour column with its leading blank
      {"   12", 12},
      {"-3", -3},
      {"+5", 5},
      {"1.5", 1.5f},
      {"5.", 5},
      {".5", 0.5f},
      {"0.1", 0.1f},
      // It stops at the first character that cannot continue the number.
      {"3x", 3},
      {"12:34:56", 12},
      {"1,5", 1},
      {"1.2.3", 1.2f},
      {"1e5", 1},  // no exponent here, unlike in files and answers
      {"5 6", 5},
      // No digits at all read 0.
      {"", 0},
      {"   ", 0},
      {"x", 0},
      {".", 0},
      {"+", 0},
      {"ab", 0},
      {"\t5", 0},  // only blanks are skipped
      // A lone sign keeps its sign: " -" as a colour column reads -0.
      {"-", -0.0f},
      {" -x", -0.0f},
      {"- 5", -0.0f},
      // Beyond the float range.
      {std::string(40, '9'), inf},
      {"-" + std::string(40, '9'), -inf},
      {"0." + std::string(60, '0') + "1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    const float v = numericValue(c.text);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(std::signbit(v), std::signbit(c.value));
  }
}

// Whole numbers of options, ports, process ids and device texts: digits and
// nothing else, within the caller's range.
TEST(NumberText, WholeNumbersAreDigitsWithinTheirRange) {
  struct Case {
    std::string text;
    std::int64_t lo, hi;
    std::optional<std::int64_t> value;
  };
  const std::int64_t most = std::numeric_limits<std::int64_t>::max();
  const std::int64_t least = std::numeric_limits<std::int64_t>::min();
  const std::vector<Case> cases = {
      {"0", 0, 10, 0},
      {"0010", 0, 10, 10},
      {"11", 0, 10, std::nullopt},
      {"65535", 1, 65535, 65535},
      {"0", 1, 65535, std::nullopt},
      {"-5", -10, 10, -5},
      {"-5", 0, 10, std::nullopt},  // a minus only where the range has negatives
      {"+5", 0, 10, std::nullopt},
      {" 5", 0, 10, std::nullopt},
      {"5 ", 0, 10, std::nullopt},
      {"5.0", 0, 10, std::nullopt},
      {"", 0, 10, std::nullopt},
      {"-", -10, 10, std::nullopt},
      {"9223372036854775807", 0, most, most},
      {"9223372036854775808", 0, most, std::nullopt},
      {"-9223372036854775808", least, 0, least},
      {"-9223372036854775809", least, 0, std::nullopt},
      {"99999999999999999999999", 0, most, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseWholeNumber(c.text, c.lo, c.hi), c.value);
  }
}

}  // namespace
}  // namespace wx
