// Time of day as the station's programs read it.
#pragma once

#include <string>

namespace wx {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string timeOfDay() = 0;        // "HH:MM:SS"
  virtual std::string date() = 0;             // "MM-DD-YYYY"
  virtual float secondsSinceMidnight() = 0;   // 0 <= s < 86400
};

// The system's local time.
class SystemClock : public Clock {
 public:
  std::string timeOfDay() override;
  std::string date() override;
  float secondsSinceMidnight() override;
};

}  // namespace wx
