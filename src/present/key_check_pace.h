// Asking the kernel whether a key is pending costs a system call, and the
// acquisition asks before every byte: an unpaced test run would spend most of
// its time there. After the answer "nothing", the kernel is asked again only a
// millisecond later; a key typed is still acted on within about that, and keys
// already waiting are read one after another without a pause. Even the clock
// is looked at only every few polls meanwhile: a test run polls fifteen times
// a value set, a couple of microseconds apart, and a clock read before each
// poll was a fifth of its time.
#pragma once

#include <chrono>

namespace wx {

class KeyCheckPace {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kQuietInterval = std::chrono::milliseconds(1);
  // About one value set's polls.
  static constexpr int kPollsPerClockRead = 16;

  // Whether to ask the kernel now (now and then a clock read, no system call).
  bool due() {
    if (!quiet_) return true;
    if (++polls_ < kPollsPerClockRead) return false;
    polls_ = 0;
    if (Clock::now() < next_) return false;
    quiet_ = false;
    return true;
  }
  // The kernel had nothing: let it be for a while.
  void nothingPending() {
    quiet_ = true;
    polls_ = 0;
    next_ = Clock::now() + kQuietInterval;
  }
  // Whether the kernel had nothing at the last ask and no wait has seen input
  // since: no key is known to be waiting.
  bool quiet() const { return quiet_; }
  // A key came, or a wait found the input ready: ask at once next time.
  void ask() { quiet_ = false; }

 private:
  bool quiet_ = false;
  int polls_ = 0;
  Clock::time_point next_{};
};

}  // namespace wx
