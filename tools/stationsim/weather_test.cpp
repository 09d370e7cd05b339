// The simulated weather must pass the receiver's plausibility test on its own:
// a model that jumps would make every test against it see rejections.
#include "weather.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace stationsim {
namespace {

TEST(Weather, StaysInItsRangesAndMovesSlowlyOverADay) {
  struct Range {
    int low, high;
  };
  // Positions 1-14 as the model's table gives them.
  const Range ranges[14] = {{56, 114}, {72, 198}, {77, 88}, {0, 251}, {0, 255}, {109, 115}, {90, 100},
                            {71, 137}, {170, 171}, {85, 85},  {0, 20},  {0, 255}, {0, 0},   {255, 255}};
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    Weather w(seed, 0);
    ValueSet previous = w.next();
    int largestStep = 0;
    for (int n = 0; n < 86400 * 2; ++n) {
      const ValueSet s = w.next();
      for (int i = 0; i < 14; ++i) {
        ASSERT_GE(s[i], ranges[i].low) << "position " << i + 1;
        ASSERT_LE(s[i], ranges[i].high) << "position " << i + 1;
      }
      // Positions 1-11 but the wind direction, within the radio tolerance of
      // 20 and well within the reception test's 10.
      for (int i : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}) largestStep = std::max(largestStep, std::abs(s[i] - previous[i]));
      previous = s;
    }
    EXPECT_LE(largestStep, 8);
  }
}

TEST(Weather, DaylightFollowsTheClock) {
  Weather night(7, 2.0);
  Weather noon(7, 12.0);
  EXPECT_EQ(night.next()[4], 0);
  EXPECT_GT(noon.next()[4], 150);
}

}  // namespace
}  // namespace stationsim
