// Period sums and means: corrections, the wind-vector mean, wind speed, balance.
#pragma once

#include "config/session.h"
#include "config/station.h"
#include "processing/measurement.h"

namespace wx {

// Clears what lives for one acquisition call: the dew-point temperature, the
// direction sine and cosine, and their sums.
void startPeriod(MeasurementState& m);

// i = 1-8 (after convertChannel(i)) or 11 (the anemometer pulses).
void accumulateChannel(int i, MeasurementState& m, const ChannelTable& channels, const SessionSettings& settings);

// Times are seconds since midnight from the start and the end of the acquisition call.
void finishPeriod(float startTime, float endTime, MeasurementState& m, const ChannelTable& channels,
                  const StationParameters& parameters, const SessionSettings& settings);

}  // namespace wx
