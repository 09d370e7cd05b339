// A finished period as one value: everything known about it when it closes,
// as numbers, with "no value" said as such. The value table shows it, the data
// line is written from it, and every consumer of periods (the network, a file
// of JSON lines, the archive) takes it; nothing reads a period back from the
// screen or the data file.
#pragma once

#include <array>
#include <optional>

#include "config/session.h"
#include "config/station.h"
#include "os/clock.h"
#include "processing/measurement.h"

namespace wx {

struct PeriodResult {
  // When the period closed: the date and time of its data line, one reading.
  ClockReading time;
  float periodNumber = 0;      // in the run, from 1
  float averagingMinutes = 0;  // the period's length as it stood at its end
  int channelCount = 0;        // of the configuration, 0-8

  // The means of channels 1-8 (index 0 unused) with their corrections, all
  // eight as the table shows them; none where the period has no value (a
  // direction not measured or not found, a mean beyond the float range).
  std::array<std::optional<float>, kMaxChannels + 1> channelMean{};

  bool windSpeedMeasured = false;
  std::optional<float> windSpeed;  // in the anemometer's unit; none when not measured or no number

  bool windDirectionMeasured = false;       // measured, and the configuration has the channel
  std::optional<float> windDirection;       // degrees, the direction channel's vector mean
  std::optional<int> windDirectionSector;   // 1-16, a name of directionNames; none without a direction

  // The pressure channel's mean reduced to sea level (hPa); none without a
  // pressure channel or without a finite number.
  std::optional<float> seaLevelPressure;
  // The three-hour tendency as found at the end of the period before: found
  // once it is not 0 (the table shows it only then); none also for a tendency
  // that is no number.
  bool pressureTendencyFound = false;
  std::optional<float> pressureTendency;

  // Vapour pressure (hPa) and dew point (°C) of the period's last accepted
  // value set, and the channel they belong to (0: none, and both are none).
  int humidityChannel = 0;
  std::optional<float> vapourPressure;
  std::optional<float> dewPoint;

  float valueSets = 0;             // read in the period, rejected ones included
  float rejected = 0;
  float rejectedPercent = 0;       // of the value sets read, at most 100
  bool poorReception = false;      // from the sixth period on, more than half rejected
  float poorReceptionPeriods = 0;  // of the run, this one included
};

// The run's state a period closes from.
struct PeriodInputs {
  const SessionSettings& settings;
  const ChannelTable& channels;
  const StationParameters& parameters;
  const MeasurementState& measurement;
  const AcquisitionCounters& counters;
  const PressureHistory& pressure;
  float periodCount = 0;           // this period's number
  float poorReceptionPeriods = 0;  // of the periods before it
};

// Closes the period into its record at the clock's reading `now`. Pure: the
// run's state is only read.
PeriodResult closePeriod(const PeriodInputs& inputs, const ClockReading& now);

// The compass name (1-16) of a wind direction in degrees, by sectors of 22.5
// degrees centred on the names; 1 (" N ") for anything outside 11.25 to 348.75.
int directionSector(float degrees);

// A channel index as the configuration gives it, or 0 when it names no channel.
int channelIndex(float index);

// A number of the record as the file and the screen print it: none is -99.9.
inline float orNoValue(const std::optional<float>& value) { return value.value_or(kNoValue); }

}  // namespace wx
