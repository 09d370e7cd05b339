// Conversion of an accepted value set's bytes into physical values, channel by
// channel, with vapour pressure, dew point, wind-direction sine and cosine and
// the low-voltage alarm.
#pragma once

#include "config/calibration.h"
#include "config/session.h"
#include "config/station.h"
#include "os/tones.h"
#include "processing/measurement.h"

namespace wx {

struct ConversionInputs {
  const ChannelTable& channels;
  const StationParameters& parameters;
  const CalibrationTables& tables;
  const SessionSettings& settings;
};

// i = 1-8; reads currentSet[i], writes channelValue[i] and what follows from it.
void convertChannel(int i, MeasurementState& m, const ConversionInputs& in, Tones& tones);

}  // namespace wx
