// Bad answers typed at a question: refused with "Korrigieren Sie die Eingabe"
// and asked again, or taken, exactly as the dialog's rules say.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/errors.h"
#include "screen/console.h"
#include "screen/line_input.h"
#include "support/fakes.h"

namespace wx {
namespace {

constexpr const char* kRefusal = "Korrigieren Sie die Eingabe";

int rowsShowing(const Console& console, const std::string& text) {
  int n = 0;
  for (int row = 1; row <= console.rows(); ++row) n += console.rowText(row).find(text) != std::string::npos;
  return n;
}

struct AnswerCase {
  std::string typed;
  // The answer taken; nullopt: refused, so the next line ("7" or "ok") is taken.
  std::optional<std::variant<float, std::string>> taken;
};

class BadAnswer : public ::testing::Test {
 protected:
  // Types the line (and the retry line when it must be refused) and asks once.
  std::variant<float, std::string> ask(const AnswerCase& c, bool number) {
    console = Console();
    keyboard.script.clear();
    keyboard.line(c.typed);
    if (!c.taken) keyboard.line(number ? "7" : "ok");
    std::variant<float, std::string> answer;
    if (number) answer = askNumber(console, keyboard, "Zahl:", false);
    else answer = askText(console, keyboard, "Text:", true);
    EXPECT_TRUE(keyboard.script.empty()) << "the answer was refused, but should be taken";
    EXPECT_EQ(rowsShowing(console, kRefusal), c.taken ? 0 : 1);
    return answer;
  }

  Console console;
  test::FakeKeyboard keyboard;
};

TEST_F(BadAnswer, NumberQuestions) {
  const float largest = std::numeric_limits<float>::max();
  const std::vector<AnswerCase> cases = {
      {"nan", std::nullopt},
      {"NaN", std::nullopt},
      {"-nan", std::nullopt},
      {"inf", std::nullopt},
      {"-inf", std::nullopt},
      {"Infinity", std::nullopt},
      {"1e30", 1e30f},
      {"-1e30", -1e30f},
      {"3.4028234e38", largest},
      {"1e39", std::nullopt},  // beyond single precision
      {"1e-50", 0.0f},         // below it: reads as 0
      {"-4", -4.0f},
      {"  -4  ", -4.0f},
      {"- 4", std::nullopt},
      {",", std::nullopt},
      {"4,5", std::nullopt},
      {"4.5", 4.5f},
      {"\"4\"", std::nullopt},
      {"", 0.0f},
      {"   ", 0.0f},
      {"0x10", std::nullopt},
      {"4 Minuten", std::nullopt},
      {"\xFF", std::nullopt},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    const float answer = std::get<float>(ask(c, true));
    EXPECT_EQ(answer, c.taken ? std::get<float>(*c.taken) : 7.0f);
  }
}

TEST_F(BadAnswer, TextQuestions) {
  const std::vector<AnswerCase> cases = {
      {"nan", std::string("nan")},
      {"inf", std::string("inf")},
      {"1e30", std::string("1e30")},
      {"-4", std::string("-4")},
      {",", std::nullopt},
      {"a,b", std::nullopt},
      {"  ,  ", std::nullopt},
      {"\"a,b\"", std::string("a,b")},
      {"", std::string("")},
      {"   ", std::string("")},
      {"  j  ", std::string("j")},
      {"\xFF\xFE", std::string("\xFF\xFE")},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    const std::string answer = std::get<std::string>(ask(c, false));
    EXPECT_EQ(answer, c.taken ? std::get<std::string>(*c.taken) : "ok");
  }
}

// Refusals one after another each ask again below the last; the first taken
// answer ends the question however many came before.
TEST_F(BadAnswer, RefusedAgainAndAgain) {
  for (const char* typed : {"nan", "inf", ",", "x", "1e39", "- 4", "nan", "inf", ",", "x"}) keyboard.line(typed);
  keyboard.line("2");
  EXPECT_EQ(askNumber(console, keyboard, "Zahl:", false), 2.0f);
  EXPECT_TRUE(keyboard.script.empty());
  EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(BadAnswer, InputEndingBeforeAnAnswerIsNotTakenAsOne) {
  keyboard.keys("nan");
  EXPECT_THROW(askNumber(console, keyboard, "Zahl:", false), EndOfInput);
  EXPECT_FALSE(console.cursorShown());
}

}  // namespace
}  // namespace wx
