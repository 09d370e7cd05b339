// Asking the kernel whether a key is pending costs a system call, and the
// acquisition asks before every byte: an unpaced test run would spend most of
// its time there. After the answer "nothing", the kernel is asked again only a
// millisecond later; a key typed is still acted on within about that, and keys
// already waiting are read one after another without a pause.
#pragma once

#include <chrono>

namespace wx {

class KeyCheckPace {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kQuietInterval = std::chrono::milliseconds(1);

  // Whether to ask the kernel now (a clock read, no system call).
  bool due() const { return !quiet_ || Clock::now() >= next_; }
  // The kernel had nothing: let it be for a while.
  void nothingPending() {
    quiet_ = true;
    next_ = Clock::now() + kQuietInterval;
  }
  // A key came, or a wait found the input ready: ask at once next time.
  void ask() { quiet_ = false; }

 private:
  bool quiet_ = false;
  Clock::time_point next_{};
};

}  // namespace wx
