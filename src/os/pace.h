// A pace of so many events a second, waited for through a Waiter so that the
// screen stays alive meanwhile: a test run's generated value sets (--test-rate)
// follow each other at it instead of as fast as the program can make them.
#pragma once

#include <chrono>
#include <functional>

#include "os/waiting.h"

namespace wx {

class Pace {
 public:
  using Clock = std::chrono::steady_clock;

  // No pace: value sets as fast as possible.
  Pace() = default;
  // setsPerSecond of 0 or less: no pace. The waits go through waiter, so the
  // screen stays alive meanwhile; now reads the time (a test's own clock).
  Pace(Waiter& waiter, float setsPerSecond, std::function<Clock::time_point()> now = Clock::now);

  // Before each event (a generated value set): waits until its turn.
  void beforeSet();

  // How far behind its turns a held-up program may catch up by running sets
  // without waits; beyond it the turns move on. One set's time at slow rates.
  static constexpr std::chrono::milliseconds kCatchUp{100};

 private:
  Waiter* waiter_ = nullptr;
  std::function<Clock::time_point()> now_;
  Clock::duration interval_{};
  Clock::duration catchUp_{};
  Clock::time_point next_{};
};

}  // namespace wx
