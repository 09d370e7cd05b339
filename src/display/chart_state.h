// What the charts, the hour marks and the wind rose remember, so the screen can be
// drawn again from memory after a scale step, a redraw key or a scroll.
#pragma once

#include <array>

#include "display/geometry.h"

namespace wx {

inline constexpr int kMaxHourMarkers = 30;

struct ChartState {
  float periodIndex = 0;  // column of the newest period, drawn at x = periodIndex + 49
  float temperatureOffset = 0;
  float pressureOffset = 0;
  float temperatureStep = 0;
  float pressureStep = 0;
  // traceY[k][p]: pixel y of slot k (1-8) for period p (1-544); kNoValue marks a
  // wind-direction period without a direction.
  std::array<std::array<float, kChartColumns + 1>, 9> traceY{};
  std::array<float, 9> lastX{};
  std::array<float, 9> lastY{};
  std::array<float, kChartColumns + 1> balanceY{};
  std::array<float, kChartColumns + 1> windSpeedY{};
};

struct HourMarkerList {
  float markerCount = 0;
  std::array<float, kMaxHourMarkers + 1> markerX{};
  std::array<float, kMaxHourMarkers + 1> markerHour{};
  std::array<float, kMaxHourMarkers + 1> markerColumn{};
  float hourLabelColour = 0;
  float hourMarkPhase = 0;  // +1: the next change of hour is marked; -1: skipped
};

struct WindRoseState {
  float needleDx = 0;  // offsets of the needle drawn last; x right, y up
  float needleDy = 0;
};

}  // namespace wx
