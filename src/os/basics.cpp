// The plain real implementations: system clock, seeded random numbers, silent tones.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

#include "os/clock.h"
#include "os/deadline.h"
#include "os/local_time.h"
#include "os/random.h"
#include "os/tones.h"
#include "os/waiting.h"

namespace wx {
namespace {

constexpr double kCentury = 100 * 366 * 86400.0;

template <typename Instant>
std::time_t secondsOf(Instant at) {
  return static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(at).time_since_epoch().count());
}

template <typename Instant>
std::tm localTime(Instant at) {
  const std::time_t t = secondsOf(at);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

std::int64_t SystemClock::lastSecond() {
  const std::optional<ZonedInstant> last = fromLocalTime({9999, 12, 31, 23, 59, 59});
  // Where the calendar functions cannot tell, the earliest it is anywhere.
  return last ? last->epochSeconds : 253402300799 - 14 * 3600;
}

SystemClock::SystemClock(double rate, std::optional<std::int64_t> start)
    : rate_(rate),
      fixedStart_(start.has_value()),
      realStart_(start ? Instant(std::chrono::seconds(*start))
                       : std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now())),
      last_(std::chrono::seconds(lastSecond())),
      steadyStart_(std::chrono::steady_clock::now()) {}

SystemClock::Instant SystemClock::now() const {
  using namespace std::chrono;
  // At the normal rate the system's own time, so it follows its corrections.
  if (rate_ == 1 && !fixedStart_) return floor<microseconds>(system_clock::now());
  // The steady clock measures what has passed, so a correction of the system
  // time is not multiplied by the rate; a century ahead at most keeps the time
  // within what the calendar functions take, whatever the rate.
  const double passed = duration<double>(steady_clock::now() - steadyStart_).count() * rate_;
  const duration<double> ahead(std::min(passed, kCentury));
  return std::min(realStart_ + duration_cast<microseconds>(ahead), std::max(realStart_, last_));
}

ClockReading SystemClock::read() {
  const Instant at = now();
  const std::tm tm = localTime(at);
  char date[48];
  char time[48];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return {date, time, static_cast<std::int64_t>(secondsOf(at)), static_cast<int>(tm.tm_gmtoff)};
}

std::string SystemClock::timeOfDay() {
  std::tm tm = localTime(now());
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string SystemClock::date() {
  std::tm tm = localTime(now());
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  return buf;
}

float SystemClock::secondsSinceMidnight() {
  using namespace std::chrono;
  const Instant at = now();
  std::tm tm = localTime(at);
  const double fraction = duration<double>(at - floor<seconds>(at)).count();
  return static_cast<float>(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec + fraction);
}

double SystemClock::elapsedSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - steadyStart_).count();
}

float SeededRandom::next() {
  // 24 random bits: every value is exact in single precision and below 1.
  return static_cast<float>(engine_() >> 8) / 16777216.0f;
}

void SilentTones::play(float /*frequency*/, float ticks) {
  if (!(ticks > 0.0f)) return;
  const auto length = std::chrono::duration<double>(std::min(ticks, 1.0e6f) / kTicksPerSecond);
  const Deadline end(std::chrono::duration_cast<Deadline::Clock::duration>(length));
  while (!end.passed()) {
    if (waiter_) {
      waiter_->waitReadable(-1, end.msLeft());
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(end.msLeft()));
    }
  }
}

}  // namespace wx
