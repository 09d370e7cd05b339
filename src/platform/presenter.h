// A presenter shows the screen model to a person (window, terminal) or to nobody
// (headless), and is the source of keys. Every wait of the platform goes through
// it so the screen stays alive while the program waits.
#pragma once

#include "platform/keyboard.h"

namespace wx {

class Presenter : public Keyboard {
 public:
  // Shows what changed since the last refresh; at most about 60 times a second
  // unless forced.
  virtual void refresh(bool force = false) = 0;
  // Waits until fd is readable (fd < 0: only the timeout) or timeoutMs has passed
  // (-1: no limit), keeping the screen and the keyboard alive. Returns whether fd
  // is readable. Throws Interrupted on Ctrl-C, SIGTERM or a closed window.
  virtual bool waitReadable(int fd, int timeoutMs) = 0;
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
