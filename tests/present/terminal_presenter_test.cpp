#include "present/terminal_presenter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "os/signals.h"

namespace wx {
namespace {

using namespace std::chrono_literals;

// ---- Drawing -------------------------------------------------------------

TEST(TerminalColours, VgaColoursMapToTheirAnsiCodes) {
  const int fg[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(ansiForeground(c), fg[c]) << c;
    EXPECT_EQ(ansiBackground(c), fg[c] + 10) << c;
  }
}

class TerminalScreenTest : public ::testing::Test {
 protected:
  std::string draw() { return screen.update(terminalFrame(console)); }
  Console console;
  TerminalScreen screen;
};

TEST_F(TerminalScreenTest, FirstFrameClearsAndPaintsEveryCell) {
  console.print("A");
  const std::string out = draw();
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;37;40mA ", 0), 0u) << out;
  // 2000 cells, one colour change, positioned once per row.
  EXPECT_EQ(out.find("\x1b[2;1H"), out.find("\x1b[1;1H") + 6 + 10 + 80);
  EXPECT_NE(out.find("\x1b[25;1H"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 6), "\x1b[?25l");
}

TEST_F(TerminalScreenTest, OnlyChangedCellsAreSent) {
  draw();
  EXPECT_EQ(draw(), "");
  console.locate(3, 10);
  console.setColour(14, 1);
  console.print("Hi");
  console.locate(3, 20);
  console.setColour(16 + 12, 0);  // blinking light red
  console.print("\x84");          // cp437 "ä"
  EXPECT_EQ(draw(), "\x1b[3;10H\x1b[0;93;44mHi\x1b[3;20H\x1b[0;5;91;40m\u00E4");
  EXPECT_EQ(draw(), "");
}

TEST_F(TerminalScreenTest, SameColoursNeedNoNewAttributesAndNeighboursNoMove) {
  draw();  // leaves the terminal drawing light grey on black
  console.locate(5, 1);
  console.print("ab");
  console.locate(5, 4);
  console.print("c");
  EXPECT_EQ(draw(), "\x1b[5;1Hab\x1b[5;4Hc");
  console.setColour(2);
  console.print("d");
  console.setColour(7);
  console.print("e");
  EXPECT_EQ(draw(), "\x1b[5;5H\x1b[0;32;40md\x1b[0;37;40me");
}

TEST_F(TerminalScreenTest, LastColumnIsFollowedByAnExplicitMove) {
  draw();
  console.locate(1, 80);
  console.print("xy");  // wraps to row 2
  EXPECT_EQ(draw(), "\x1b[1;80Hx\x1b[2;1Hy");
}

TEST_F(TerminalScreenTest, CursorFollowsTheConsoleWhileShown) {
  draw();
  console.showCursor(true);
  console.locate(4, 7);
  EXPECT_EQ(draw(), "\x1b[4;7H\x1b[?25h");
  console.print("k");
  // Hidden while drawing, then shown again behind the echo.
  EXPECT_EQ(draw(), "\x1b[?25l\x1b[4;7Hk\x1b[4;8H\x1b[?25h");
  console.showCursor(false);
  EXPECT_EQ(draw(), "\x1b[?25l");
}

TEST_F(TerminalScreenTest, InvalidateAndModeChangeRepaintEverything) {
  draw();
  screen.invalidate();
  EXPECT_EQ(draw().rfind("\x1b[0m\x1b[2J", 0), 0u);
  console.graphicsScreen();
  EXPECT_EQ(draw().rfind("\x1b[0m\x1b[2J", 0), 0u);
  console.textScreen();
  EXPECT_EQ(draw().rfind("\x1b[0m\x1b[2J", 0), 0u);
}

// ---- Keys ----------------------------------------------------------------

struct KeyCase {
  std::vector<std::string> reads;  // what each read() returned
  std::vector<int> keys;           // before any timeout
  bool pending;                    // waiting for the rest of a sequence
  std::vector<int> afterTimeout;
};

TEST(KeyDecoder, TurnsTerminalBytesIntoKeys) {
  const std::vector<KeyCase> cases = {
      {{"abc"}, {'a', 'b', 'c'}, false, {}},
      {{"\r"}, {13}, false, {}},
      {{"\n"}, {13}, false, {}},
      {{"\r\n"}, {13}, false, {}},
      {{"\r", "\n"}, {13}, false, {}},
      {{"\n\n"}, {13, 13}, false, {}},
      {{"\x7f\x08"}, {8, 8}, false, {}},
      {{"\t\x01"}, {9, 1}, false, {}},
      // UTF-8 back to code page 437, also when a read splits a character.
      {{"\xC3\xA4"}, {0x84}, false, {}},
      {{"\xC3", "\xB6"}, {0x94}, false, {}},
      {{"\xC3\x9F\xC2\xB0"}, {0xE1, 0xF8}, false, {}},
      {{"\xE2\x82\xAC"}, {'?'}, false, {}},  // the euro sign is not in the code page
      {{"\xF0\x9F\x98\x80x"}, {'?', 'x'}, false, {}},
      // Not UTF-8: taken as Latin-1.
      {{"\xE4x"}, {0x84, 'x'}, false, {}},
      {{"\xC3"}, {}, true, {'?'}},
      // ESC alone needs the timeout to be told from a special key.
      {{"\x1b"}, {}, true, {27}},
      {{"\x1b", "x"}, {27, 'x'}, false, {}},
      {{"\x1b\x1b"}, {27}, true, {27}},
      {{"\x1b[A"}, {}, false, {}},
      {{"\x1b[1;5C", "q"}, {'q'}, false, {}},
      {{"\x1b[15~"}, {}, false, {}},
      {{"\x1b[[A"}, {}, false, {}},
      {{"\x1bOP"}, {}, false, {}},
      {{"\x1b", "[", "B"}, {}, false, {}},
      {{"\x1b[2"}, {}, true, {27, '[', '2'}},
      {{"\x1bO"}, {}, true, {27, 'O'}},
      {{"a\x1b[Db"}, {'a', 'b'}, false, {}},
      {{"\x1b[1\r"}, {13}, false, {}},  // a broken sequence is dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.reads));
    KeyDecoder decoder;
    std::vector<int> keys;
    for (const auto& r : c.reads) {
      for (auto k : decoder.feed(r)) keys.push_back(k);
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(decoder.pending(), c.pending);
    std::vector<int> late;
    for (auto k : decoder.timeout()) late.push_back(k);
    EXPECT_EQ(late, c.afterTimeout);
    EXPECT_FALSE(decoder.pending());
  }
}

// ---- The presenter on a pseudo-terminal --------------------------------

class TerminalPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    ASSERT_EQ(tcgetattr(slave, &before), 0);
  }
  void TearDown() override {
    close(slave);
    close(master);
    clearStopRequest();
  }
  void type(const std::string& bytes) { ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  // Everything the presenter has written so far.
  std::string output() {
    std::string out;
    char buf[4096];
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, 20) > 0) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }

