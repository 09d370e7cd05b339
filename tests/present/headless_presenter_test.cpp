#include "present/headless_presenter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "os/signals.h"

namespace wx {
namespace {

using namespace std::chrono_literals;

// Standard input is a pipe the test writes to.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedStdin = dup(0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(dup2(fds[0], 0), 0);
    close(fds[0]);
    writeEnd = fds[1];
  }
  void TearDown() override {
    closeInput();
    dup2(savedStdin, 0);
    close(savedStdin);
    clearStopRequest();
  }
  void type(const std::string& bytes) { ASSERT_EQ(write(writeEnd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void closeInput() {
    if (writeEnd >= 0) close(writeEnd);
    writeEnd = -1;
  }
  // Every key typed so far: after finding nothing, the presenter asks again
  // only a moment later, so a key typed just then comes a little after.
  std::vector<int> pollAll() {
    std::vector<int> keys;
    auto quietSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - quietSince < 20ms) {
      if (auto k = presenter.pollKey()) {
        keys.push_back(*k);
        quietSince = std::chrono::steady_clock::now();
      }
    }
    return keys;
  }

  int savedStdin = -1;
  int writeEnd = -1;
  HeadlessPresenter presenter;
};

TEST_F(HeadlessTest, LineEndsBecomeOneEnterEach) {
  struct Case {
    std::string input;
    std::vector<int> keys;
  };
  const std::vector<Case> cases = {
      {"ab\n", {'a', 'b', 13}},
      {"x\r\ny\n", {'x', 13, 'y', 13}},
      {"\r\r\n", {13, 13}},
      {"\n\n", {13, 13}},
      {"\x84\x1b\x08", {0x84, 27, 8}},  // bytes pass as they are
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    type(c.input);
    EXPECT_EQ(pollAll(), c.keys);
  }
}

TEST_F(HeadlessTest, CrAndLfInSeparateWritesStayOneEnter) {
  type("a\r");
  EXPECT_EQ(pollAll(), (std::vector<int>{'a', 13}));
  type("\nb");
  EXPECT_EQ(pollAll(), (std::vector<int>{'b'}));
}

TEST_F(HeadlessTest, PollDoesNotWaitAndEndOfInputIsFinal) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(presenter.pollKey().has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
  type("q");
  closeInput();
  EXPECT_EQ(presenter.waitKey(), 'q');
  EXPECT_THROW(presenter.waitKey(), EndOfInput);
  EXPECT_FALSE(presenter.pollKey().has_value());
  EXPECT_THROW(presenter.waitKey(), EndOfInput);
}

// Polls that find nothing are cheap, but a key typed after one is still seen
// within a few milliseconds, and keys already waiting come one after another.
TEST_F(HeadlessTest, KeyTypedAfterAnEmptyPollIsSeenPromptly) {
  EXPECT_FALSE(presenter.pollKey().has_value());
  type("ab");
  const auto start = std::chrono::steady_clock::now();
  std::optional<std::uint8_t> key;
  while (!key && std::chrono::steady_clock::now() - start < 1000ms) key = presenter.pollKey();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms);
  EXPECT_EQ(key, 'a');
  EXPECT_EQ(presenter.pollKey(), 'b');
  // A wait asks at once, whatever the last poll found.
  EXPECT_FALSE(presenter.pollKey().has_value());
  type("c");
  EXPECT_EQ(presenter.waitKey(), 'c');
}

// The acquisition's last look at a value set drops every key but "f", so it
// takes only a key already known to be waiting. A key typed while the input
// was quiet is left for the next ordinary poll, however often the last look
// comes meanwhile; one seen by a wait is taken there.
TEST_F(HeadlessTest, TheLastLookLeavesAKeyTypedWhileQuietForTheNextPoll) {
  EXPECT_FALSE(presenter.pollKey().has_value());
  type("s");
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < 20ms) ASSERT_FALSE(presenter.pollWaitingKey().has_value());
  EXPECT_EQ(pollAll(), std::vector<int>{'s'});

  type("k");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_TRUE(presenter.waitReadable(fds[0], 100));
  EXPECT_EQ(presenter.pollWaitingKey(), 'k');
  close(fds[0]);
  close(fds[1]);
}

TEST_F(HeadlessTest, WaitKeyWaitsForInput) {
  std::thread writer([this] {
    std::this_thread::sleep_for(50ms);
    type("k");
  });
  EXPECT_EQ(presenter.waitKey(), 'k');
  writer.join();
}

