// Line input of the dialog: echo at the cursor, Backspace, Enter, and the
// refusal of answers that are not what the question needs.
#include "screen/line_input.h"

#include <utility>
#include <vector>

#include "base/errors.h"
#include "screen/cp437.h"
#include "text/number_text.h"

namespace wx {
namespace {


// Shows the cursor while a line is read, hides it again however reading ends.
class CursorShown {
 public:
  explicit CursorShown(Console& console) : console_(console) { console_.showCursor(true); }
  ~CursorShown() { console_.showCursor(false); }
  CursorShown(const CursorShown&) = delete;
  CursorShown& operator=(const CursorShown&) = delete;

 private:
  Console& console_;
};

struct CellPosition {
  int row;
  int column;
};

void refuse(Console& console) {
  console.newLine();
  console.print("Korrigieren Sie die Eingabe");
  console.newLine();
}

void showPrompt(Console& console, std::string_view prompt, bool questionMark) {
  console.print(prompt);
  if (questionMark) console.print("? ");
}

// One line from keys as nextKey() gives them, Enter ending it.
template <typename NextKey>
std::string editLine(Console& console, NextKey nextKey) {
  CursorShown cursor(console);
  std::string line;
  // Where each echoed character landed, so Backspace can blank it even after
  // the echo wrapped to the next row or scrolled the screen.
  std::vector<CellPosition> echoed;
  for (;;) {
    const std::uint8_t key = nextKey();
    if (key == kKeyEnter) return line;
    if (key == kKeyBackspace) {
      if (line.empty()) continue;
      line.pop_back();
      const CellPosition at = echoed.back();
      echoed.pop_back();
      if (at.row < 1) continue;  // scrolled off the top
      console.locate(static_cast<float>(at.row), static_cast<float>(at.column));
      console.print(" ");
      console.locate(static_cast<float>(at.row), static_cast<float>(at.column));
      continue;
    }
    if (key < 32) continue;  // other control keys are not part of an answer
    const bool scrolls = console.cursorColumn() > Console::kColumns && console.cursorRow() == console.rows();
    console.print(std::string(1, static_cast<char>(key)));
    if (scrolls)
      for (CellPosition& p : echoed) --p.row;
    echoed.push_back({console.cursorRow(), console.cursorColumn() - 1});
    line += static_cast<char>(key);
  }
}

}  // namespace

std::string_view trimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string readLine(Console& console, Keyboard& keyboard) {
  return editLine(console, [&] { return keyboard.waitKey(); });
}

std::string typeLine(Console& console, std::string_view keys) {
  std::size_t next = 0;
  return editLine(console, [&] { return next < keys.size() ? static_cast<std::uint8_t>(keys[next++]) : kKeyEnter; });
}

std::string TypedAnswers::read(Console& console, std::string_view /*question*/) { return readLine(console, keyboard_); }

std::optional<std::string> parseTextAnswer(std::string_view line) {
  const std::string_view answer = trimBlanks(line);
  bool quoted = false;
  for (char c : answer) {
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) return std::nullopt;
  }
  // A wholly quoted answer is the text between the quotes, blanks included.
  if (answer.size() >= 2 && answer.front() == '"' && answer.back() == '"' &&
      answer.substr(1, answer.size() - 2).find('"') == std::string_view::npos)
    return std::string(answer.substr(1, answer.size() - 2));
  return std::string(answer);
}

std::optional<float> parseNumberAnswer(std::string_view line) {
  const std::string_view answer = trimBlanks(line);
  if (answer.empty()) return 0.0f;
  return parseNumberText(answer);
}

std::string questionText(std::string_view prompt) {
  return "\"" + cp437ToUtf8(trimBlanks(prompt)) + "\"";
}

void ask(Console& console, Answers& answers, std::string_view prompt, bool questionMark,
         const std::function<bool(const std::string& line)>& take) {
  for (;;) {
    showPrompt(console, prompt, questionMark);
    std::string line;
    try {
      line = answers.read(console, prompt);
    } catch (const EndOfInput& e) {
      // An unanswered question is no way to end: the message names it.
      if (!e.question.empty()) throw;
      throw EndOfInput{questionText(prompt)};
    }
    if (take(line)) {
      console.newLine();
      return;
    }
    refuse(console);
    answers.refused(prompt);
  }
}

std::string askText(Console& console, Answers& answers, std::string_view prompt, bool questionMark) {
  std::string result;
  ask(console, answers, prompt, questionMark, [&](const std::string& line) {
    auto answer = parseTextAnswer(line);
    if (answer) result = std::move(*answer);
    return answer.has_value();
  });
  return result;
}

float askNumber(Console& console, Answers& answers, std::string_view prompt, bool questionMark) {
  float result = 0;
  ask(console, answers, prompt, questionMark, [&](const std::string& line) {
    const auto answer = parseNumberAnswer(line);
    if (answer) result = *answer;
    return answer.has_value();
  });
  return result;
}

std::string askText(Console& console, Keyboard& keyboard, std::string_view prompt, bool questionMark) {
  TypedAnswers typed(keyboard);
  return askText(console, typed, prompt, questionMark);
}

float askNumber(Console& console, Keyboard& keyboard, std::string_view prompt, bool questionMark) {
  TypedAnswers typed(keyboard);
  return askNumber(console, typed, prompt, questionMark);
}

}  // namespace wx
