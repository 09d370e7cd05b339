#include "processing/period_result.h"

#include <algorithm>
#include <cmath>

#include "text/rounding.h"

namespace wx {
namespace {

constexpr float kPoorShare = 50;        // per cent rejected
constexpr float kPeriodsSettling = 5;   // the first periods settle the link and never count as poor

// The marker of a missing value becomes none; every other number stays as
// computed, so the pictures print exactly what they always printed.
std::optional<float> marked(float value) {
  if (value == kNoValue) return std::nullopt;
  return value;
}

}  // namespace

int channelIndex(float index) {
  const int i = roundHalfEven(index);
  return i >= 1 && i <= kMaxChannels ? i : 0;
}

int directionSector(float degrees) {
  for (int k = 2; k <= 16; ++k) {
    const float from = 11.25f + 22.5f * static_cast<float>(k - 2);
    const float to = 11.25f + 22.5f * static_cast<float>(k - 1);
    if (from <= degrees && degrees < to) return k;
  }
  return 1;
}

PeriodResult closePeriod(const PeriodInputs& in, const ClockReading& now) {
  const SessionSettings& s = in.settings;
  const ChannelTable& ch = in.channels;
  const MeasurementState& m = in.measurement;
  PeriodResult r;
  r.time = now;
  r.periodNumber = in.periodCount;
  r.averagingMinutes = s.averagingCount / 120;
  r.channelCount = std::clamp(ch.channelCount, 0, kMaxChannels);
  for (int i = 1; i <= kMaxChannels; ++i) r.channelMean[i] = marked(m.channelMean[i]);

  r.windSpeedMeasured = s.measureWindSpeed;
  if (s.measureWindSpeed) r.windSpeed = marked(m.windSpeed);

  if (const int w = channelIndex(static_cast<float>(ch.windDirectionChannel)); w && s.measureWindDirection) {
    r.windDirectionMeasured = true;
    r.windDirection = r.channelMean[w];
    if (r.windDirection) r.windDirectionSector = directionSector(*r.windDirection);
  }

  if (const int p = channelIndex(static_cast<float>(ch.pressureChannel))) {
    // Reduction to sea level with the mean temperature of the air column.
    const float h = s.stationHeight;
    const float t = m.channelMean[channelIndex(in.parameters.temperatureChannel)] + 0.003f * h + 273;
    const float p0 = m.channelMean[p] / std::exp(-9.81f * h / (287 * t));
    // A mean near the float limit, or an air column at 0 K, leaves no number.
    if (std::isfinite(p0)) r.seaLevelPressure = marked(p0);
    r.pressureTendencyFound = in.pressure.pressureTendency != 0;
    if (r.pressureTendencyFound) r.pressureTendency = marked(in.pressure.pressureTendency);
  }

  if (const int f = channelIndex(m.humidityChannel)) {
    r.humidityChannel = f;
    r.vapourPressure = marked(m.vapourPressure);
    r.dewPoint = marked(m.dewPoint);
  }

  const AcquisitionCounters& n = in.counters;
  r.valueSets = n.attemptsInPeriod;
  r.rejected = n.rejectedInPeriod;
  // No value set read yet (a repaint right after the counts were reset): no share.
  r.rejectedPercent = std::min(n.attemptsInPeriod > 0 ? n.rejectedInPeriod * 100 / n.attemptsInPeriod : 0.0f, 100.0f);
  r.poorReception = in.periodCount > kPeriodsSettling && r.rejectedPercent > kPoorShare;
  r.poorReceptionPeriods = in.poorReceptionPeriods + (r.poorReception ? 1 : 0);
  return r;
}

}  // namespace wx
