// A local calendar time as the programs' clock reads it, for tests of the
// clock and of --clock-start.
#pragma once

#include <cstdint>
#include <ctime>

namespace wx::test {

// Seconds since 1970 of a local time, as the calendar functions count them.
inline std::int64_t localSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

}  // namespace wx::test
