// The measurement record of a run: the value set being read, the converted
// values, the period sums and means, and the pressure history.
// Single precision throughout, as the station's arithmetic is.
#pragma once

#include <array>
#include <string>

namespace wx {

// The value written and shown for one that is not measured or has no finite
// number: a wind direction switched off, the dew point of very dry air, a mean
// beyond the float range. It keeps the width of a data-file field.
inline constexpr float kNoValue = -99.9f;

// One transmission of 14 bytes, positions 1-14 (index 0 unused), held as numbers.
//   1-8  channels 1-8          9-10  plausibility test only
//   11   anemometer pulses     12-14 ignored
using ValueSet = std::array<float, 15>;

struct MeasurementState {
  ValueSet currentSet{};
  std::array<float, 12> lastAcceptedSet{};  // positions 1-11

  std::array<float, 9> channelValue{};
  float vapourPressure = 0;
  float dewPoint = 0;
  float humidityChannel = 0;
  float windDirectionNow = 0;
  std::string lowVoltageMessage;

  // Per period, cleared at the start of every acquisition call.
  float dewPointTemperature = 0;
  float directionSine = 0;
  float directionCosine = 0;

  std::array<float, 9> channelSum{};
  std::array<float, 9> channelSamples{};
  float sineSum = 0;
  float cosineSum = 0;
  float pulseSum = 0;

  std::array<float, 9> channelMean{};
  float pulseRate = 0;
  float windSpeed = 0;
  float balance = 0;
};

inline constexpr int kPressureHistoryLength = 180;

struct PressureSample {
  float sampleTime = 0;  // seconds since midnight; 0 marks an empty entry
  float samplePressure = 0;
};

struct PressureHistory {
  std::array<PressureSample, kPressureHistoryLength + 1> entries{};  // 1-180, 180 newest
  float pressureTendency = 0;
};

}  // namespace wx
