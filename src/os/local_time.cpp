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

namespace {

// The offset from UTC at an instant.
int offsetAt(std::int64_t epochSeconds) {
  int offset = 0;
  localTimeOf(epochSeconds, &offset);
  return offset;
}

}  // namespace

std::optional<ZonedInstant> LocalTimeLine::instant(const LocalDateTime& local) {
  const std::int64_t asUtc = secondsAsUtc(local);
  const std::int64_t hour = asUtc - asUtc % 3600;
  std::optional<ZonedInstant> found;
  if (cached_ && hour == cachedHour_) {
    found = ZonedInstant{asUtc - cachedOffset_, cachedOffset_};
  } else {
    // An instant u shows local time L when u + offset(u) = L. Offsets change
    // at most twice a year, so the offsets a day before and a day after are
    // the only ones near L; each gives a candidate, which holds if its own
    // offset agrees.
    std::optional<ZonedInstant> first, second;
    for (const std::int64_t probe : {asUtc - 86400, asUtc + 86400}) {
      const int offset = offsetAt(probe - offsetAt(probe));
      const std::int64_t u = asUtc - offset;
      if (offsetAt(u) != offset) continue;
      const ZonedInstant candidate{u, offset};
      if (!first || u == first->epochSeconds) {
        first = candidate;
      } else if (u < first->epochSeconds) {
        second = first;
        first = candidate;
      } else {
        second = candidate;
      }
    }
    if (!first) return std::nullopt;  // the hour skipped in spring
    if (!second) {
      // Kept for the rest of the hour when the offset holds all through it
      // (a change within the hour is not kept).
      const int offset = first->utcOffsetSeconds;
      cached_ = offsetAt(hour - offset) == offset && offsetAt(hour + 3599 - offset) == offset;
      cachedHour_ = hour;
      cachedOffset_ = offset;
      found = first;
    } else {
      // The repeated hour: the first pass unless the sequence already went
      // past it.
      found = previous_ && first->epochSeconds < *previous_ ? second : first;
    }
  }
  previous_ = found->epochSeconds;
  return found;
}

}  // namespace wx
