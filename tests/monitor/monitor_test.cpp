#include "monitor/monitor.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "base/errors.h"
#include "support/fakes.h"

namespace wx {
namespace {

TEST(BeginsNewLine, OnlyAfterMoreThanThreeTenthsOfASecond) {
  struct Case {
    float last, now;
    bool breaks;
  };
  const std::vector<Case> cases{
      {0.0f, 0.3f, false},          // exactly 0.3 s: same line
      {100.0f, 100.25f, false},
      {100.0f, 100.5f, true},
      {43200.0f, 43200.3125f, true},
      {86399.9f, 0.1f, false},      // across midnight the difference is negative
      {86399.0f, 0.0f, false},
      {5.0f, 5.0f, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(beginsNewLine(c.last, c.now), c.breaks) << c.last << " -> " << c.now;
}

// Bytes and read errors with the moment each happens; the clock shows that
// moment from the read on.
class TimedPort : public SerialPort {
 public:
  struct Event {
    float time;
    int byte;  // -1: a read error
  };
  std::deque<Event> script;
  test::FakeClock& clock;
  int opens = 0;
  int closes = 0;
  int failOpenAt = 0;  // the nth open throws, 0: none
  bool open_ = false;

  explicit TimedPort(test::FakeClock& c) : clock(c) {}
  // The monitor shows every byte, so it never waits for a pause on the line.
  void open(std::string_view) override { ADD_FAILURE() << "opened waiting for a pause"; }
  void openWithoutPause(std::string_view text) override {
    EXPECT_EQ(text, "COM1:2400,N,8,1,RS,CS,DS,CD");
    if (++opens == failOpenAt) throw PlatformError("/dev/ttyS0: No such file or directory");
    open_ = true;
  }
  void close() override {
    ++closes;
    open_ = false;
  }
  bool isOpen() const override { return open_; }
  SerialRead readByte(int wanted) override {
    EXPECT_EQ(wanted, 1);  // every byte shown as it comes
    if (script.empty()) throw std::runtime_error("serial script used up");
    const Event e = script.front();
    script.pop_front();
    clock.seconds = e.time;
    if (e.byte < 0) return {};
    return {true, static_cast<std::uint8_t>(e.byte)};
  }
  void bytes(float start, float step, const std::vector<int>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) script.push_back({start + step * static_cast<float>(i), values[i]});
  }
};

class MonitorTest : public ::testing::Test {
 protected:
  Console console;
  test::FakeKeyboard keyboard;
  test::FakeClock clock;
  TimedPort port{clock};

  void SetUp() override { clock.seconds = 1000.0f; }
  // Runs to the end; an ESC after the last byte of the script ends the loop.
  void run() {
    keyboard.nothing(static_cast<int>(port.script.size()) - 1);
    keyboard.keys("\x1b");
    runMonitor(console, keyboard, port, clock);
  }
  std::string row(int r) { return console.rowText(r); }
};

std::string codes(const std::vector<int>& values) {
  std::string s;
  for (int v : values) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%5d", v);
    s += buf;
  }
  return s;
}

std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

TEST_F(MonitorTest, EachTransmissionStandsOnALineOfItsOwn) {
  const std::vector<int> a{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  const std::vector<int> b{0, 255, 128, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 99};
  const float byteTime = 1.0f / 240.0f;
  port.bytes(1000.0f, byteTime, a);
  port.bytes(1000.5f, byteTime, b);
  port.bytes(1001.0f, byteTime, a);
  run();
  EXPECT_EQ(console.mode(), ScreenMode::Graphics);
  EXPECT_EQ(row(1), padded(codes(a)));
  EXPECT_EQ(row(2), padded(codes(b)));
  EXPECT_EQ(row(2).substr(0, 10), "    0  255");
  EXPECT_EQ(row(3), padded(codes(a)));
  EXPECT_EQ(row(4), std::string(80, ' '));
}

TEST_F(MonitorTest, AFirstByteLateAfterOpeningBeginsWithAnEmptyLine) {
  port.bytes(1000.4f, 0.01f, {7, 8});
  run();
  EXPECT_EQ(row(1), std::string(80, ' '));
  EXPECT_EQ(row(2), padded(codes({7, 8})));
}

TEST_F(MonitorTest, TwentyBytesWithoutAPauseFillALineAndGoOn) {
  std::vector<int> values;
  for (int i = 0; i < 20; ++i) values.push_back(i * 10);
  port.bytes(1000.0f, 0.01f, values);
  run();
  EXPECT_EQ(row(1), codes(std::vector<int>(values.begin(), values.begin() + 16)));
  EXPECT_EQ(row(2), padded(codes(std::vector<int>(values.begin() + 16, values.end()))));
}

TEST_F(MonitorTest, MidnightNeverBreaksTheLine) {
  clock.seconds = 86399.5f;
  port.bytes(86399.5f, 0.0f, {1});
  port.bytes(0.5f, 0.0f, {2});  // a second later, after midnight
  run();
  EXPECT_EQ(row(1), padded(codes({1, 2})));
}

// Read errors re-open the port; the time reference is the moment of the
// re-open, and a failed byte is not shown.
TEST_F(MonitorTest, ReadErrorsReopenThePortAndRestartTheTimeReference) {
  port.bytes(1000.0f, 0.0f, {1});
  port.script.push_back({1000.2f, -1});
  port.script.push_back({1000.4f, -1});
  port.script.push_back({1000.6f, -1});
  port.bytes(1000.8f, 0.0f, {2});  // 0.8 s after the last byte, 0.2 s after the re-open
  port.bytes(1001.2f, 0.0f, {3});
  keyboard.nothing(1);
  keyboard.nothing(1);
  keyboard.keys("\x1b");
  runMonitor(console, keyboard, port, clock);
  EXPECT_EQ(port.opens, 4);
  EXPECT_EQ(port.closes, 3);
  EXPECT_EQ(row(1), padded(codes({1, 2})));
  EXPECT_EQ(row(2), padded(codes({3})));
}

TEST_F(MonitorTest, OtherKeysAreDroppedAndEscEndsAfterTheNextByte) {
  port.bytes(1000.0f, 0.01f, {1, 2, 3, 4, 5});
  keyboard.keys("a");
  keyboard.nothing(1);
  keyboard.keys("\x1b");
  runMonitor(console, keyboard, port, clock);
  EXPECT_EQ(row(1), padded(codes({1, 2, 3})));
  EXPECT_EQ(port.script.size(), 2u);
}

TEST_F(MonitorTest, APortThatCannotBeReopenedEndsTheMonitor) {
  port.bytes(1000.0f, 0.0f, {1});
  port.script.push_back({1000.1f, -1});
  port.failOpenAt = 2;
  keyboard.nothing(5);
  EXPECT_THROW(runMonitor(console, keyboard, port, clock), PlatformError);
}

}  // namespace
}  // namespace wx
