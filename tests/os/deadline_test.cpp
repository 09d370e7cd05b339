#include "os/deadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace wx {
namespace {

using namespace std::chrono_literals;

TEST(Deadline, SaysHowLongIsLeftRoundedUp) {
  const Deadline none(-1);
  EXPECT_EQ(none.msLeft(), -1);
  EXPECT_FALSE(none.passed());

  for (const Deadline& over : {Deadline(0), Deadline(Deadline::Clock::now() - 1ms), Deadline(-1ns)}) {
    EXPECT_EQ(over.msLeft(), 0);
    EXPECT_TRUE(over.passed());
  }

  const Deadline later(10min + 300us);
  EXPECT_FALSE(later.passed());
  EXPECT_GE(later.msLeft(), 599999);
  EXPECT_LE(later.msLeft(), 600001);
}

// A fraction of a millisecond left counts as a whole one: waiting that long
// reaches the deadline instead of waiting 0 ms again and again.
TEST(Deadline, OneWaitOfWhatIsLeftReachesIt) {
  const auto start = Deadline::Clock::now();
  const Deadline d(20ms + 500us);
  int waits = 0;
  while (!d.passed()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(d.msLeft()));
    ++waits;
  }
  EXPECT_EQ(waits, 1);
  EXPECT_GE(Deadline::Clock::now() - start, 20ms + 500us);
}

}  // namespace
}  // namespace wx
