// One accepted value set of a full eight-channel station: conversion and
// summing of channels 1-8, then the anemometer pulses, as the acquisition does.
#include <benchmark/benchmark.h>

#include "processing/averaging.h"
#include "processing/conversion.h"

namespace {

// Stands in for the sound output that convertChannel is handed; play does nothing, so no sound
// enters the timing.
class NoTones : public wx::Tones {
 public:
  void play(float, float) override {}
};

struct EightChannels {
  wx::ChannelTable channels;
  wx::StationParameters parameters;
  wx::CalibrationTables tables;
  wx::SessionSettings settings;
  wx::MeasurementState m;
  NoTones tones;

  EightChannels() {
    // The order ties in with the channel numbers set below: d is channel 2, the pressure channel,
    // and w is channel 4, the wind direction.
    const char types[] = "tdfwuh*t";
    for (int i = 1; i <= 8; ++i) {
      channels.channels[i].setType(types[i - 1]);
      channels.channels[i].code = static_cast<float>(i);
    }
    channels.channelCount = 8;
    channels.pressureChannel = 2;
    channels.windDirectionChannel = 4;
    parameters.temperatureChannel = 1;
    parameters.compensationChannel = 8;
    parameters.offsetChannel = 8;
    parameters.voltageFactor = 0.1f;
    // Straight lines fill entries 1 to 256; ktyTable, for example, runs from -39.5 to 88.
    for (int b = 1; b <= 256; ++b) {
      const float fb = static_cast<float>(b);
      tables.ktyTable.entries[b] = fb * 0.5f - 40.0f;
      tables.baroTable.entries[b] = 900.0f + fb;
      tables.hygTable.entries[b] = fb * 0.4f;
      tables.luxTable.entries[b] = fb * 4.0f;
    }
    settings.piValue = 3.14f;
    settings.pressureCompensationFactor = 0.1667f;
    settings.measureWindDirection = true;
    settings.measureWindSpeed = true;
    // Voltage 12.5 V: no alarm tones.
    const float set[] = {0, 120, 100, 160, 70, 125, 50, 90, 110, 0, 0, 7, 0, 0, 0};
    // The index is the channel number: channel 5, type u, gets 125, and 125 * 0.1 gives the 12.5
    // V.
    for (int p = 0; p <= 14; ++p) m.currentSet[p] = set[p];
  }
};

void BM_AcceptedValueSet(benchmark::State& state) {
  EightChannels s;
  const wx::ConversionInputs in{s.channels, s.parameters, s.tables, s.settings};
  // Called once, outside the timing, so m carries over from one iteration to the next.
  wx::startPeriod(s.m);
  for (auto _ : state) {
    for (int i = 1; i <= 8; ++i) {
      wx::convertChannel(i, s.m, in, s.tones);
      wx::accumulateChannel(i, s.m, s.channels, s.settings);
    }
    // Number 11 lies past the eight channels and gets no convertChannel call.
    wx::accumulateChannel(11, s.m, s.channels, s.settings);
    benchmark::DoNotOptimize(s.m);
  }
}
BENCHMARK(BM_AcceptedValueSet)->Name("processing/convertAndAccumulate");

}  // namespace