  int master = -1, slave = -1;
  termios before{};
  Console console;
};

TEST_F(TerminalPresenterTest, TakesOverAndRestoresTheTerminalExactly) {
  {
    TerminalPresenter presenter(console, slave, slave);
    termios raw{};
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    EXPECT_FALSE(raw.c_lflag & ECHO);
    EXPECT_FALSE(raw.c_lflag & ICANON);
    EXPECT_TRUE(raw.c_lflag & ISIG);
    EXPECT_FALSE(raw.c_iflag & ICRNL);
    const std::string start = output();
    EXPECT_EQ(start.rfind("\x1b[?1049h", 0), 0u);
    EXPECT_NE(start.find("\x1b[?25l"), std::string::npos);
    presenter.shutdown();
    presenter.shutdown();  // a second time does nothing
    const std::string end = output();
    EXPECT_EQ(end, "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l");
  }
  EXPECT_EQ(output(), "");  // the destructor does not restore twice
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(std::memcmp(&before.c_iflag, &after.c_iflag, sizeof after.c_iflag), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(std::memcmp(before.c_cc, after.c_cc, sizeof after.c_cc), 0);
}

TEST_F(TerminalPresenterTest, RefusesSomethingThatIsNoTerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_THROW(TerminalPresenter(console, fds[0], fds[1]), PlatformError);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(TerminalPresenterTest, KeysArriveDecoded) {
  TerminalPresenter presenter(console, slave, slave);
  EXPECT_FALSE(presenter.pollKey().has_value());
  type("j\r\xC3\xA4\x1b[A\x7f");
  EXPECT_EQ(presenter.waitKey(), 'j');
  EXPECT_EQ(presenter.waitKey(), 13);
  EXPECT_EQ(presenter.waitKey(), 0x84);
  EXPECT_EQ(presenter.waitKey(), 8);
  type("\x1b");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(presenter.waitKey(), 27);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(TerminalPresenter::kEscapeWaitMs - 1));
  EXPECT_LT(took, 1000ms);
}

// Polls that find nothing are cheap, but a key typed after one is still seen
// within a few milliseconds, and keys typed together come one after another.
TEST_F(TerminalPresenterTest, KeyTypedAfterAnEmptyPollIsSeenPromptly) {
  TerminalPresenter presenter(console, slave, slave);
  EXPECT_FALSE(presenter.pollKey().has_value());
  type("ab");
  const auto start = std::chrono::steady_clock::now();
  std::optional<std::uint8_t> key;
  while (!key && std::chrono::steady_clock::now() - start < 1000ms) key = presenter.pollKey();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms);
  EXPECT_EQ(key, 'a');
  EXPECT_EQ(presenter.pollKey(), 'b');
}

