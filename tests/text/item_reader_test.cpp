/*
 * Checks the reader that takes numbers and texts one after another from a file's content, and the
 * splitting of bytes into lines. The caller decides by each call whether a number or a text comes
 * next, so the tables list the expected items in reading order. Refusals are compared with their
 * full message, and random content checks that reads return finite numbers or throw one-line
 * errors.
 */
#include "text/item_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "base/errors.h"

namespace wx {
namespace {

// One expected read: a number, or a text.
using Item = std::variant<float, std::string>;

struct ItemCase {
  const char* name;
  std::string content;
  std::vector<Item> items;
};

void expectItems(const ItemCase& c) {
  SCOPED_TRACE(c.name);
  ItemReader reader("f.cfg", c.content);
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    SCOPED_TRACE(i);
    // The type of the expected item picks the call, since the reader is told what to read and does
    // not find out by itself.
    if (const float* n = std::get_if<float>(&c.items[i])) {
      const float got = reader.readNumber("item");
      EXPECT_EQ(got, *n);
      // -0.0f equals 0.0f, so only the sign bit shows that "-0" kept its minus, as must "-1e-50",
      // which is too small for a float and becomes minus zero.
      EXPECT_EQ(std::signbit(got), std::signbit(*n));
    } else {
      EXPECT_EQ(reader.readText("item"), std::get<std::string>(c.items[i]));
    }
  }
  EXPECT_TRUE(reader.atEnd());
}

TEST(ItemReader, ReadsItems) {
  using S = std::string;
  // A number also takes the blanks and the one line end or comma after it. In "2\r\n\r\n1tT" the 2
  // uses up the first line end, so the next text is the empty line and only then comes "1tT". The
  // literals are split after \xF8 because the C that follows is a hex digit and would be read into
  // the escape.
  const std::vector<ItemCase> cases = {
      {"configuration with CR LF",
       "2\r\n1tAussen \xF8"
       "C     14\r\n   2dDruck hPa    9\r\n1,2,3\r\n4 5\r\n6\r\n",
       {2.0f, S("1tAussen \xF8"
                "C     14"),
        S("2dDruck hPa    9"), 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}},
      {"configuration with LF", "1\n1tT\n7\n", {1.0f, S("1tT"), 7.0f}},
      {"empty line where a text is expected", "2\r\n\r\n1tT\r\n", {2.0f, S(""), S("1tT")}},
      {"blank line where a text is expected", "1\r\n   \r\n", {1.0f, S("")}},
      {"blanks after a number before the line end", "1  \r\nline\r\n", {1.0f, S("line")}},
      {"comma after a number ends it", "1 , x\r\n", {1.0f, S("x")}},
      {"text ends at a comma", "ab,cd\r\n", {S("ab"), S("cd")}},
      {"text keeps inner and trailing blanks", "  \tx  y  \r\n", {S("x  y  ")}},
      {"text in the last line without line end", "3\r\nlast", {3.0f, S("last")}},
      {"blank lines between numbers", "1\r\n\r\n\n  \r\n2", {1.0f, 2.0f}},
      {"numbers on one line or several", "1,2, 3 ,4\t5\r\n6\n", {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}},
      {"number forms",
       "-1.5 +2 .5 5. 1e3 1E-2 -0 007 3.4028234e38 1e-50 -1e-50",
       {-1.5f, 2.0f, 0.5f, 5.0f, 1000.0f, 0.01f, -0.0f, 7.0f, 3.4028234e38f, 0.0f, -0.0f}},
  };
  for (const auto& c : cases) expectItems(c);
}

TEST(ItemReader, AtEndOnlyWhenNoItemIsLeft) {
  ItemReader reader("f", "1 2\r\n \r\n");
  EXPECT_FALSE(reader.atEnd());
  reader.readNumber("a");
  EXPECT_FALSE(reader.atEnd());
  reader.readNumber("b");
  // Blanks and line ends are still left, but they do not count as an item.
  EXPECT_TRUE(reader.atEnd());
}

struct ErrorCase {
  std::string content;
  int numbersBefore;  // read successfully before the failing read
  bool failingIsText;
  std::string message;
};

TEST(ItemReader, RefusesWithOneLineMessages) {
  // The message quotes the field up to a blank, comma or line end, which is why "- 1" shows only
  // the minus. Control characters, quotes and backslashes appear as \x and two hex digits, and a
  // field is cut after 40 characters. In "1,,2" the first read takes the 1 and its comma, so the
  // second finds an empty field. Too large a number is refused, whereas too small a one reads as
  // zero.
  const std::vector<ErrorCase> cases = {
      {"abc", 0, false, "t.cfg: what: not a number: \"abc\""},
      {"nan", 0, false, "t.cfg: what: not a number: \"nan\""},
      {"inf", 0, false, "t.cfg: what: not a number: \"inf\""},
      {"-infinity", 0, false, "t.cfg: what: not a number: \"-infinity\""},
      {"0x10", 0, false, "t.cfg: what: not a number: \"0x10\""},
      {"1e39", 0, false, "t.cfg: what: not a number: \"1e39\""},
      {"-1e39", 0, false, "t.cfg: what: not a number: \"-1e39\""},
      {"1e99999999999999999999", 0, false, "t.cfg: what: not a number: \"1e99999999999999999999\""},
      {"1.2.3", 0, false, "t.cfg: what: not a number: \"1.2.3\""},
      {"1e", 0, false, "t.cfg: what: not a number: \"1e\""},
      {"- 1", 0, false, "t.cfg: what: not a number: \"-\""},
      {".", 0, false, "t.cfg: what: not a number: \".\""},
      {"12abc", 0, false, "t.cfg: what: not a number: \"12abc\""},
      {"1,,2", 1, false, "t.cfg: what: not a number: \"\""},
      {"1\x01x\r\n", 0, false, "t.cfg: what: not a number: \"1\\x01x\""},
      {"1\"\\", 0, false, "t.cfg: what: not a number: \"1\\x22\\x5C\""},
      {std::string(100, '7') + "x", 0, false, "t.cfg: what: not a number: \"" + std::string(40, '7') + "...\""},
      {"", 0, false, "t.cfg: ends before what"},
      {"1 2", 2, false, "t.cfg: ends before what"},
      {"1\r\n \r\n\r\n  ", 1, false, "t.cfg: ends before what"},
      {"", 0, true, "t.cfg: ends before what"},
      {"1\r\n", 1, true, "t.cfg: ends before what"},
      {"1\r\n   ", 1, true, "t.cfg: ends before what"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    ItemReader reader("t.cfg", c.content);
    for (int i = 0; i < c.numbersBefore; ++i) reader.readNumber("n");
    try {
      if (c.failingIsText) reader.readText("what");
      else reader.readNumber("what");
      ADD_FAILURE() << "no error";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

// Any bytes: every read either returns having moved on or throws; never hangs.
TEST(ItemReader, SurvivesArbitraryBytes) {
  // The fixed seed gives the same contents in every run, so a failure can be repeated.
  std::mt19937 rng(42);
  // The length is passed because the text holds a NUL byte, where it would otherwise end.
  const std::string alphabet = std::string("0123456789+-.eE ,\t\r\nxn\"\0\xFF", 26);
  for (int round = 0; round < 3000; ++round) {
    std::string content(rng() % 40, ' ');
    // About a quarter of the bytes are arbitrary; the others come from characters that numbers,
    // separators and line ends are made of, so that reads get further before being refused.
    for (char& ch : content) ch = (rng() % 4 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    ItemReader reader("fuzz", content);
    // A round ends at the first refusal or after two more reads than there are bytes.
    for (std::size_t reads = 0; reads <= content.size() + 1; ++reads) {
      try {
        // The comma operator drops the text and yields 0, so the finite check matters for numbers
        // only.
        const float v = (rng() % 2) ? reader.readNumber("n") : (reader.readText("t"), 0.0f);
        EXPECT_TRUE(std::isfinite(v));
      } catch (const PlatformError& e) {
        // The content may hold line ends anywhere, yet the message that quotes it must stay on one
        // line.
        EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find('\r'), std::string::npos);
        break;
      }
    }
  }
}

TEST(SplitLines, EndsLinesAtCrLfOrLf) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A line end closes a line and does not open another: "\r\n" is one empty line, and no bytes
  // give no lines. A CR without LF stays in the text.
  const std::vector<Case> cases = {
      {"", {}},
      {"\r\n", {""}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"last without end", {"last without end"}},
      {"x\ry\r\n", {"x\ry"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitLines(c.bytes), c.lines) << c.bytes;
}

}  // namespace
}  // namespace wx
