#include "text/rounding.h"

#include <cmath>

namespace wx {

int roundHalfEven(float value) {
  if (std::isnan(value)) return 0;
  if (value > 1e9f) return 1000000000;
  if (value < -1e9f) return -1000000000;
  // The default rounding mode rounds halves to even.
  return static_cast<int>(std::nearbyint(value));
}

}  // namespace wx
