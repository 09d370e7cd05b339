// Period sums and means: the configured corrections, the wind direction as a
// vector mean, the wind speed from the anemometer pulses, and the balance value.
#include "processing/averaging.h"

#include <cmath>

#include "text/rounding.h"

namespace wx {

namespace {

constexpr float kSecondsPerDay = 86400.0f;
// A period shorter than the clock's resolution still lasts half a second.
constexpr float kZeroDuration = 0.5f;
constexpr int kPulsePosition = 11;

// A channel index from a configuration number; anything outside the channel
// arrays reads 0, like index 0 does.
float meanOf(const MeasurementState& m, float channelIndex) {
  const int k = roundHalfEven(channelIndex);
  if (k < 0 || k > kMaxChannels) return 0.0f;
  return m.channelMean[k];
}

// The quadrant is chosen from the signs of the mean sine and cosine; the 180 and
// 360 are exact while the arc is turned into degrees with the settings' pi.
// With S or C exactly 0 none of the quadrants applies and the mean stays.
void vectorMean(float& mean, float s, float c, float piValue) {
  if (s == 0.0f || c == 0.0f) return;
  const float a = std::atan(std::fabs(s) / std::fabs(c)) * 180.0f / piValue;
  if (s > 0.0f && c > 0.0f) {
    mean = a;
  } else if (s > 0.0f && c < 0.0f) {
    mean = 180.0f - a;
  } else if (s < 0.0f && c > 0.0f) {
    mean = 360.0f - a;
  } else if (s < 0.0f && c < 0.0f) {
    mean = a + 180.0f;
  }
}

// Sums of values near the float limit pass it (two value sets of 3.4e38 make
// infinity, +inf and -inf make nan), and such a mean has no digits to write:
// it is kept as the marker of a missing value, so data lines keep their layout.
void markIfNotFinite(float& value) {
  if (!std::isfinite(value)) value = kNoValue;
}

void windSpeed(float startTime, float endTime, MeasurementState& m, const SessionSettings& settings) {
  float d = endTime - startTime;
  if (d < 0.0f) d += kSecondsPerDay;  // the period ran over midnight
  if (d == 0.0f) d = kZeroDuration;
  m.pulseRate = m.pulseSum * 60.0f / d;
  if (settings.anemometerType == 0.0f) {
    m.windSpeed = m.pulseRate;  // revolutions per minute
  } else if (settings.anemometerType == 1.0f) {
    m.windSpeed = m.pulseRate * 1.26f / 60.0f;
  } else if (settings.anemometerType == 2.0f) {
    m.windSpeed = m.pulseRate * 0.8f / 60.0f;
  }
}

}  // namespace

void startPeriod(MeasurementState& m) {
  m.dewPointTemperature = 0.0f;
  m.directionSine = 0.0f;
  m.directionCosine = 0.0f;
  m.sineSum = 0.0f;
  m.cosineSum = 0.0f;
}

void accumulateChannel(int i, MeasurementState& m, const ChannelTable& channels, const SessionSettings& settings) {
  if (i == kPulsePosition) {
    if (settings.measureWindSpeed) m.pulseSum += m.currentSet[kPulsePosition];
    return;
  }
  if (i < 1 || i > kMaxChannels) return;
  // Every channel is summed, converted or not: an unconverted one repeats its
  // last value.
  m.channelSum[i] += m.channelValue[i];
  if (channels.channels[i].kind->mean == MeanRule::WindVector && settings.measureWindDirection) {
    m.sineSum += m.directionSine;
    m.cosineSum += m.directionCosine;
  }
  m.channelSamples[i] += 1.0f;
}

void finishPeriod(float startTime, float endTime, MeasurementState& m, const ChannelTable& channels,
                  const StationParameters& parameters, const SessionSettings& settings) {
  // Without a single converted direction (both sums 0) there is no direction
  // to average: the mean is the same marker as for a direction not measured.
  const bool noDirection = m.sineSum == 0.0f && m.cosineSum == 0.0f;

  // In channel order: a correction that reads another channel's mean gets this
  // period's when that channel comes earlier, the previous period's otherwise.
  for (int i = 1; i <= kMaxChannels; ++i) {
    const MeanRule rule = channels.channels[i].kind->mean;
    float& mean = m.channelMean[i];
    if (m.channelSamples[i] != 0.0f) mean = m.channelSum[i] / m.channelSamples[i];
    if (parameters.offsetChannel == static_cast<float>(i)) mean += parameters.offsetValue;
    if (rule == MeanRule::Compensated) {
      mean += meanOf(m, parameters.compensationChannel) * settings.pressureCompensationFactor +
              parameters.pressureCorrection;
    }
    if (rule == MeanRule::WindVector && settings.measureWindDirection) {
      if (noDirection) {
        mean = kNoValue;
      } else if (m.channelSamples[i] != 0.0f) {
        vectorMean(mean, m.sineSum / m.channelSamples[i], m.cosineSum / m.channelSamples[i], settings.piValue);
      }
      m.sineSum = 0.0f;
      m.cosineSum = 0.0f;
    }
    if (rule == MeanRule::WindVector && !settings.measureWindDirection) mean = kNoValue;
    m.channelSum[i] = 0.0f;
    m.channelSamples[i] = 0.0f;
  }

  if (settings.showBalance) {
    m.balance = meanOf(m, parameters.offsetChannel) - meanOf(m, parameters.temperatureChannel);
  }

  if (settings.measureWindSpeed) {
    windSpeed(startTime, endTime, m, settings);
  } else {
    m.pulseRate = 0.0f;  // the data line marks the speed itself
  }
  m.pulseSum = 0.0f;

  // Only now, so a correction or the balance that read an infinite mean is
  // marked as well instead of passing for a value.
  for (int i = 1; i <= kMaxChannels; ++i) markIfNotFinite(m.channelMean[i]);
  markIfNotFinite(m.balance);
  markIfNotFinite(m.pulseRate);
  markIfNotFinite(m.windSpeed);
}

}  // namespace wx
