// The simulated station's weather: one value set of 14 bytes every half second
// of station time, as a CONRAD station's receiver delivers it.
#pragma once

#include <array>
#include <cstdint>
#include <random>

namespace stationsim {

using ValueSet = std::array<std::uint8_t, 14>;  // positions 1-14 at [0]-[13]

class Weather {
 public:
  // startHour: the station's time of day at the first value set, 0-24.
  Weather(std::uint32_t seed, double startHour);
  // The next value set; station time advances by half a second.
  ValueSet next();

 private:
  double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(rng_); }
  double walk(double value, double step, double low, double high);

  std::mt19937 rng_;
  double startHour_;
  std::uint32_t sets_ = 0;
  double pressurePhase_;
  double temperatureDrift_ = 0;  // the day's weather on top of the daily curve
  double humidityDrift_ = 0;
  double pressureDrift_ = 0;
  double windDirection_;         // degrees
  double windDrift_ = 0;         // revolutions a minute: the day's wind on top of the daily curve
  double gust_ = 0;              // and its faster changes
  double revolutions_ = 0;       // of the anemometer, the part turned since the last whole one
  double cloudCover_ = 0.2;      // 0 clear .. 1 overcast
};

}  // namespace stationsim
