// The kinds of channel a configuration line names by its type letter, and what
// each kind means to the conversion, the period mean, the charts and the
// plausibility test. A new kind of channel is a new row of the table; the line
// reader looks the letter up once and the channel keeps its row.
#pragma once

#include "config/calibration.h"

namespace wx {

// How a byte of the value set becomes the channel's value.
enum class Conversion {
  None,           // the value stays as it was
  Temperature,    // table lookup; the temperature channel's value feeds the dew point
  Pressure,       // table lookup
  Humidity,       // table lookup; vapour pressure and dew point follow
  WindDirection,  // byte x 1.43 degrees with its sine and cosine, while the direction is measured
  Voltage,        // byte x the voltage factor, with the low-voltage alarm
  Light,          // table lookup x 2.5
  InvertedByte,   // (255 - byte) x 1.3966 / 2.5
};

// How the period mean is formed from the sum.
enum class MeanRule {
  Plain,        // sum / count (and the offset, for the offset channel)
  Compensated,  // plus a share of the compensation channel's mean and the correction
  WindVector,   // the vector mean of the direction's sines and cosines
};

// Where the period mean is plotted; a scale that steps moves the traces of its kind.
enum class ChartRule {
  None,           // not charted
  Temperature,    // on the temperature scale
  Pressure,       // on the pressure scale
  Percentage,     // 0-100 up from the chart bottom
  WindDirection,  // a dash at 0.4 pixels per degree
};

struct ChannelKind {
  char letter;
  Conversion conversion;
  const CalibrationTable CalibrationTables::*table;  // the lookup's table; none without a lookup
  bool codeMustMatch;  // converts only when the line's code equals its position
  MeanRule mean;
  ChartRule chart;
  bool skipsPlausibilityTest;  // a wind direction may jump freely from one value set to the next
  // What a home-automation system calls such a sensor (Home Assistant's
  // device class, in MQTT discovery); null: no class fits.
  const char* deviceClass;
};

inline constexpr ChannelKind kChannelKinds[] = {
    // letter, conversion,       table,                         code,  mean,                 chart,                    skips test, device class
    {'t', Conversion::Temperature,   &CalibrationTables::ktyTable,  true,  MeanRule::Plain,       ChartRule::Temperature,   false, "temperature"},
    {'d', Conversion::Pressure,      &CalibrationTables::baroTable, true,  MeanRule::Compensated, ChartRule::Pressure,      false, "atmospheric_pressure"},
    {'f', Conversion::Humidity,      &CalibrationTables::hygTable,  true,  MeanRule::Plain,       ChartRule::Percentage,    false, "humidity"},
    {'w', Conversion::WindDirection, nullptr,                       true,  MeanRule::WindVector,  ChartRule::WindDirection, true,  "wind_direction"},
    {'u', Conversion::Voltage,       nullptr,                       false, MeanRule::Plain,       ChartRule::None,          false, "voltage"},
    {'h', Conversion::Light,         &CalibrationTables::luxTable,  false, MeanRule::Plain,       ChartRule::Percentage,    false, "illuminance"},
    {'*', Conversion::InvertedByte,  nullptr,                       false, MeanRule::Plain,       ChartRule::Percentage,    false, nullptr},
    {'0', Conversion::None,          nullptr,                       false, MeanRule::Plain,       ChartRule::None,          false, nullptr},
};

// Any other letter (they are not case-folded), and an empty line: no
// conversion, a plain mean, no chart, no device class.
inline constexpr ChannelKind kUnknownChannelKind = {0, Conversion::None, nullptr, false, MeanRule::Plain,
                                                    ChartRule::None, false, nullptr};

// What a new row must keep to: a letter of its own (0 is an empty line's), and
// a table exactly for the conversions that look one up.
constexpr bool channelKindsAreSound() {
  for (const ChannelKind& kind : kChannelKinds) {
    if (kind.letter == 0) return false;
    for (const ChannelKind& other : kChannelKinds) {
      if (&other != &kind && other.letter == kind.letter) return false;
    }
    const bool looksUp = kind.conversion == Conversion::Temperature || kind.conversion == Conversion::Pressure ||
                         kind.conversion == Conversion::Humidity || kind.conversion == Conversion::Light;
    if (looksUp != (kind.table != nullptr)) return false;
  }
  return true;
}
static_assert(channelKindsAreSound());

constexpr const ChannelKind& channelKindOf(char letter) {
  for (const ChannelKind& kind : kChannelKinds) {
    if (kind.letter == letter) return kind;
  }
  return kUnknownChannelKind;
}

}  // namespace wx
