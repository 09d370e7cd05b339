// The weather model of the simulated station. Each position's byte follows a
// physical quantity through a fixed linear code, so the example station's
// configuration and tables can convert it back:
//
//   pos  quantity                        byte             typical bytes
//   1    outdoor temperature T (deg C)   100 + 2 T        95-145
//   2    indoor temperature T (deg C)    100 + 2 T        140-145
//   3    relative humidity RH (%)        2.5 RH           50-245
//   4    air pressure p at the station   2 (p - 900 hPa)  90-170
//   5    wind direction (deg)            direction / 1.43 0-251
//   6    daylight                        0 at night       0-240
//   7    supply voltage U (V)            10 U             128-136
//   8    ground temperature T (deg C)    100 + 2 T        115-121
//   9    fixed by the station            170, now and then 171
//   10   fixed by the station            85
//   11   anemometer pulses               about 2 per m/s  0-20
//   12   set counter                     counts, wraps
//   13   unused                          0
//   14   unused                          255
//
// From one value set to the next no position but the wind direction moves by
// more than a few steps, so the receiver's plausibility test passes them.
#include "weather.h"

#include <algorithm>
#include <cmath>

namespace stationsim {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSetSeconds = 0.5;

std::uint8_t code(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

Weather::Weather(std::uint32_t seed, double startHour)
    : rng_(seed), startHour_(startHour), pressurePhase_(uniform(0, 2 * kPi)), windDirection_(uniform(0, 360)) {
  temperatureDrift_ = uniform(-3, 3);
  pressureDrift_ = uniform(-8, 8);
}

double Weather::walk(double value, double step, double low, double high) {
  value += std::normal_distribution<double>(0, step)(rng_);
  // Reflect at the bounds so the value stays inside without sticking there.
  if (value < low) value = 2 * low - value;
  if (value > high) value = 2 * high - value;
  return std::clamp(value, low, high);
}

ValueSet Weather::next() {
  const double seconds = sets_ * kSetSeconds;
  const double hour = std::fmod(startHour_ + seconds / 3600.0, 24.0);
  const double day = 2 * kPi * hour / 24.0;

  temperatureDrift_ = walk(temperatureDrift_, 0.004, -4, 4);
  humidityDrift_ = walk(humidityDrift_, 0.01, -10, 10);
  pressureDrift_ = walk(pressureDrift_, 0.002, -10, 10);
  cloudCover_ = walk(cloudCover_, 0.003, 0, 1);
  windSpeed_ = walk(windSpeed_, 0.15, 0, 10);
  windDirection_ = std::fmod(walk(windDirection_, 3.0, -1e9, 1e9) + 360.0, 360.0);

  // Coldest near 03:00, warmest near 15:00.
  const double outdoor = 10 + 7 * std::sin(day - 2 * kPi * 9 / 24) + temperatureDrift_;
  const double indoor = 21 + 0.5 * std::sin(day - 2 * kPi * 11 / 24);
  const double ground = 9 + 1.5 * std::sin(day - 2 * kPi * 13 / 24);
  // Relative humidity falls as the air warms.
  const double humidity = std::clamp(75 - 2.5 * (outdoor - 10) + humidityDrift_, 20.0, 98.0);
  // Highs and lows pass over a few days.
  const double pressure = 965 + 10 * std::sin(2 * kPi * seconds / (4 * 86400) + pressurePhase_) + pressureDrift_;
  const double sun = std::max(0.0, std::sin(day - kPi / 2));  // 06:00 to 18:00
  const double light = 240 * sun * (1 - 0.7 * cloudCover_);
  const double volts = 12.8 + 0.8 * sun * (1 - cloudCover_);
  const double pulses = std::min(20.0, 2 * windSpeed_ * uniform(0.8, 1.2));

  // Half a step of noise, so a byte flickers between neighbours as an
  // analogue-to-digital converter's does.
  auto noisy = [&](double v) { return code(v + uniform(-0.5, 0.5)); };
  ValueSet s{};
  s[0] = noisy(100 + 2 * outdoor);
  s[1] = noisy(100 + 2 * indoor);
  s[2] = noisy(2.5 * humidity);
  s[3] = noisy(2 * (pressure - 900));
  s[4] = static_cast<std::uint8_t>(std::lround(windDirection_ / 1.43) % 252);
  s[5] = code(light);
  s[6] = noisy(10 * volts);
  s[7] = noisy(100 + 2 * ground);
  s[8] = uniform(0, 1) < 0.05 ? 171 : 170;
  s[9] = 85;
  s[10] = code(pulses);
  s[11] = static_cast<std::uint8_t>(sets_ & 0xFF);
  s[12] = 0;
  s[13] = 255;
  ++sets_;
  return s;
}

}  // namespace stationsim
