/*
 * Keeps a list of up to 30 marks in slots 1 to n, slot 0 unused, and draws each as a line with its
 * label. New marks are stored before they are drawn, so a redraw runs the same drawing code from
 * the list. A scroll only rewrites the list; the caller redraws afterwards.
 */
#include "display/hour_marks.h"

#include <algorithm>
#include <cmath>

#include "display/geometry.h"
#include "text/number_format.h"
#include "text/number_text.h"

namespace wx {

namespace {

// The scroll moves the chart by 144 columns; the label moves by the whole part
// of 144 / 8 + 0.5 text columns.
constexpr float kScrollColumns = kChartScrollColumns;
constexpr float kScrollTextColumns = 18;

int storedCount(const HourMarkerList& markers) {
  return std::clamp(roundHalfEven(markers.markerCount), 0, kMaxHourMarkers);
}

// The colour is not stored per mark, so redrawing an odd number of marks swaps their two colours.
void toggleLabelColour(HourMarkerList& markers) {
  markers.hourLabelColour = markers.hourLabelColour == 15 ? 7 : 15;
}

void drawMarker(Console& console, const HourMarkerList& markers, int m) {
  console.line(markers.markerX[m], kChartBottom, markers.markerX[m], 1, 7);
  console.setColour(markers.hourLabelColour);
  console.locate(kHourLabelRow, markers.markerColumn[m]);
  console.print(formatPicture(markers.markerHour[m], "##"));
}

}  // namespace

void addHourMarker(Console& console, HourMarkerList& markers, const ChartState& chart,
                   const SessionSettings& settings, const std::string& hourText) {
  // The list starts zeroed; the phase takes its starting sign at the first change of hour.
  if (markers.hourMarkPhase == 0) markers.hourMarkPhase = settings.hourMarkSign;

  // A skipped change of hour leaves both the list and the label colour untouched.
  if (markers.hourMarkPhase != -1) {
    toggleLabelColour(markers);
    int m = storedCount(markers) + 1;
    if (m > kMaxHourMarkers) {
      // Keep the most recent marks: the oldest makes room for the new one.
      for (int i = 1; i < kMaxHourMarkers; ++i) {
        markers.markerX[i] = markers.markerX[i + 1];
        markers.markerColumn[i] = markers.markerColumn[i + 1];
        markers.markerHour[i] = markers.markerHour[i + 1];
      }
      m = kMaxHourMarkers;
    }
    markers.markerCount = static_cast<float>(m);
    markers.markerX[m] = chart.periodIndex + kChartLeft;
    // The floor applies before the division, so the column can be fractional: period 400 gives 445
    // / 8 = 55.625.
    markers.markerColumn[m] = std::floor(chart.periodIndex + 45) / 8;
    markers.markerHour[m] = numericValue(hourText);
    drawMarker(console, markers, m);
  }

  // Flips after skipped changes too; otherwise a phase of -1 would never end.
  if (settings.averagingCount >= 360) markers.hourMarkPhase = -markers.hourMarkPhase;
}

void redrawHourMarkers(Console& console, HourMarkerList& markers) {
  const int n = storedCount(markers);
  for (int m = 1; m <= n; ++m) {
    toggleLabelColour(markers);
    drawMarker(console, markers, m);
  }
}

void shiftHourMarkers(HourMarkerList& markers) {
  const int n = storedCount(markers);
  int j = 0;
  for (int m = 1; m <= n; ++m) {
    // Period 145 at x = 194 moves to 50 and stays; period 144 would land on 49 and is dropped.
    if (markers.markerX[m] - kScrollColumns > kChartLeft) {
      ++j;
      // Compacting in place works because j never passes m.
      markers.markerX[j] = markers.markerX[m] - kScrollColumns;
      markers.markerColumn[j] = markers.markerColumn[m] - kScrollTextColumns;
      markers.markerHour[j] = markers.markerHour[m];
    }
  }
  markers.markerCount = static_cast<float>(j);
}

}  // namespace wx
