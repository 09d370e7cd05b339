#include "display/charts.h"

#include <algorithm>
#include <cmath>

#include "display/geometry.h"
#include "display/hour_marks.h"
#include "display/layout.h"

namespace wx {

namespace {

// A scale steps by two grid lines when a trace leaves it: the temperature
// scale up at 23 degrees above its offset (the trace nearly at the top of the
// screen), unless the temperature is 40 or more, and down at 16 below (the
// chart's bottom edge); the pressure scale up at 15 hPa above and down at 24
// below.
constexpr float kScaleStep = 2 * kScaleGridUnits;
constexpr float kTemperatureStepUp = 23;
constexpr float kTemperatureNoStepFrom = 40;
constexpr float kTemperatureStepDown = 16;
constexpr float kPressureStepUp = 15;
constexpr float kPressureStepDown = 24;
// The first temperature scale: the offset goes down to a grid line within the
// labelled range, 2 degrees of headroom first.
constexpr float kTemperatureHeadroom = 2;
constexpr float kLowestTemperatureOffset = -28;
constexpr float kHighestTemperatureOffset = 36;

bool charted(const ChannelDef& def) {
  return def.kind->chart != ChartRule::None && roundHalfEven(def.colour) != kGridColour;
}

// The edge term and the half cell stay two steps: folded into one constant
// they would round differently in float, and move the odd pixel.
float chartY(ChartRule rule, float v, const ChartState& chart) {
  switch (rule) {
    case ChartRule::Temperature:
      return rowBottomEdge(kTemperatureOffsetRow) - (v - chart.temperatureOffset) * kScalePixelsPerUnit - kHalfCell;
    case ChartRule::Pressure:
      return rowBottomEdge(kPressureOffsetRow) - (v - chart.pressureOffset) * kScalePixelsPerUnit - kHalfCell;
    case ChartRule::Percentage: return kChartBottom - v * kPercentageSpan / 100;
    case ChartRule::WindDirection: return kDirectionZeroY - v * kDirectionPixelsPerDegree;
    case ChartRule::None: break;
  }
  return 0;
}

int channelCount(const ChannelTable& channels) { return std::clamp(channels.channelCount, 0, kMaxChannels); }

// Stored periods and array indexes stay inside the chart's 544 columns.
int storedPeriods(const ChartState& chart) { return std::clamp(roundHalfEven(chart.periodIndex), 0, kChartColumns); }

void drawBars(DisplayContext& ctx, int periods) {
  const ChartState& chart = ctx.chart;
  if (ctx.settings.showBalance) {
    for (int p = 1; p <= periods; ++p) {
      const float x = static_cast<float>(p) + kChartLeft;
      ctx.console.line(x, kBalanceBaseline, x, chart.balanceY[p], ctx.settings.balanceColour);
      ctx.console.point(x, kBalanceBaseline, kBalanceBaselineColour);
    }
  }
  if (ctx.settings.measureWindSpeed) {
    for (int p = 1; p <= periods; ++p) {
      const float x = static_cast<float>(p) + kChartLeft;
      ctx.console.line(x, kChartBottom, x, chart.windSpeedY[p], ctx.settings.windSpeedColour);
    }
  }
}

// The highest slot first, so slot 1 ends up on top. A direction dash is drawn
// only from the second stored period on: the first has no segment to carry it.
void drawTraces(DisplayContext& ctx, int periods) {
  for (int k = channelCount(ctx.channels); k >= 1; --k) {
    const ChannelDef& def = ctx.channels.channels[k];
    if (!charted(def)) continue;
    const auto& trace = ctx.chart.traceY[k];
    if (def.kind->chart == ChartRule::WindDirection) {
      if (!ctx.settings.measureWindDirection) continue;
      for (int p = 1; p < periods; ++p) {
        const float y = trace[p + 1];
        if (y != kNoValue) {
          ctx.console.line(p + 1 + kChartLeft, y - kDirectionDashHalf, p + 1 + kChartLeft, y + kDirectionDashHalf,
                           def.colour);
        }
      }
    } else {
      for (int p = 1; p < periods; ++p) {
        ctx.console.line(p + kChartLeft, trace[p], p + 1 + kChartLeft, trace[p + 1], def.colour);
      }
    }
  }
}

}  // namespace

void initChartScales(ChartState& chart, const MeasurementState& measurement, const ChannelTable& channels,
                     const StationParameters& parameters) {
  const int tc = std::clamp(roundHalfEven(parameters.temperatureChannel), 0, kMaxChannels);
  const int pc = std::clamp(channels.pressureChannel, 0, kMaxChannels);
  // Down to the grid line below, within the labelled range.
  float t = std::floor(measurement.channelMean[tc]) + kTemperatureHeadroom;
  for (float f = kLowestTemperatureOffset; f <= kHighestTemperatureOffset; f += kScaleGridUnits) {
    if (t != f && t > f && f + kScaleGridUnits > t) t = f;
  }
  chart.temperatureOffset = t;
  chart.pressureOffset = std::floor(measurement.channelMean[pc]);
}

void plotPeriod(DisplayContext& ctx) {
  ChartState& chart = ctx.chart;
  const SessionSettings& settings = ctx.settings;
  const MeasurementState& m = ctx.measurement;
  const int p = std::clamp(roundHalfEven(chart.periodIndex), 1, kChartColumns);
  const float x = chart.periodIndex + kChartLeft;
  const int n = channelCount(ctx.channels);

  if (settings.showBalance) {
    // Two steps, as in chartY, not kBalanceBaseline less the bar.
    float y = rowBottomEdge(kBalanceRow) - m.balance * kBalancePixelsPerUnit - kHalfCell;
    if (y < 0) y = 0;
    // Below the chart's bottom edge lie the hour marks and the value table. An
    // endless balance is bad data and keeps drawing no bar.
    if (y > kChartBottom && std::isfinite(y)) y = kChartBottom;
    ctx.console.line(x, kBalanceBaseline, x, y, settings.balanceColour);
    ctx.console.point(x, kBalanceBaseline, kBalanceBaselineColour);
    chart.balanceY[p] = y;
  } else {
    chart.balanceY[p] = kBalanceBaseline;
  }

  // No upper limit of its own: the screen clips it.
  if (settings.measureWindSpeed) {
    const float y = kChartBottom - m.windSpeed * kWindSpeedPixelsPerUnit;
    ctx.console.line(x, kChartBottom, x, y, settings.windSpeedColour);
    chart.windSpeedY[p] = y;
  } else {
    chart.windSpeedY[p] = kChartBottom;
  }

  for (int k = 1; k <= n; ++k) {
    const ChannelDef& def = ctx.channels.channels[k];
    if (!charted(def)) continue;
    const ChartRule rule = def.kind->chart;
    float y;
    if (rule == ChartRule::WindDirection) {
      if (settings.measureWindDirection) {
        y = chartY(rule, m.channelMean[k], chart);
        ctx.console.line(x, y - kDirectionDashHalf, x, y + kDirectionDashHalf, def.colour);
      } else {
        y = kNoValue;
      }
    } else {
      y = chartY(rule, m.channelMean[k], chart);
      if (chart.periodIndex == 1) {
        ctx.console.point(x, y, def.colour);
      } else {
        ctx.console.line(chart.lastX[k], chart.lastY[k], x, y, def.colour);
      }
    }
    chart.traceY[k][p] = y;
    chart.lastX[k] = x;
    chart.lastY[k] = y;
    // The column this period will have after the scroll that follows at once.
    if (chart.periodIndex == settings.chartCapacity) chart.lastX[k] = x - settings.chartScrollStep;
  }

  // The colour plays no part here: a channel kept out of the chart still moves its scale.
  for (int k = 1; k <= n; ++k) {
    const float v = m.channelMean[k];
    switch (ctx.channels.channels[k].kind->chart) {
      case ChartRule::Temperature:
        // At 40 degrees or more the scale stays and the trace runs off the top.
        if (v >= chart.temperatureOffset + kTemperatureStepUp && v < kTemperatureNoStepFrom) {
          chart.temperatureStep = 1;
          chart.temperatureOffset += kScaleStep;
        }
        if (v <= chart.temperatureOffset - kTemperatureStepDown) {
          chart.temperatureStep = -1;
          chart.temperatureOffset -= kScaleStep;
        }
        break;
      case ChartRule::Pressure:
        if (v >= chart.pressureOffset + kPressureStepUp) {
          chart.pressureStep = 1;
          chart.pressureOffset += kScaleStep;
        }
        if (v <= chart.pressureOffset - kPressureStepDown) {
          chart.pressureStep = -1;
          chart.pressureOffset -= kScaleStep;
        }
        break;
      default: break;
    }
  }

  if (chart.temperatureStep != 0) shiftTraces(ctx, ChartRule::Temperature, chart.temperatureStep);
  if (chart.pressureStep != 0) shiftTraces(ctx, ChartRule::Pressure, chart.pressureStep);
  chart.temperatureStep = 0;
  chart.pressureStep = 0;
}

void shiftTraces(DisplayContext& ctx, ChartRule scale, float step) {
  ChartState& chart = ctx.chart;
  const int periods = storedPeriods(chart);
  const float dy = kScaleStep * kScalePixelsPerUnit * step;
  for (int k = 1, n = channelCount(ctx.channels); k <= n; ++k) {
    if (ctx.channels.channels[k].kind->chart != scale) continue;
    for (int p = 1; p <= periods; ++p) chart.traceY[k][p] += dy;
    chart.lastY[k] += dy;
  }
  redrawCharts(ctx);
}

void redrawCharts(DisplayContext& ctx) {
  drawScreenLayout(ctx.console, ctx.channels, ctx.settings, ctx.chart.temperatureOffset, ctx.chart.pressureOffset);
  redrawHourMarkers(ctx.console, ctx.hourMarkers);
  const int periods = storedPeriods(ctx.chart);
  drawBars(ctx, periods);
  drawTraces(ctx, periods);
  if (ctx.repaintPeriodValues) ctx.repaintPeriodValues();
}

void scrollCharts(DisplayContext& ctx) {
  ChartState& chart = ctx.chart;
  // The source columns must stay inside the 544 stored ones.
  const int shift = std::clamp(roundHalfEven(ctx.settings.chartScrollStep), 0, kChartScrollColumns);
  for (int k = 1, n = channelCount(ctx.channels); k <= n; ++k) {
    for (int p = 1; p <= kChartColumnsKept; ++p) chart.traceY[k][p] = chart.traceY[k][p + shift];
  }
  for (int p = 1; p <= kChartColumnsKept; ++p) {
    chart.balanceY[p] = chart.balanceY[p + shift];
    chart.windSpeedY[p] = chart.windSpeedY[p + shift];
  }
  shiftHourMarkers(ctx.hourMarkers);

  drawScreenLayout(ctx.console, ctx.channels, ctx.settings, chart.temperatureOffset, chart.pressureOffset);
  redrawHourMarkers(ctx.console, ctx.hourMarkers);
  drawBars(ctx, kChartColumnsKept);
  chart.periodIndex = kChartColumnsKept;
  drawTraces(ctx, kChartColumnsKept);
  if (ctx.repaintPeriodValues) ctx.repaintPeriodValues();
}

}  // namespace wx
