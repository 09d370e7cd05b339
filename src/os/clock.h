// Time of day as the station's programs read it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace wx {

// Everything one look at the clock tells, all of the same instant.
struct ClockReading {
  std::string date;       // "MM-DD-YYYY"
  std::string timeOfDay;  // "HH:MM:SS"
  std::int64_t epochSeconds = 0;
  int utcOffsetSeconds = 0;  // of the local time at that instant
};

class Clock {
 public:
  virtual ~Clock() = default;
  // The date and the time of day together, so a reading just at midnight
  // cannot pair the new date with the old day's time.
  virtual ClockReading read() = 0;
  virtual std::string timeOfDay() = 0;        // "HH:MM:SS"
  virtual std::string date() = 0;             // "MM-DD-YYYY"
  virtual float secondsSinceMidnight() = 0;   // 0 <= s < 86400
  // Real seconds from a fixed moment, never going back and never sped up: how
  // long something has lasted, whatever the time of day does.
  virtual double elapsedSeconds() = 0;
};

// The system's local time. With a rate other than 1 it starts at the real time
// and then runs that many times as fast, so a day of station time can pass in
// minutes; the date and the time of day roll over together. Given a start
// (seconds since 1970), it begins there instead of at the real time, so a
// test's dates and times repeat. It shows the years 1970 to 9999 and stops at
// the last second of 9999 (lastSecond): a date needs four digits for its year.
class SystemClock : public Clock {
 public:
  explicit SystemClock(double rate = 1, std::optional<std::int64_t> start = {});
  ClockReading read() override;
  std::string timeOfDay() override;
  std::string date() override;
  float secondsSinceMidnight() override;
  double elapsedSeconds() override;

  // 9999-12-31T23:59:59 in the local time zone, as seconds since 1970.
  static std::int64_t lastSecond();

 private:
  // Microseconds in 64 bits reach far past the year 9999 (the system clock's
  // nanoseconds end in 2262).
  using Instant = std::chrono::sys_time<std::chrono::microseconds>;
  Instant now() const;

  double rate_;
  bool fixedStart_;
  Instant realStart_;
  Instant last_;
  std::chrono::steady_clock::time_point steadyStart_;
};

}  // namespace wx
