// What a file may answer to a set-up question: the key that names it in a
// settings file, the prompt the dialog asks it with, and how a written value
// becomes the answer typed for it. The program lists its questions in
// ProgramInfo; files are held to them more strictly than a person at the
// keyboard, since nobody is there to see a slip and answer again.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wx {

struct SetupQuestion {
  std::string_view key;     // in a settings file: "period_minutes"
  std::string_view prompt;  // as the dialog asks it, in code page 437
  bool yesNo = false;       // answered j or n
  // The answer to type for a value written in a file (code page 437, blanks
  // taken off, never empty); nullopt when the value is not one of `allowed`.
  std::optional<std::string> (*answer)(std::string_view value) = nullptr;
  std::string_view allowed;  // for messages: "yes or no (also j, n, ja, nein, y)"
};

// j, n, ja, nein, y, yes or no, in any case: "j" or "n". An empty text stays
// empty (the default); anything else is nullopt.
std::optional<std::string> yesNoAnswer(std::string_view text);

inline constexpr std::string_view kYesNoAllowed = "yes or no (also j, n, ja, nein, y; in any case)";

// The number a numeric question reads from a text as the dialog reads a typed
// one; nullopt for anything that is not exactly one number.
std::optional<float> numberAnswer(std::string_view text);

// The question asked with this prompt, or null (the restart prompt, or a
// program without questions).
const SetupQuestion* questionAsked(std::span<const SetupQuestion> questions, std::string_view prompt);

}  // namespace wx