TEST_F(HeadlessTest, WaitReadableWaitsForTheFdOrTheTimeout) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(presenter.waitReadable(fds[0], 60));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 60ms);
  EXPECT_LT(took, 1000ms);
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(presenter.waitReadable(-1, 30));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_TRUE(presenter.waitReadable(fds[0], -1));
  EXPECT_TRUE(presenter.waitReadable(fds[0], 0));
  close(fds[0]);
  close(fds[1]);
}

// A wait for the port also watches the input, so the key polls need not ask
// the kernel themselves; a key typed meanwhile is left for the poll after the
// wait, which the wait goes on to its end for, without spinning on the key.
TEST_F(HeadlessTest, AKeyTypedDuringAWaitIsLeftForThePollAfterIt) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const auto cpu = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  };
  EXPECT_FALSE(presenter.pollKey().has_value());
  const auto start = std::chrono::steady_clock::now();
  const auto cpuStart = cpu();
  std::thread other([&] {
    std::this_thread::sleep_for(20ms);
    type("k");
    std::this_thread::sleep_for(80ms);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
  });
  EXPECT_TRUE(presenter.waitReadable(fds[0], -1));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  EXPECT_LT(cpu() - cpuStart, 20ms);
  other.join();
  EXPECT_EQ(presenter.pollKey(), 'k');
  char x = 0;
  ASSERT_EQ(read(fds[0], &x, 1), 1);

  // An input at its end is readable for ever: the wait still sleeps.
  closeInput();
  const auto cpuAtEnd = cpu();
  EXPECT_FALSE(presenter.waitReadable(fds[0], 80));
  EXPECT_LT(cpu() - cpuAtEnd, 20ms);
  EXPECT_FALSE(presenter.pollKey().has_value());
  EXPECT_THROW(presenter.waitKey(), EndOfInput);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(HeadlessTest, StopSignalEndsEveryWait) {
  SignalHandlers handlers;
  raise(SIGINT);
  EXPECT_THROW(presenter.pollKey(), Interrupted);
  EXPECT_THROW(presenter.waitKey(), Interrupted);
  EXPECT_THROW(presenter.waitReadable(-1, 10), Interrupted);
  clearStopRequest();
  type("a");
  EXPECT_EQ(presenter.pollKey(), 'a');
}

TEST_F(HeadlessTest, StopSignalWakesABlockedWaitAtOnce) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
    SignalHandlers handlers;
    std::thread killer([sig] {
      std::this_thread::sleep_for(50ms);
      kill(getpid(), sig);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(presenter.waitReadable(-1, 10000), Interrupted) << sig;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
    killer.join();
    clearStopRequest();
  }
}

TEST_F(HeadlessTest, WindowSizeChangeDoesNotEndAWait) {
  SignalHandlers handlers;
  std::thread resizer([] {
    std::this_thread::sleep_for(20ms);
    kill(getpid(), SIGWINCH);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(presenter.waitReadable(-1, 100));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  resizer.join();
  takeResize();
}

// Whether a key can come: only a run whose answers come from a file can be
// without anyone, when its input is no terminal or has ended. Without such a
// file the input is a person or the script of a whole session, as before.
TEST(HeadlessKeyboard, AttendedOnlyByATerminalWhoseInputGoesOn) {
  struct Case {
    const char* what;
    bool terminal;
    bool ended;
    bool answersFromFile;
    bool attended;
  };
  const std::vector<Case> cases = {
      {"pipe", false, false, false, true},
      {"ended pipe", false, true, false, true},
      {"pipe, answers from a file", false, false, true, false},
      {"terminal, answers from a file", true, false, true, true},
      {"ended terminal, answers from a file", true, true, true, false},
      {"ended terminal", true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int in = -1, other = -1;  // what the presenter reads, and its other end
    if (c.terminal) {
      other = posix_openpt(O_RDWR | O_NOCTTY);
      ASSERT_GE(other, 0);
      ASSERT_EQ(grantpt(other), 0);
      ASSERT_EQ(unlockpt(other), 0);
      in = open(ptsname(other), O_RDWR | O_NOCTTY);
    } else {
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      in = fds[0];
      other = fds[1];
    }
    ASSERT_GE(in, 0);
    HeadlessPresenter presenter(in);
    presenter.setAnswersFromFile(c.answersFromFile);
    EXPECT_FALSE(presenter.pollKey().has_value());
    if (c.ended) {
      close(other);
      other = -1;
      // Past the pause after the empty poll, the polls that follow find the
      // end (the pause looks at the clock only every few polls).
      std::this_thread::sleep_for(5ms);
      for (int poll = 0; poll < KeyCheckPace::kPollsPerClockRead; ++poll) EXPECT_FALSE(presenter.pollKey().has_value());
    }
    EXPECT_EQ(presenter.attended(), c.attended);
    close(in);
    if (other >= 0) close(other);
  }
}

}  // namespace
}  // namespace wx
