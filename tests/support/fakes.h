// Scripted stand-ins for the platform interfaces, for unit tests.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "os/clock.h"
#include "os/local_time.h"
#include "os/random.h"
#include "os/serial_port.h"
#include "os/tones.h"
#include "screen/keyboard.h"

namespace wx::test {

// pollKey() takes the next scripted entry (none for an empty entry, and once the
// script is used up); waitKey() skips empty entries and throws EndOfInput at the end.
class FakeKeyboard : public Keyboard {
 public:
  std::deque<std::optional<std::uint8_t>> script;
  int polls = 0;
  bool person = true;  // attended(): whether anyone could press a key

  void keys(const std::string& text) {
    for (unsigned char c : text) script.emplace_back(c);
  }
  void line(const std::string& text) {
    keys(text);
    script.emplace_back(kKeyEnter);
  }
  void nothing(int count = 1) {
    for (int i = 0; i < count; ++i) script.emplace_back(std::nullopt);
  }

  // Runs at every poll, before the key is taken: lets a test look at the screen
  // while the code under test waits for a key.
  std::function<void()> onPoll;

  std::optional<std::uint8_t> pollKey() override {
    ++polls;
    if (onPoll) onPoll();
    if (script.empty()) return std::nullopt;
    auto k = script.front();
    script.pop_front();
    return k;
  }
  std::uint8_t waitKey() override {
    while (!script.empty()) {
      auto k = script.front();
      script.pop_front();
      if (k) return *k;
    }
    throw EndOfInput{};
  }
  bool attended() override { return person; }
};

class FakeClock : public Clock {
 public:
  std::string time = "12:00:00";
  std::string day = "01-12-2005";
  float seconds = 43200;
  double elapsed = 0;  // what the tones played on a FakeTones with this clock have lasted
  // The instant of the texts in the machine's time zone, where they read as a
  // date and a time; 0 otherwise.
  ClockReading read() override {
    ClockReading r{date(), timeOfDay(), 0, 0};
    if (auto local = readDateTime(r.date + "  " + r.timeOfDay, kDataLinePattern)) {
      if (auto instant = fromLocalTime(*local)) {
        r.epochSeconds = instant->epochSeconds;
        r.utcOffsetSeconds = instant->utcOffsetSeconds;
      }
    }
    return r;
  }
  std::string timeOfDay() override { return time; }
  std::string date() override { return day; }
  float secondsSinceMidnight() override { return seconds; }
  double elapsedSeconds() override { return elapsed; }
  // Sets all three readings from one time of day.
  void set(int h, int m, int s) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
    time = buf;
    seconds = static_cast<float>(h * 3600 + m * 60 + s);
  }
};

// Each tone takes its length on `clock`, when there is one, as a real tone takes
// its length in real time.
class FakeTones : public Tones {
 public:
  std::vector<std::pair<float, float>> played;  // (frequency, ticks)
  FakeClock* clock = nullptr;
  void play(float frequency, float ticks) override {
    played.emplace_back(frequency, ticks);
    if (clock) clock->elapsed += static_cast<double>(ticks) / kTicksPerSecond;
  }
};

// Returns the scripted numbers in turn, starting over at the end.
class FakeRandom : public Random {
 public:
  std::vector<float> values{0.5f};
  std::size_t next_ = 0;
  float next() override {
    float v = values[next_ % values.size()];
    ++next_;
    return v;
  }
};

// Bytes and errors in script order; records every open and close.
class FakeSerialPort : public SerialPort {
 public:
  struct Event {
    bool error = false;
    std::uint8_t byte = 0;
  };
  std::deque<Event> script;
  std::vector<std::string> opened;  // device texts, in order
  int closes = 0;
  int opensWithoutPause = 0;  // of those in opened
  bool open_ = false;

  void bytes(std::initializer_list<int> values) {
    for (int v : values) script.push_back({false, static_cast<std::uint8_t>(v)});
  }
  void error() { script.push_back({true, 0}); }

  void open(std::string_view deviceText) override {
    opened.emplace_back(deviceText);
    open_ = true;
  }
  void openWithoutPause(std::string_view deviceText) override {
    open(deviceText);
    ++opensWithoutPause;
  }
  void close() override {
    if (open_) ++closes;
    open_ = false;
  }
  bool isOpen() const override { return open_; }
  SerialRead readByte() override {
    if (script.empty()) throw std::runtime_error("serial script used up");
    Event e = script.front();
    script.pop_front();
    if (e.error) return {};
    return {true, e.byte};
  }
};

}  // namespace wx::test
