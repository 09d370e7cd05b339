#include "text/quoting.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace wx {
namespace {

TEST(QuotingTest, CsvCellsAreQuotedWhereNeeded) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Luft [°C]", "Luft [°C]"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"", ""},
  };
  for (const auto& [text, cell] : cases) EXPECT_EQ(csvCell(text), cell) << text;
  // With semicolons between the cells, a semicolon is quoted and a comma not.
  EXPECT_EQ(csvCell("a;b", ';'), "\"a;b\"");
  EXPECT_EQ(csvCell("a,b", ';'), "a,b");
}

TEST(QuotingTest, JsonStringsAreEscaped) {
  EXPECT_EQ(jsonString("Luft [°C]"), "\"Luft [°C]\"");
  EXPECT_EQ(jsonString("a\"b\\c\x01"), "\"a\\\"b\\\\c\\u0001\"");
}

}  // namespace
}  // namespace wx
