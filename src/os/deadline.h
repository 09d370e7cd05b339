// A time to wait until, on the steady clock so a change of the system time moves
// no wait. A wait ends early for a signal, an event or a byte; the waiter loops
// and asks again how long is left.
#pragma once

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>

namespace wx {

class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  // timeoutMs from now; below 0: no limit.
  explicit Deadline(int timeoutMs) {
    if (timeoutMs >= 0) end_ = Clock::now() + std::chrono::milliseconds(timeoutMs);
  }
  // length from now.
  explicit Deadline(Clock::duration length) : end_(Clock::now() + length) {}
  explicit Deadline(Clock::time_point end) : end_(end) {}

  // Milliseconds left, rounded up so that a wait of that long reaches the
  // deadline; 0 once it has passed, -1 without a limit.
  int msLeft() const {
    if (!end_) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*end_ - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
  }
  // Never without a limit.
  bool passed() const { return end_ && Clock::now() >= *end_; }

 private:
  std::optional<Clock::time_point> end_;
};

}  // namespace wx
