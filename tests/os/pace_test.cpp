#include "os/pace.h"

#include <gtest/gtest.h>

#include <chrono>

namespace wx {
namespace {

using namespace std::chrono_literals;

// A clock that moves only when the pace waits, or when the test holds the
// program up; each wait wakes a little late, as a busy machine does.
struct FakeTime : Waiter {
  Pace::Clock::time_point now{};
  std::chrono::microseconds lateWake{0};
  int waits = 0;
  bool waitReadable(int, int timeoutMs) override {
    now += std::chrono::milliseconds(timeoutMs) + lateWake;
    ++waits;
    return false;
  }
};

TEST(Pace, KeepsTheRateAskedForWithWaitsOfWholeMilliseconds) {
  struct Case {
    float rate;
    std::chrono::microseconds lateWake;
  };
  for (const Case c : {Case{2, 0us}, Case{1000, 0us}, Case{1000, 80us}, Case{16000, 80us}, Case{400000, 80us}}) {
    SCOPED_TRACE(c.rate);
    FakeTime t;
    t.lateWake = c.lateWake;
    Pace pace(t, c.rate, [&t] { return t.now; });
    const int sets = static_cast<int>(c.rate) * 10;  // ten seconds' worth
    for (int i = 0; i < sets; ++i) pace.beforeSet();
    // The last set's turn is 10 s after the first, less one interval.
    const double took = std::chrono::duration<double>(t.now - Pace::Clock::time_point{}).count();
    EXPECT_NEAR(took, 10.0 - 1.0 / c.rate, 0.002);
  }
}

TEST(Pace, AHeldUpProgramCatchesUpAMomentsWorthAtMost) {
  struct Case {
    float rate;
    int setsWithoutWait;  // after a hold-up of 5 s
  };
  // The late set, the sets of the moment caught up (at 2 a second one set's
  // time, at 1000 the 100 ms) and the one whose turn is now.
  for (const Case c : {Case{2, 3}, Case{1000, 102}}) {
    SCOPED_TRACE(c.rate);
    FakeTime t;
    Pace pace(t, c.rate, [&t] { return t.now; });
    pace.beforeSet();
    t.now += 5s;
    t.waits = 0;
    int free = 0;
    while (t.waits == 0) {
      pace.beforeSet();
      if (t.waits == 0) ++free;
    }
    EXPECT_EQ(free, c.setsWithoutWait);
  }
}

TEST(Pace, NoRateNeverWaits) {
  FakeTime t;
  for (const float rate : {0.0f, -1.0f}) {
    Pace pace(t, rate, [&t] { return t.now; });
    for (int i = 0; i < 100; ++i) pace.beforeSet();
  }
  EXPECT_EQ(t.waits, 0);
}

}  // namespace
}  // namespace wx
