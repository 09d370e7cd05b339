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

// The local times of one sequence in time order (the lines of a data file, the
// periods of a run) as instants. In the hour that the autumn change repeats, a
// time that steps back from the one before is the second pass: each time is
// the earliest instant it can be that does not lie before the one before. A
// time in the hour skipped in spring has no instant. The zone's rules are read
// once (no mktime, which looks at /etc/localtime again for every call), and
// an hour already seen is not worked out again.
class LocalTimeLine {
 public:
  std::optional<ZonedInstant> instant(const LocalDateTime& local);
  // A new sequence: nothing is known of what came before.
  void restart() { previous_.reset(); }

 private:
  std::optional<std::int64_t> previous_;
  // The last local hour (as seconds since 1970 taken as UTC) that had one
  // instant only, and its offset.
  std::int64_t cachedHour_ = 0;
  int cachedOffset_ = 0;
  bool cached_ = false;
};

}  // namespace wx
