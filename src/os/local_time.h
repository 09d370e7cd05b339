// Local dates and times and the instants they stand for, in the machine's time
// zone as the C library knows it (TZ, else /etc/localtime).
#pragma once

#include <cstdint>
#include <optional>

#include "text/date_time_text.h"

namespace wx {

// An instant and the offset of the local time from UTC at it.
struct ZonedInstant {
  std::int64_t epochSeconds = 0;
  int utcOffsetSeconds = 0;
};

// The instant of a local date and time, as mktime finds it: in the hour that
// the autumn change repeats it takes one of the two, in the hour skipped in
// spring it moves on by the change. nullopt where mktime finds none.
std::optional<ZonedInstant> fromLocalTime(const LocalDateTime& local);

// Whether the local date and time is one the clocks of this zone show: not in
// the hour skipped in spring, and an instant mktime can tell.
bool existsLocally(const LocalDateTime& local);

// The local date and time of an instant, and the offset then.
LocalDateTime localTimeOf(std::int64_t epochSeconds, int* utcOffsetSeconds = nullptr);

}  // namespace wx
