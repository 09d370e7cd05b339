// The pace of a test run (--test-rate): the generated value sets follow each
// other at a number a second instead of as fast as the program can make them.
#pragma once

#include <chrono>

#include "os/waiting.h"

namespace wx {

class TestPace {
 public:
  // No pace: value sets as fast as possible.
  TestPace() = default;
  // setsPerSecond of 0 or less: no pace. The waits go through waiter, so the
  // screen stays alive meanwhile.
  TestPace(Waiter& waiter, float setsPerSecond);

  // Before each generated value set: waits until its turn.
  void beforeSet();

 private:
  using Clock = std::chrono::steady_clock;
  Waiter* waiter_ = nullptr;
  Clock::duration interval_{};
  Clock::time_point next_{};
};

}  // namespace wx
