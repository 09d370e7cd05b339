// A presenter shows the screen model to a person (window, terminal) or to nobody
// (headless), and is the source of keys. Every wait of the platform goes through
// it so the screen stays alive while the program waits.
#pragma once

#include "os/waiting.h"
#include "screen/keyboard.h"

namespace wx {

class Presenter : public Keyboard, public Waiter {
 public:
  // Shows what changed since the last refresh; at most about 60 times a second
  // unless forced.
  virtual void refresh(bool force = false) = 0;
  // Waits keep the screen and the keyboard alive.
  bool waitReadable(int fd, int timeoutMs) override = 0;
  // Gives the terminal or window back; safe to call more than once.
  virtual void shutdown() = 0;

  // The set-up answers come from a file (--answers): the input then carries
  // only the operator's keys, and there may be nobody behind it.
  void setAnswersFromFile(bool fromFile) { answersFromFile_ = fromFile; }
  // The one place that decides whether a key can come. Without answers from a
  // file it always can: the input is a person or a script of the whole session,
  // whose keys for the alarms are waited for as they always were.
  bool attended() final { return !answersFromFile_ || hasKeyboard(); }

 protected:
  // Whether keys here come from a person who can still press one.
  virtual bool hasKeyboard() { return true; }

 private:
  bool answersFromFile_ = false;
};

}  // namespace wx
