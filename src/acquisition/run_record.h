// Everything one run of wx42 knows, in one record owned by the entry point. A
// restart builds a fresh one, so nothing of an earlier run survives by accident.
#pragma once

#include <string>

#include "config/calibration.h"
#include "config/session.h"
#include "config/station.h"
#include "display/chart_state.h"
#include "processing/measurement.h"
#include "recording/data_file.h"

namespace wx {

struct RunRecord {
  SessionSettings settings;
  float savedAveragingCount = 0;
  ChannelTable channels;
  StationParameters parameters;
  CalibrationTables tables;
  MeasurementState measurement;
  PressureHistory pressure;
  AcquisitionCounters counters;
  ErrorTolerance tolerance;
  ChartState chart;
  HourMarkerList hourMarkers;
  WindRoseState windRose;
  float periodCount = 0;
  std::string lastHour;
  float poorReceptionPeriods = 0;
  RecordingState recording;
};

}  // namespace wx
