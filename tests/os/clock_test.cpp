// The accelerated system clock: it starts at the real time or a given one, runs at its rate,
// and its time of day, seconds and date stay one consistent calendar.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "os/clock.h"
#include "support/local_time.h"

namespace wx {
namespace {

float secondsOf(const std::string& hhmmss) {
  int h = 0, m = 0, s = 0;
  EXPECT_EQ(std::sscanf(hhmmss.c_str(), "%d:%d:%d", &h, &m, &s), 3) << hhmmss;
  return static_cast<float>(h * 3600 + m * 60 + s);
}

// Seconds from a to b on the clock face, across midnight.
float ahead(float a, float b) {
  float d = b - a;
  return d < 0 ? d + 86400 : d;
}

TEST(SystemClockTest, StartsAtTheRealTimeWhateverItsRate) {
  for (double rate : {1.0, 60.0, 1000.0}) {
    SystemClock clock(rate);
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    const float real = static_cast<float>(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
    // A few seconds of slack for a loaded machine, at the highest rate.
    EXPECT_LE(ahead(real, clock.secondsSinceMidnight()), 30.0f) << rate;
  }
}

TEST(SystemClockTest, RunsAtItsRateWithTimeOfDayAndSecondsAgreeing) {
  SystemClock clock(3600);  // an hour a real second
  const float before = clock.secondsSinceMidnight();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const float after = clock.secondsSinceMidnight();
  const std::string text = clock.timeOfDay();
  // 0.1 s real is 360 s; a sleep may overrun on a busy machine, never fall short.
  EXPECT_GE(ahead(before, after), 355.0f);
  EXPECT_LE(ahead(before, after), 3600.0f);
  // The text is read just after the seconds: at most a few clock seconds later.
  EXPECT_LE(ahead(after, secondsOf(text) + 1), 100.0f) << text;
}

std::int64_t localTimePoint(int year, int month, int day, int hour, int minute, int second) {
  return test::localSeconds(year, month, day, hour, minute, second);
}

TEST(SystemClockTest, StartsAtAGivenTimeAtTheNormalRate) {
  SystemClock clock(1, localTimePoint(2026, 6, 1, 11, 59, 30));
  EXPECT_EQ(clock.date(), "06-01-2026");
  EXPECT_EQ(clock.timeOfDay(), "11:59:30");
  const float s = clock.secondsSinceMidnight();
  EXPECT_GE(s, 43170.0f);
  EXPECT_LT(s, 43172.0f);  // a second of slack for a loaded machine
}

TEST(SystemClockTest, AGivenStartRunsAtItsRateIntoTheNextDay) {
  SystemClock clock(600, localTimePoint(2026, 12, 31, 23, 59, 0));  // ten minutes a real second
  EXPECT_EQ(clock.date(), "12-31-2026");
  EXPECT_EQ(clock.timeOfDay().substr(0, 5), "23:59");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // 0.2 s real is 120 s: past midnight into the new year, at most a few minutes on.
  EXPECT_EQ(clock.date(), "01-01-2027");
  const float s = clock.secondsSinceMidnight();
  EXPECT_GE(s, 59.0f);
  EXPECT_LT(s, 600.0f);
}

TEST(SystemClockTest, ASlowClockStaysAtItsStart) {
  // How the replay tests hold the time still: a millionth of the real rate.
  SystemClock clock(1e-6, localTimePoint(2026, 6, 1, 11, 59, 30));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(clock.timeOfDay(), "11:59:30");
  EXPECT_EQ(clock.date(), "06-01-2026");
}

TEST(SystemClockTest, DateRollsOverWithTheTime) {
  SystemClock clock(2e6);  // more than a day every 50 ms
  const std::string firstDate = clock.date();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string laterDate = clock.date();
  EXPECT_NE(firstDate, laterDate);
  ASSERT_EQ(laterDate.size(), 10u);
  EXPECT_EQ(laterDate[2], '-');
  EXPECT_EQ(laterDate[5], '-');
  const float s = clock.secondsSinceMidnight();
  EXPECT_GE(s, 0.0f);
  EXPECT_LT(s, 86400.0f);
}

TEST(SystemClockTest, AHugeRateStaysOnTheCalendar) {
  SystemClock clock(3e38);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const std::string date = clock.date();
  ASSERT_EQ(date.size(), 10u) << date;
  const int year = std::stoi(date.substr(6));
  EXPECT_GT(year, 2000);
  EXPECT_LT(year, 2300);
  EXPECT_EQ(clock.timeOfDay().size(), 8u);
}

// Far starts keep their calendar: past 2262-04-11, where nanoseconds since 1970
// in 64 bits end, and up to the last second of 9999, where a fast clock stops
// rather than write a year of five digits.
TEST(SystemClockTest, AFarStartKeepsItsCalendarAndStopsAtTheEndOf9999) {
  struct Case {
    std::int64_t start;
    double rate;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      {localTimePoint(2262, 4, 12, 0, 0, 0), 1e-6, "04-12-2262", "00:00:00"},
      {localTimePoint(2300, 1, 1, 12, 0, 0), 1e-6, "01-01-2300", "12:00:00"},
      {localTimePoint(9999, 12, 31, 23, 59, 0), 1e6, "12-31-9999", "23:59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    SystemClock clock(c.rate, c.start);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const ClockReading r = clock.read();
    EXPECT_EQ(r.date, c.date);
    EXPECT_EQ(r.timeOfDay, c.time);
    EXPECT_EQ(clock.date(), c.date);
    EXPECT_EQ(r.epochSeconds, c.rate < 1 ? c.start : SystemClock::lastSecond());
  }
}

}  // namespace
}  // namespace wx
