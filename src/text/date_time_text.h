// The one reader of dates and times of day that the programs take in: the
// options' local times, the web server's "since", the data lines' date and
// time. One pattern describes each layout, so every reader refuses the same
// impossible dates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wx {

// A date of the calendar and a time of day, without a time zone.
struct LocalDateTime {
  int year = 0;
  int month = 0;   // 1-12
  int day = 0;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-59
  bool operator==(const LocalDateTime&) const = default;
  auto operator<=>(const LocalDateTime&) const = default;
};

// The layouts: "YYYY", "MM", "DD", "hh", "mm" and "ss" stand for the digits of
// the field, every other character for itself.
inline constexpr std::string_view kIsoPattern = "YYYY-MM-DDThh:mm:ss";   // 2026-06-01T11:59:30
inline constexpr std::string_view kDataLinePattern = "MM-DD-YYYY  hh:mm:ss";  // a data line's first 20 characters

// The text laid out as pattern, whole. nullopt for any other text, for a date
// the calendar does not have (February 29 of a year that is not a leap year,
// April 31) and for a time of day outside 00:00:00-23:59:59. A pattern of a
// time of day alone ("hh:mm:ss") leaves the date 0.
std::optional<LocalDateTime> readDateTime(std::string_view text, std::string_view pattern);

// Whether the text is laid out as pattern, whatever its numbers: digits where
// the pattern has a field's letter, every other character as it stands. Tells
// a text of the wrong form from a date the calendar does not have.
bool hasLayout(std::string_view text, std::string_view pattern);

// "YYYY-MM-DDThh:mm:ss" followed by "Z", "+hh:mm" or "-hh:mm" (a blank for "+",
// as an unencoded "+" in a URL's query arrives) or by nothing: the local time
// with the offset from UTC that the text gives, if any.
struct ZonedDateTime {
  LocalDateTime local;
  std::optional<int> utcOffsetSeconds;  // none: the local time of the machine's zone
};
std::optional<ZonedDateTime> readZonedDateTime(std::string_view text);

// Seconds since 1970 of a date and time taken as UTC.
std::int64_t secondsAsUtc(const LocalDateTime& t);
// The date and time that many seconds since 1970 are in UTC: the inverse of
// secondsAsUtc. With an instant's offset added first, its local date and time.
LocalDateTime utcDateTime(std::int64_t seconds);

// "2026-06-01T11:59:30", and with an offset "2026-06-01T11:59:30+02:00".
std::string isoText(const LocalDateTime& t);
std::string isoText(const LocalDateTime& t, int utcOffsetSeconds);
// The latter added to out, for writers of many rows.
void appendIsoText(std::string& out, const LocalDateTime& t, int utcOffsetSeconds);

}  // namespace wx
