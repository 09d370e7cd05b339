// Channel conversion: one byte of an accepted value set becomes a physical value
// by its channel type. All arithmetic is single precision, as the station's is:
// the results, and so the data files, depend on it.
#include "processing/conversion.h"

#include <cmath>

namespace wx {

namespace {

constexpr float kDirectionPerStep = 1.43f;  // degrees per byte step
constexpr float kLightFactor = 2.5f;
constexpr float kLowVoltage = 11.0f;
constexpr int kAlarmTones = 40;
constexpr float kAlarmToneTicks = 0.1f;
// Printed over the live value line, so the blanks wipe what stood there.
constexpr const char* kLowVoltageText = "Spannung unter 11 Volt                      ";

// A result beyond the float range (a temperature just below -235, table values
// near the limit) is shown as the marker of a missing value, not as inf or nan.
float finiteOrMissing(float value) { return std::isfinite(value) ? value : kNoValue; }

// Magnus formula: 6.1 hPa for the vapour pressure, 6.104 hPa in its inverse,
// the common logarithm taken as ln x 0.43429.
float vapourPressureOf(float temperature, float relativeHumidity) {
  return finiteOrMissing(std::pow(10.0f, 7.45f / (temperature + 235.0f) * temperature) * relativeHumidity * 6.1f /
                         100.0f);
}

float dewPointOf(float vapourPressure) {
  if (!(vapourPressure > 0.1f)) return kNoValue;
  const float l = std::log(vapourPressure / 6.104f);
  return finiteOrMissing(l / (7.45f - l * 0.43429f) * 102.05815f);
}

void lowVoltageAlarm(MeasurementState& m, Tones& tones) {
  for (int f = kAlarmTones; f >= 1; --f) tones.play(static_cast<float>(f) * 10.0f + 100.0f, kAlarmToneTicks);
  m.lowVoltageMessage = kLowVoltageText;
}

}  // namespace

void convertChannel(int i, MeasurementState& m, const ConversionInputs& in, Tones& tones) {
  if (i < 1 || i > kMaxChannels) return;
  const ChannelDef& channel = in.channels.channels[i];
  const float v = m.currentSet[i];
  float& value = m.channelValue[i];
  const ChannelKind& kind = *channel.kind;
  // A table or direction channel converts only when its code matches its
  // position; a mismatched line keeps its previous value.
  if (kind.codeMustMatch && channel.code != static_cast<float>(i)) return;

  switch (kind.conversion) {
    case Conversion::Temperature:
      value = lookup(in.tables.*kind.table, v);
      if (in.parameters.temperatureChannel == static_cast<float>(i)) m.dewPointTemperature = value;
      break;
    case Conversion::Pressure:
      value = lookup(in.tables.*kind.table, v);
      break;
    case Conversion::Humidity:
      m.humidityChannel = static_cast<float>(i);
      value = lookup(in.tables.*kind.table, v);
      // The temperature is the one converted last in this period: the same value
      // set's only when the temperature channel comes before this one.
      m.vapourPressure = vapourPressureOf(m.dewPointTemperature, value);
      m.dewPoint = dewPointOf(m.vapourPressure);
      break;
    case Conversion::WindDirection: {
      if (!in.settings.measureWindDirection) break;
      value = v * kDirectionPerStep;
      m.windDirectionNow = value;
      // The station's angles use the settings' pi (3.14), here and in the mean.
      const float radians = value * in.settings.piValue / 180.0f;
      m.directionSine = std::sin(radians);
      m.directionCosine = std::cos(radians);
      break;
    }
    case Conversion::Voltage:
      value = v * in.parameters.voltageFactor;
      if (value <= kLowVoltage) lowVoltageAlarm(m, tones);
      break;
    case Conversion::Light:
      value = lookup(in.tables.*kind.table, v) * kLightFactor;
      break;
    case Conversion::InvertedByte:
      value = (255.0f - v) * 1.3966f / 2.5f;
      break;
    case Conversion::None:
      break;
  }
}

}  // namespace wx
