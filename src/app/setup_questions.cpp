/*
 * Turns written answers to set-up questions into what the dialog would take from the keyboard, and
 * finds a question by its prompt.
 */
#include "app/setup_questions.h"

#include <algorithm>
#include <cctype>

#include "screen/line_input.h"

namespace wx {

std::optional<std::string> yesNoAnswer(std::string_view text) {
  if (text.empty()) return std::string();
  std::string lower(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, and code
  // page 437 letters above 127 are negative where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "j" || lower == "ja" || lower == "y" || lower == "yes") return std::string("j");
  if (lower == "n" || lower == "nein" || lower == "no") return std::string("n");
  return std::nullopt;
}

std::optional<float> numberAnswer(std::string_view text) {
  if (text.empty()) return std::nullopt;  // which the dialog reads as 0, its default
  return parseNumberAnswer(text);
}

const SetupQuestion* questionAsked(std::span<const SetupQuestion> questions, std::string_view prompt) {
  for (const SetupQuestion& q : questions) {
    if (q.prompt == prompt) return &q;
  }
  return nullptr;
}

}  // namespace wx
