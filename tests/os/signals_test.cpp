// Threads that a library starts leave the signals to the program's own thread.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <thread>

#include "os/signals.h"

namespace wx {
namespace {

bool blocked(int signal) {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

TEST(SignalsHeldForNewThreads, ThreadsStartedMeanwhileBlockThemAndTheCallerGetsItsMaskBack) {
  ASSERT_FALSE(blocked(SIGTERM));
  bool inThread = false;
  {
    const SignalsHeldForNewThreads held;
    std::thread t([&] { inThread = blocked(SIGTERM) && blocked(SIGINT) && blocked(SIGHUP); });
    t.join();
  }
  EXPECT_TRUE(inThread);
  EXPECT_FALSE(blocked(SIGTERM));
  EXPECT_FALSE(blocked(SIGINT));
}

}  // namespace
}  // namespace wx
