#include "display/wind_rose.h"

#include <cmath>

namespace wx {

void drawWindNeedle(Console& console, WindRoseState& rose, const SessionSettings& settings,
                    const MeasurementState& measurement) {
  const float cx = settings.windCentreX, cy = settings.windCentreY, r = settings.windRadius;
  console.line(cx, cy, cx + rose.needleDx, cy - rose.needleDy, 2);
  console.circle(cx, cy, r, 15);
  // piValue is the station's 3.14, so the needle ends exactly where it always did.
  const float a = measurement.windDirectionNow * settings.piValue / 180;
  const float dx = std::sin(a) * r;
  const float dy = std::cos(a) * r;
  console.line(cx, cy, cx + dx, cy - dy, 12);
  rose.needleDx = dx;
  rose.needleDy = dy;
}

void clearWindDisplay(Console& console) { console.fillBox(581, 413, 640, 480, 0); }

}  // namespace wx
