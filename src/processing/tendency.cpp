// The three-hour pressure tendency: a history of the pressure channel's period
// means with their times of day, searched for the sample three hours old.
#include "processing/tendency.h"

#include <cmath>

namespace wx {

namespace {

constexpr float kSecondsPerDay = 86400.0f;
// Three hours, two minutes either way; both bounds count.
constexpr float kWindowLow = 10680.0f;
constexpr float kWindowHigh = 10920.0f;

float pressureMean(const MeasurementState& m, const ChannelTable& channels) {
  const int k = channels.pressureChannel;
  return k >= 0 && k <= kMaxChannels ? m.channelMean[k] : 0.0f;
}

}  // namespace

void updatePressureTendency(PressureHistory& history, const MeasurementState& m, const ChannelTable& channels,
                            Clock& clock) {
  auto& entries = history.entries;
  entries[kPressureHistoryLength] = {clock.secondsSinceMidnight(), pressureMean(m, channels)};
  // Older samples move one place towards entry 1; 179 and 180 then both hold
  // the newest, and the sample in entry 1 is gone.
  for (int i = 1; i < kPressureHistoryLength; ++i) entries[i] = entries[i + 1];

  // Oldest first, so the oldest sample within the window wins. The clock is read
  // again for every entry.
  for (int i = 1; i <= kPressureHistoryLength; ++i) {
    float age = clock.secondsSinceMidnight() - entries[i].sampleTime;
    if (age < 0.0f) age += kSecondsPerDay;  // midnight passed in between
    // A time of exactly 0 marks an entry that never held a sample.
    if (age >= kWindowLow && age <= kWindowHigh && entries[i].sampleTime != 0.0f) {
      const float tendency = entries[kPressureHistoryLength].samplePressure - entries[i].samplePressure;
      // Means near opposite float limits differ by more than a float holds;
      // the table shows the marker of a missing value rather than inf.
      history.pressureTendency = std::isfinite(tendency) ? tendency : kNoValue;
      return;
    }
  }
}

}  // namespace wx
