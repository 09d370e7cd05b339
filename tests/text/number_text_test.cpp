#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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

}  // namespace
}  // namespace wx
