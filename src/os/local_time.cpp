#include "os/local_time.h"

#include <ctime>

namespace wx {
namespace {

std::tm toTm(const LocalDateTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  return tm;
}

LocalDateTime fromTm(const std::tm& tm) {
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace

std::optional<ZonedInstant> fromLocalTime(const LocalDateTime& local) {
  std::tm tm = toTm(local);
  const std::time_t t = std::mktime(&tm);
  // -1 is also one second before 1970, which mktime tells by the fields it
  // normalised.
  if (t == static_cast<std::time_t>(-1) && !(tm.tm_year == 69 && tm.tm_mon == 11 && tm.tm_mday == 31 &&
                                             tm.tm_hour == 23 && tm.tm_min == 59 && tm.tm_sec == 59)) {
    return std::nullopt;
  }
  return ZonedInstant{static_cast<std::int64_t>(t), static_cast<int>(tm.tm_gmtoff)};
}

bool existsLocally(const LocalDateTime& local) {
  std::tm tm = toTm(local);
  const std::time_t t = std::mktime(&tm);
  return t != static_cast<std::time_t>(-1) && fromTm(tm) == local;
}

LocalDateTime localTimeOf(std::int64_t epochSeconds, int* utcOffsetSeconds) {
  const std::time_t t = static_cast<std::time_t>(epochSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  if (utcOffsetSeconds) *utcOffsetSeconds = static_cast<int>(tm.tm_gmtoff);
  return fromTm(tm);
}

}  // namespace wx
