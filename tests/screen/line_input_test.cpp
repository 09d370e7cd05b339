/*
 * Checks how typed answers are read, from the bare parsing up to whole questions on the screen.
 * The two parsers are tested through tables alone. The screen tests put keys on a scripted
 * keyboard, call readLine, askText or askNumber, and then compare the answer, the characters left
 * on the console and the cursor position. The script must be complete before the call, since
 * waiting on an empty one throws EndOfInput.
 */
#include "screen/line_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/errors.h"
#include "support/fakes.h"

namespace wx {
namespace {

struct TextAnswerCase {
  const char* typed;
  // No value means the answer is refused; an empty string is an accepted answer.
  std::optional<std::string> answer;
};

TEST(LineInput, ParseTextAnswer) {
  // Outer blanks go first, then a pair of quotes around the whole answer, so blanks inside the
  // quotes survive. A comma refuses the answer unless it stands within quotes. Quotes that do not
  // enclose the whole answer stay in it.
  const std::vector<TextAnswerCase> cases = {
      {"", ""},
      {"   ", ""},
      {"  abc  ", "abc"},
      {"J", "J"},
      {"a b", "a b"},
      {"abc.cfg", "abc.cfg"},
      {"\"a,b\"", "a,b"},
      {"  \" a \"  ", " a "},
      {"say \"x,y\"", "say \"x,y\""},
      {"\"", "\""},
      {"a,b", std::nullopt},
      {",", std::nullopt},
      {"\"a\",b", std::nullopt},
      {"\"a,b", "\"a,b"},  // the comma stands inside an unclosed quote
  };
  for (const auto& c : cases) EXPECT_EQ(parseTextAnswer(c.typed), c.answer) << c.typed;
}

struct NumberAnswerCase {
  const char* typed;
  std::optional<float> answer;
};

TEST(LineInput, ParseNumberAnswer) {
  // Enter alone reads as 0, so a caller cannot tell it from a typed 0. 1e39 is refused because the
  // largest float is about 3.4e38, while 1e30 still fits.
  const std::vector<NumberAnswerCase> cases = {
      {"", 0.0f},
      {"    ", 0.0f},
      {"4", 4.0f},
      {"  0.5  ", 0.5f},
      {"-2", -2.0f},
      {"+3", 3.0f},
      {".5", 0.5f},
      {"1e30", 1e30f},
      {"460", 460.0f},
      {"x", std::nullopt},
      {"1 2", std::nullopt},
      {",", std::nullopt},
      {"1,5", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"1e39", std::nullopt},
      {"0x1A", std::nullopt},
      {"4m", std::nullopt},
      {"\"4\"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseNumberAnswer(c.typed), c.answer) << c.typed;
}

// Records whether the console showed its cursor whenever a key was awaited.
class WatchingKeyboard : public test::FakeKeyboard {
 public:
  explicit WatchingKeyboard(const Console& console) : console_(console) {}
  std::uint8_t waitKey() override {
    // Noted before the key is taken, so a wait that ends in EndOfInput is recorded too.
    cursorWhileWaiting.push_back(console_.cursorShown());
    return FakeKeyboard::waitKey();
  }
  std::vector<bool> cursorWhileWaiting;

 private:
  const Console& console_;
};

class LineInputScreen : public ::testing::Test {
 protected:
  // Columns count from 1 but substr counts from 0, hence the minus one.
  std::string text(int row, int column, int length) const { return console.rowText(row).substr(column - 1, length); }
  void expectCursor(int row, int column) const {
    EXPECT_EQ(console.cursorRow(), row);
    EXPECT_EQ(console.cursorColumn(), column);
  }

  // Must stay declared before keys, which keeps a reference to it: members are built in this order
  // and destroyed in reverse.
  Console console;
  WatchingKeyboard keys{console};
};

TEST_F(LineInputScreen, EchoesAtTheCursorAndShowsTheCursorOnlyWhileReading) {
  console.locate(3, 20);
  keys.line("abc");
  EXPECT_EQ(readLine(console, keys), "abc");
  EXPECT_EQ(text(3, 20, 4), "abc ");
  expectCursor(3, 23);
  // Four waits: three letters and Enter.
  EXPECT_EQ(keys.cursorWhileWaiting, std::vector<bool>(4, true));
  EXPECT_FALSE(console.cursorShown());
}

TEST_F(LineInputScreen, BackspaceRemovesAndBlanksTheLastCharacter) {
  console.locate(3, 20);
  keys.keys("ab");
  keys.keys({static_cast<char>(kKeyBackspace)});
  keys.keys("c");
  // Only "a" and "c" are left at this point, so three of the five backspaces find nothing to
  // remove and must not move the cursor left of column 20.
  keys.keys(std::string(5, static_cast<char>(kKeyBackspace)));  // more than typed: stops at the start
  keys.line("xy");
  EXPECT_EQ(readLine(console, keys), "xy");
  EXPECT_EQ(text(3, 19, 5), " xy  ");
  expectCursor(3, 22);
}

TEST_F(LineInputScreen, OtherControlKeysAreNotTyped) {
  keys.keys({'a', static_cast<char>(kKeyEscape), '\t', 'b'});
  keys.line("");
  EXPECT_EQ(readLine(console, keys), "ab");
}

TEST_F(LineInputScreen, BackspaceFollowsTheEchoAcrossWrapAndScroll) {
  struct Case {
    int row;
    int column;
    int expectedFirstRow;  // where "a" stands after the wrap
  };
  // From column 79, "a" and "b" fill the row and "c" and "d" wrap to the next. In row 25 the wrap
  // scrolls the screen, so "a" ends up in row 24. Three backspaces remove "d", "c" and "b", the
  // last one stepping back up to column 80.
  for (const Case c : {Case{1, 79, 1}, Case{25, 79, 24}}) {
    SCOPED_TRACE(c.row);
    console.textScreen();
    console.locate(static_cast<float>(c.row), static_cast<float>(c.column));
    keys.keys("abcd");
    keys.keys(std::string(3, static_cast<char>(kKeyBackspace)));
    keys.line("");
    EXPECT_EQ(readLine(console, keys), "a");
    const int r = c.expectedFirstRow;
    EXPECT_EQ(text(r, 79, 2), "a ");
    EXPECT_EQ(text(r + 1, 1, 2), "  ");
    expectCursor(r, 80);
  }
}

TEST_F(LineInputScreen, AnswerMovesToTheNextRow) {
  console.locate(3, 20);
  keys.line("  j ");
  EXPECT_EQ(askText(console, keys, "Testlauf mit generierten Daten(n):", true), "j");
  // The echo shows the blanks as typed, although the answer is trimmed: one blank belongs to the
  // question mark, two were typed before the "j".
  EXPECT_EQ(text(3, 20, 40), "Testlauf mit generierten Daten(n):?   j ");
  expectCursor(4, 1);

  console.locate(8, 2);
  keys.line("");
  EXPECT_EQ(askNumber(console, keys, "Mittelzeit in Minuten    (4 Minuten)  :", false), 0.0f);
  expectCursor(9, 1);

  keys.line("");
  EXPECT_EQ(askText(console, keys, "x:", false), "");
  expectCursor(10, 1);
}

TEST_F(LineInputScreen, RefusedNumberIsAskedAgainBelowTheMessage) {
  const std::string prompt = "Mittelzeit in Minuten    (4 Minuten)  :";
  console.locate(8, 2);
  keys.line("1 2");
  keys.line("0.5");
  EXPECT_EQ(askNumber(console, keys, prompt, false), 0.5f);
  EXPECT_EQ(text(8, 1, 43), " " + prompt + "1 2");
  EXPECT_EQ(text(9, 1, 28), "Korrigieren Sie die Eingabe ");
  // The repeated prompt starts in column 1, not in column 2 where the first one stood.
  EXPECT_EQ(text(10, 1, 42), prompt + "0.5");
  expectCursor(11, 1);
}

TEST_F(LineInputScreen, RefusedTextKeepsTheQuestionMark) {
  const std::string prompt = "Konfigurationsdatei *.cfg   (*=1):";
  console.locate(5, 20);
  keys.line("a,b");
  keys.line("\"a,b\"");
  EXPECT_EQ(askText(console, keys, prompt, true), "a,b");
  EXPECT_EQ(text(6, 1, 27), "Korrigieren Sie die Eingabe");
  EXPECT_EQ(text(7, 1, 41), prompt + "? \"a,b\"");
  expectCursor(8, 1);
}

TEST_F(LineInputScreen, RunningOutOfInputHidesTheCursorAndNamesTheQuestion) {
  // There is no Enter, so the third wait throws in the middle of the line. The cursor has to be
  // hidden on this way out as well.
  keys.keys("ab");
  try {
    askNumber(console, keys, "  H\x94he:  ", false);
    ADD_FAILURE() << "answered";
  } catch (const EndOfInput& e) {
    // The question is named without its outer blanks, in quotes, and in UTF-8: code page byte 94
    // becomes the two bytes C3 B6.
    EXPECT_EQ(e.question, "\"H\xC3\xB6he:\"");
  }
  EXPECT_FALSE(console.cursorShown());
}

}  // namespace
}  // namespace wx
