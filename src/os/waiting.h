// Waiting for a descriptor or for time to pass. The program's waits all go
// through one of these so that whoever shows the screen (a window, a terminal)
// keeps it alive meanwhile; the serial port and the tones know only this.
#pragma once

namespace wx {

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Waits until fd is readable (fd < 0: only the timeout) or timeoutMs has passed
  // (-1: no limit). Returns whether fd is readable. Throws Interrupted on Ctrl-C,
  // SIGTERM or a closed window.
  virtual bool waitReadable(int fd, int timeoutMs) = 0;
};

}  // namespace wx
