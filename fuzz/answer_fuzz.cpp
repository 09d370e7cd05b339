// Any bytes as typed answers to the dialog. The parsing rules alone are checked
// against the C library's reading of a number; then the bytes are typed as keys
// into text and number questions on a console, which must each end with an
// answer on a fresh row or run out of input, never hang.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "checks.h"
#include "screen/console.h"
#include "screen/line_input.h"
#include "support/fakes.h"

namespace {

using fuzz::check;

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The C library reads the same decimal forms; it also takes hexadecimal,
// "inf" and "nan", which the dialog refuses.
void checkNumberAnswer(std::string_view line) {
  const auto answer = wx::parseNumberAnswer(line);
  const std::string text(trimBlanks(line));
  if (text.empty()) {
    check(answer && *answer == 0);
    return;
  }
  char* end = nullptr;
  errno = 0;
  const float reference = std::strtof(text.c_str(), &end);
  const bool wholeText = end == text.c_str() + text.size();
  const bool plainDecimal = text.find_first_not_of("0123456789+-.eE") == std::string::npos;
  if (answer) {
    check(std::isfinite(*answer));
    check(wholeText && plainDecimal);
    // Below the smallest normal float the two may differ in how they round.
    check(*answer == reference || (std::fabs(*answer) < FLT_MIN && std::fabs(reference) < FLT_MIN));
  } else {
    check(!(wholeText && plainDecimal && std::isfinite(reference)));
  }
}

void checkTextAnswer(std::string_view line) {
  const auto answer = wx::parseTextAnswer(line);
  const std::string_view trimmed = trimBlanks(line);
  if (!answer) {
    check(trimmed.find(',') != std::string_view::npos);
    return;
  }
  const bool unquoted = *answer == trimmed;
  const bool quoted = trimmed.size() >= 2 && *answer == trimmed.substr(1, trimmed.size() - 2);
  check(unquoted || quoted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  checkNumberAnswer(bytes);
  checkTextAnswer(bytes);
  if (size == 0) return 0;

  // Bit k of the first byte: question k (mod 8) wants a text.
  const std::uint8_t kinds = data[0];
  wx::Console console;
  wx::test::FakeKeyboard keyboard;
  keyboard.keys(bytes);
  try {
    for (int k = 0;; ++k) {
      if ((kinds >> (k % 8)) & 1) {
        (void)wx::askText(console, keyboard, "Frage", true);
      } else {
        check(std::isfinite(wx::askNumber(console, keyboard, "Zahl:", false)));
      }
      check(console.cursorColumn() == 1 && !console.cursorShown());
    }
  } catch (const wx::EndOfInput&) {
    check(!console.cursorShown());
  }
  return 0;
}
