// Line input on the console, as the dialog and the restart prompt use it.
//
// A line is typed at the cursor and echoed there; Backspace edits it; Enter ends
// it and leaves the cursor behind the echo. The ask functions write the prompt
// (and "? " where asked), read the answer and put the cursor at column 1 of the
// next row. A refused answer gets a line break, "Korrigieren Sie die Eingabe", a
// line break, and the prompt again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "screen/console.h"
#include "screen/keyboard.h"

namespace wx {

// Where the answers of the dialog and of the restart prompt come from: typed by
// a person (TypedAnswers), or the lines of a file for a start without one
// (AnswersFile, --answers).
class Answers {
 public:
  virtual ~Answers() = default;
  // The answer to the question whose prompt is `question`, echoed at the cursor
  // as it is typed.
  virtual std::string read(Console& console, std::string_view question) = 0;
  // `question` has refused the answer just read and is about to be asked
  // again: a person types anew (this returns); a file would only give the same
  // line again, so it ends the program instead (throws).
  virtual void refused(std::string_view question) = 0;
  // Whether there are answers for another dialog, after a restart.
  virtual bool more() const = 0;
};

// Answers typed at the keyboard. Throws EndOfInput when scripted input runs out.
class TypedAnswers final : public Answers {
 public:
  explicit TypedAnswers(Keyboard& keyboard) : keyboard_(keyboard) {}
  std::string read(Console& console, std::string_view question) override;
  void refused(std::string_view) override {}
  bool more() const override { return true; }

 private:
  Keyboard& keyboard_;
};

std::string readLine(Console& console, Keyboard& keyboard);
// Echoes keys as if they were typed, Enter after them, and returns the line
// they make (control keys other than Backspace dropped, as typing drops them).
std::string typeLine(Console& console, std::string_view keys);

// A prompt as a message names the question: its code page 437 text in UTF-8,
// without the blanks around it, in double quotes.
std::string questionText(std::string_view prompt);

// Asks until `take` accepts a line (returns true); a refused line is told to
// answers.refused() before the prompt comes again. Input that ends before an
// answer throws EndOfInput naming the question.
void ask(Console& console, Answers& answers, std::string_view prompt, bool questionMark,
         const std::function<bool(const std::string& line)>& take);
// Blanks around the answer dropped; refused when it has a comma outside double quotes.
std::string askText(Console& console, Answers& answers, std::string_view prompt, bool questionMark);
// An empty answer reads 0; refused unless it is exactly one number.
float askNumber(Console& console, Answers& answers, std::string_view prompt, bool questionMark);
// The same with the answers typed at `keyboard`.
std::string askText(Console& console, Keyboard& keyboard, std::string_view prompt, bool questionMark);
float askNumber(Console& console, Keyboard& keyboard, std::string_view prompt, bool questionMark);

// text without the blanks and tabs around it, as an answer is taken.
std::string_view trimBlanks(std::string_view text);

// The parsing rules alone; nullopt means refused.
std::optional<std::string> parseTextAnswer(std::string_view line);
std::optional<float> parseNumberAnswer(std::string_view line);

}  // namespace wx
