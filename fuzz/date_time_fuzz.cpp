// Any bytes as a date and time the programs take in: the options' and the web
// server's ISO times (readZonedDateTime, readDateTime) and a data line's head.
// A text taken must be the very text its fields give when written again, its
// fields within the calendar, and its seconds since 1970 the C library's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "checks.h"
#include "text/date_time_text.h"

namespace {

using fuzz::check;

int daysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

void checkFields(const wx::LocalDateTime& t, bool withDate) {
  if (withDate) {
    check(t.year >= 0 && t.year <= 9999);
    check(t.month >= 1 && t.month <= 12);
    check(t.day >= 1 && t.day <= daysIn(t.year, t.month));
  }
  check(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59);
}

// The C library's count of seconds for a date taken as UTC, where it has one.
void checkSeconds(const wx::LocalDateTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  const std::time_t reference = ::timegm(&tm);
  check(wx::secondsAsUtc(t) == static_cast<std::int64_t>(reference));
}

std::string text(const char* format, const wx::LocalDateTime& t) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, t.month, t.day, t.year, t.hour, t.minute, t.second);
  return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (const auto zoned = wx::readZonedDateTime(input)) {
    checkFields(zoned->local, true);
    checkSeconds(zoned->local);
    check(wx::isoText(zoned->local) == input.substr(0, 19));
    const std::string_view zone = input.substr(19);
    if (!zoned->utcOffsetSeconds) {
      check(zone.empty());
    } else if (zone == "Z") {
      check(*zoned->utcOffsetSeconds == 0);
    } else {
      // "+hh:mm", "-hh:mm", or a blank for "+"; "-00:00" is the offset 0.
      const std::string written = wx::isoText(zoned->local, *zoned->utcOffsetSeconds).substr(19);
      check(zone.size() == 6 && zone.substr(1) == std::string_view(written).substr(1));
      check(*zoned->utcOffsetSeconds == 0 || (zone[0] == '-') == (*zoned->utcOffsetSeconds < 0));
    }
  } else {
    check(!wx::readDateTime(input, wx::kIsoPattern));
  }

  if (const auto t = wx::readDateTime(input, wx::kIsoPattern)) {
    check(wx::hasLayout(input, wx::kIsoPattern));
    check(wx::isoText(*t) == input);
  }
  if (const auto t = wx::readDateTime(input, wx::kDataLinePattern)) {
    checkFields(*t, true);
    check(wx::hasLayout(input, wx::kDataLinePattern));
    check(text("%02d-%02d-%04d  %02d:%02d:%02d", *t) == input);
  }
  if (const auto t = wx::readDateTime(input, "hh:mm:ss")) {
    checkFields(*t, false);
    check(t->year == 0 && t->month == 0 && t->day == 0);
  }
  return 0;
}
