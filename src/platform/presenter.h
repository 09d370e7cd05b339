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
};

}  // namespace wx
