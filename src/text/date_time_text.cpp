/*
 * Reads dates and times by letter patterns, converts them to and from seconds since 1970, and
 * writes them as ISO text. Readers answer nullopt for text that does not fit, and
 * readZonedDateTime uses readDateTime for both the local time and the offset. secondsAsUtc and
 * utcDateTime are inverse calculations that count years from March, which puts the leap day last.
 * The writers take a time as given, without checking it against the calendar.
 */
#include "text/date_time_text.h"

#include <cstdio>

namespace wx {
namespace {

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// month must be 1 to 12, as it indexes the table; callers check that first.
int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

// The field a pattern letter stands for, or nullptr for a literal character.
int* field(LocalDateTime& t, char letter) {
  switch (letter) {
    case 'Y': return &t.year;
    case 'M': return &t.month;
    case 'D': return &t.day;
    case 'h': return &t.hour;
    case 'm': return &t.minute;
    case 's': return &t.second;
    default: return nullptr;
  }
}

}  // namespace

std::optional<LocalDateTime> readDateTime(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return std::nullopt;
  LocalDateTime t;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    int* f = field(t, pattern[i]);
    if (!f) {
      if (text[i] != pattern[i]) return std::nullopt;
      continue;
    }
    // Only digits pass, so no field can turn negative and the time of day below needs upper limits
    // alone.
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    *f = *f * 10 + (text[i] - '0');
  }
  // A layout of the time of day alone has no date to check.
  const bool dated = pattern.find_first_of("YMD") != std::string_view::npos;
  // The month's range is tested before daysInMonth uses it as an index.
  if (dated && (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month))) return std::nullopt;
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}

// Checks the form only: a month of 99 passes here but not in readDateTime. The scratch value just
// lets field() tell letters from literals.
bool hasLayout(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  LocalDateTime unused;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (field(unused, pattern[i]) ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

std::optional<ZonedDateTime> readZonedDateTime(std::string_view text) {
  const std::size_t length = kIsoPattern.size();
  if (text.size() < length) return std::nullopt;
  const std::optional<LocalDateTime> local = readDateTime(text.substr(0, length), kIsoPattern);
  if (!local) return std::nullopt;
  const std::string_view zone = text.substr(length);
  if (zone.empty()) return ZonedDateTime{*local, std::nullopt};
  if (zone == "Z") return ZonedDateTime{*local, 0};
  const char sign = zone.front();
  // A blank counts as plus, which is what "+" becomes when a URL query is decoded.
  if (sign != '+' && sign != '-' && sign != ' ') return std::nullopt;
  // The offset's hours and minutes, read with the same reader as a time of day.
  const std::optional<LocalDateTime> offset = readDateTime("2000-01-01T" + std::string(zone.substr(1)) + ":00", kIsoPattern);
  if (!offset) return std::nullopt;
  // "+05:30" gives (5 * 60 + 30) * 60 = 19800, and "-05:30" gives -19800.
  const int seconds = (offset->hour * 60 + offset->minute) * 60;
  return ZonedDateTime{*local, sign == '-' ? -seconds : seconds};
}

std::int64_t secondsAsUtc(const LocalDateTime& t) {
  // Days from 1970-01-01 in the proleptic Gregorian calendar, counted in eras
  // of 400 years that begin on March 1.
  const int y = t.month <= 2 ? t.year - 1 : t.year;
  // Division truncates towards zero, so negative years are shifted first to round down: year -1
  // falls in era -1, keeping yearOfEra within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m. January is
  // month 10, so January 1 is day 306.
  const std::int64_t dayOfYear = (153 * (t.month + (t.month > 2 ? -3 : 9)) + 2) / 5 + t.day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01, which therefore
  // comes out as 0.
  const std::int64_t days = era * 146097 + dayOfEra - 719468;
  return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

LocalDateTime utcDateTime(std::int64_t seconds) {
  // The steps of secondsAsUtc backwards, in the same eras of 400 years.
  const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  // Stays within 0 to 86399 before 1970 too: second -1 is day -1, second 86399.
  const std::int64_t secondOfDay = seconds - days * 86400;
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  // Takes out the leap days before dividing by 365. The era's last day, 146096, becomes 145999 and
  // gives year 399, where plain division would give 400.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  LocalDateTime t;
  // January and February belong to the counted year that began the March before, so the calendar
  // year is one higher.
  t.year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  t.month = month;
  t.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  t.hour = static_cast<int>(secondOfDay / 3600);
  t.minute = static_cast<int>(secondOfDay / 60 % 60);
  t.second = static_cast<int>(secondOfDay % 60);
  return t;
}

std::string isoText(const LocalDateTime& t) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buffer;
}

std::string isoText(const LocalDateTime& t, int utcOffsetSeconds) {
  std::string out;
  appendIsoText(out, t, utcOffsetSeconds);
  return out;
}

void appendIsoText(std::string& out, const LocalDateTime& t, int utcOffsetSeconds) {
  const int minutes = (utcOffsetSeconds < 0 ? -utcOffsetSeconds : utcOffsetSeconds) / 60;
  // two() yields digits only for 0 to 99; anything outside goes through the slower isoText.
  const bool plain = t.year >= 0 && t.year <= 9999 && t.month >= 0 && t.month <= 99 && t.day >= 0 && t.day <= 99 &&
                     t.hour >= 0 && t.hour <= 99 && t.minute >= 0 && t.minute <= 99 && t.second >= 0 && t.second <= 99;
  if (!plain) {
    out += isoText(t);
  } else {
    // Digit by digit: an export writes millions of these.
    char text[19];
    const auto two = [&](int at, int v) {
      text[at] = static_cast<char>('0' + v / 10);
      text[at + 1] = static_cast<char>('0' + v % 10);
    };
    two(0, t.year / 100);
    two(2, t.year % 100);
    text[4] = '-';
    two(5, t.month);
    text[7] = '-';
    two(8, t.day);
    text[10] = 'T';
    two(11, t.hour);
    text[13] = ':';
    two(14, t.minute);
    text[16] = ':';
    two(17, t.second);
    // text has no terminating zero, so its length must be passed.
    out.append(text, sizeof text);
  }
  char zone[6] = {utcOffsetSeconds < 0 ? '-' : '+', '0', '0', ':', '0', '0'};
  // Kept to two digits so that the zone fills its six characters. 19800 seconds are 330 minutes,
  // written "+05:30".
  const int hours = minutes / 60 % 100;
  zone[1] = static_cast<char>('0' + hours / 10);
  zone[2] = static_cast<char>('0' + hours % 10);
  zone[4] = static_cast<char>('0' + minutes % 60 / 10);
  zone[5] = static_cast<char>('0' + minutes % 10);
  out.append(zone, sizeof zone);
}

}  // namespace wx
