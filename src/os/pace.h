// A pace of so many events a second, waited for through a Waiter so that the
// screen stays alive meanwhile: a test run's generated value sets (--test-rate)
// follow each other at it instead of as fast as the program can make them.
#pragma once

#include <chrono>

#include "os/waiting.h"

namespace wx {

class Pace {
 public:
  // No pace: value sets as fast as possible.
  Pace() = default;
  // setsPerSecond of 0 or less: no pace. The waits go through waiter, so the
  // screen stays alive meanwhile.
  Pace(Waiter& waiter, float setsPerSecond);

  // Before each event (a generated value set): waits until its turn.
  void beforeSet();

 private:
  using Clock = std::chrono::steady_clock;
  Waiter* waiter_ = nullptr;
  Clock::duration interval_{};
  Clock::time_point next_{};
};

}  // namespace wx
