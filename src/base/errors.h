// How the program ends. Lower layers throw; only the entry points catch, restore
// the screen, and report once.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace wx {

// A failure that ends the program. what() is the whole one-line message: what
// failed (file or device), and the system's reason.
class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A deliberate end of the program (the stop key, the reception test giving up).
// A non-zero status comes with message, one English line telling why.
struct ProgramEnd {
  explicit ProgramEnd(int status = 0, std::string message = {}) : status(status), message(std::move(message)) {}
  int status;
  std::string message;  // printed as "<name>: <message>"; empty: nothing
};

// The user ended the program from outside: Ctrl-C, SIGTERM, or the window closed.
struct Interrupted {};

// Scripted input (headless presenter) has run out while a line or key was awaited.
struct EndOfInput {
  // The question left unanswered (UTF-8, as a message names it); empty when
  // input ended outside the set-up questions, a normal way to end.
  std::string question;
};

}  // namespace wx