// The acquisition's last look at a value set drops every key but "f": a key
// typed while the terminal was quiet is left for the next ordinary poll.
TEST_F(TerminalPresenterTest, TheLastLookLeavesAKeyTypedWhileQuietForTheNextPoll) {
  TerminalPresenter presenter(console, slave, slave);
  EXPECT_FALSE(presenter.pollKey().has_value());
  type("s");
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < 20ms) ASSERT_FALSE(presenter.pollWaitingKey().has_value());
  std::optional<std::uint8_t> key;
  while (!key && std::chrono::steady_clock::now() - start < 1000ms) key = presenter.pollKey();
  EXPECT_EQ(key, 's');
}

// A wait for the port takes the keys typed meanwhile, in order, and goes on
// waiting for the port.
TEST_F(TerminalPresenterTest, KeysTypedDuringAWaitAreTakenAndTheWaitGoesOn) {
  TerminalPresenter presenter(console, slave, slave);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const auto start = std::chrono::steady_clock::now();
  std::thread other([&] {
    std::this_thread::sleep_for(20ms);
    type("xy");
    std::this_thread::sleep_for(60ms);
    ASSERT_EQ(write(fds[1], "!", 1), 1);
  });
  EXPECT_TRUE(presenter.waitReadable(fds[0], 5000));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 80ms);
  other.join();
  EXPECT_EQ(presenter.pollKey(), 'x');
  EXPECT_EQ(presenter.pollKey(), 'y');
  EXPECT_FALSE(presenter.pollKey().has_value());
  close(fds[0]);
  close(fds[1]);
}

TEST_F(TerminalPresenterTest, FramesAreRateLimitedButNeverLost) {
  TerminalPresenter presenter(console, slave, slave);
  output();
  // Many changes to one cell, each followed by a refresh: every frame sent moves
  // the cursor there once.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 2000; ++i) {
    console.locate(1, 1);
    console.print(i % 2 ? "a" : "b");
    presenter.refresh(false);
  }
  console.locate(1, 1);
  console.print("z");
  presenter.refresh(false);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // The last change may have been held back; a wait shows it once it is due
  // (on a loaded machine that can take more than one wait).
  std::string out;
  for (int wait = 0; wait < 20 && (out.empty() || out.back() != 'z'); ++wait) {
    presenter.waitReadable(-1, 100);
    out += output();
  }
  std::size_t frames = 0;
  for (std::size_t p = out.find("\x1b[1;1H"); p != std::string::npos; p = out.find("\x1b[1;1H", p + 1)) ++frames;
  EXPECT_LE(frames, static_cast<std::size_t>(elapsed / TerminalPresenter::kFrameInterval) + 2);
  EXPECT_EQ(out.back(), 'z');
  console.print("3");
  presenter.refresh(true);
  EXPECT_EQ(output(), "\x1b[1;2H3");
}

TEST_F(TerminalPresenterTest, FollowsAResizeWithAFullRepaintInTheNewForm) {
  const auto setSize = [&](unsigned short rows, unsigned short columns) {
    winsize ws{};
    ws.ws_row = rows;
    ws.ws_col = columns;
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
  };
  SignalHandlers handlers;
  setSize(60, 80);
  console.graphicsScreen();
  console.point(0, 0, 12);
  TerminalPresenter presenter(console, slave, slave);
  const std::string start = output();
  EXPECT_NE(start.find("\x1b[60;1H"), std::string::npos);
  EXPECT_NE(start.find("\xE2\xA0\x81"), std::string::npos);  // the point as Braille dot 1

  struct Step {
    unsigned short rows, columns;
    const char* shown;   // in the repaint
    const char* absent;  // not in it
  };
  const std::vector<Step> steps = {
      {40, 80, "\x1b[30;1H", "\x1b[31;1H"},
      {20, 80, "mindestens 80x30 Zeichen vergr\xC3\xB6\xC3\x9F" "ern (jetzt 80x20)", "\xE2\xA0\x81"},
      {60, 79, "(jetzt 79x60)", "\xE2\xA0\x81"},
      {60, 80, "\x1b[60;1H", "mindestens"},
      {60, 80, "\xE2\xA0\x81", "mindestens"},  // the same size again: still painted anew
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::Message() << step.columns << "x" << step.rows);
    setSize(step.rows, step.columns);
    presenter.refresh(false);
    EXPECT_EQ(output(), "");  // nothing changed until the terminal says so
    kill(getpid(), SIGWINCH);
    presenter.refresh(false);
    const std::string out = output();
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
    EXPECT_NE(out.find(step.shown), std::string::npos);
    EXPECT_EQ(out.find(step.absent), std::string::npos);
  }
}

TEST_F(TerminalPresenterTest, StopSignalInterruptsAKeyWait) {
  SignalHandlers handlers;
  TerminalPresenter presenter(console, slave, slave);
  std::thread killer([] {
    std::this_thread::sleep_for(30ms);
    kill(getpid(), SIGINT);
  });
  EXPECT_THROW(presenter.waitKey(), Interrupted);
  killer.join();
}

}  // namespace
}  // namespace wx
