// The simulated weather must pass the receiver's plausibility test on its own:
// a model that jumps would make every test against it see rejections.
#include "weather.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace stationsim {
namespace {

TEST(Weather, StaysInItsRangesAndMovesSlowlyOverADay) {
  struct Range {
    int low, high;
  };
  // Positions 1-14 as the model's table gives them.
  const Range ranges[14] = {{56, 114}, {72, 198}, {77, 88}, {0, 251}, {0, 255}, {109, 115}, {90, 100},
                            {71, 137}, {170, 171}, {85, 85},  {0, 1},   {0, 255}, {0, 0},   {255, 255}};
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

// By the default anemometer answer the recorder charts revolutions a minute,
// 120 times the mean of position 11, on a scale up to 10 that the screen top
// cuts at 19.8: the simulated wind must fit it, and blow harder by day.
TEST(Weather, WindFitsTheChartOfTheDefaultAnemometerAndFollowsTheDay) {
  constexpr int kPeriodSets = 480;  // four minutes, the default period
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    Weather w(seed, 0);
    int periods = 0, onScale = 0;
    double afternoon = 0, night = 0;  // revolutions a minute summed over 13-17 h and 01-05 h
    int afternoonPeriods = 0, nightPeriods = 0;
    for (int p = 0; p < 2 * 24 * 15; ++p) {
      int pulses = 0;
      for (int n = 0; n < kPeriodSets; ++n) pulses += w.next()[10];
      const double shown = pulses * 60.0 / (kPeriodSets * 0.5);
      const double hour = std::fmod(p * 4 / 60.0, 24.0);
      ASSERT_LE(shown, 19.8) << "period " << p;
      ++periods;
      if (shown <= 10) ++onScale;
      if (hour >= 13 && hour < 17) afternoon += shown, ++afternoonPeriods;
      if (hour >= 1 && hour < 5) night += shown, ++nightPeriods;
    }
    EXPECT_GE(onScale, periods * 95 / 100);
    EXPECT_GT(afternoon / afternoonPeriods, night / nightPeriods + 3);
    EXPECT_GT(afternoon / afternoonPeriods, 3);
  }
}

}  // namespace
}  // namespace stationsim
