// The weather model of the simulated station. Each position carries what the
// example station's sensor would give through its circuit and the station's
// 8-bit converter (5 V in 256 steps), so station/1.cfg and its tables convert
// the bytes back into the model's values:
//
//   pos  channel (1.cfg)   quantity                      code                typical
//   1    t Luft            air temperature               KTY81-210 divider   56-113
//   2    f Feucht          relative humidity RH          capacitive sensor   72-197
//   3    t Boden           ground temperature            KTY81-210 divider   78-87
//   4    w Windr.          wind direction                degrees / 1.43      0-251
//   5    h Licht           illuminance, logarithmic      51.2 per decade     0-255
//   6    t Innen           indoor temperature            KTY81-210 divider   110-114
//   7    u Akku            battery U                     U / 0.138 V         90-100
//   8    d Druck           pressure p at the station     1.6 (p - 900 hPa)   72-136
//   9, 10                  fixed by the station          170 (now and then 171), 85
//   11                     anemometer revolutions        since the last set  0-1
//   12                     set counter                   counts, wraps
//   13, 14                 unused                        0, 255
//
// From one value set to the next no position but the wind direction moves by
// more than a few steps, so the receiver's plausibility test passes them.
//
// The recorder turns the revolutions of a period into revolutions a minute,
// 120 times their mean per value set, and by the default anemometer answer it
// shows and charts that number as it is, on a chart that reaches 10 (19.8 at
// the screen top). So the anemometer turns at 0-11 revolutions a minute: calm
// at night, a breeze in the afternoon. (In m/s, answer 1, that is a calm of
// up to 0.23 m/s: both answers cannot fit one chart, and the default comes first.)
#include "weather.h"

#include <algorithm>
#include <cmath>

namespace stationsim {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSetSeconds = 0.5;

std::uint8_t code(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// Converter steps (of 5 V / 256) for the sensors of the example station.
double ktySteps(double celsius) {
  const double dt = celsius - 25;
  const double r = 2000 * (1 + 7.88e-3 * dt + 1.937e-5 * dt * dt);
  const double sensor = 5 * r / (r + 2700);
  const double volts = 5 * (sensor - 1.65);  // the amplifier
  return volts * 256 / 5;
}
double humiditySteps(double rh) { return 256 * (0.0062 * rh + 0.16); }
double pressureSteps(double hpa) { return 256 * (hpa - 900) / 160; }
double lightSteps(double decades) { return 256 * decades / 5; }  // 1 V per decade above 1 lx
double batterySteps(double volts) { return volts / 0.138; }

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
  windDrift_ = walk(windDrift_, 0.01, -2.5, 2.5);
  gust_ = walk(gust_, 0.05, -1.5, 1.5);
  windDirection_ = std::fmod(walk(windDirection_, 3.0, -1e9, 1e9) + 360.0, 360.0);

  // Coldest near 03:00, warmest near 15:00.
  const double air = 10 + 7 * std::sin(day - 2 * kPi * 9 / 24) + temperatureDrift_;
  const double indoor = 21 + 0.5 * std::sin(day - 2 * kPi * 11 / 24);
  const double ground = 9 + 1.5 * std::sin(day - 2 * kPi * 13 / 24);
  // Relative humidity falls as the air warms.
  const double humidity = std::clamp(75 - 2.5 * (air - 10) + humidityDrift_, 20.0, 98.0);
  // Highs and lows pass over a few days.
  const double pressure = 965 + 10 * std::sin(2 * kPi * seconds / (4 * 86400) + pressurePhase_) + pressureDrift_;
  // Daylight in decades above 1 lx: none at night, rising through the dawn to
  // five (100 klx) under a clear midday sun, clouds taking up to one off.
  const double elevation = std::sin(day - kPi / 2);  // above 0 from 06:00 to 18:00
  const double decades = std::max(0.0, std::min(5.0, 5 * (elevation + 0.1) / 0.6) - cloudCover_);
  const double battery = 12.6 + 1.2 * std::clamp(decades / 4, 0.0, 1.0);
  // Windiest near 15:00, calmest near 03:00, in revolutions a minute.
  const double wind = std::clamp(4 + 3 * std::sin(day - 2 * kPi * 9 / 24) + windDrift_ + gust_, 0.0, 12.0);
  // A whole revolution is counted in the set in which it ends.
  revolutions_ += wind * kSetSeconds / 60;
  const double pulses = std::floor(revolutions_);
  revolutions_ -= pulses;

  // Half a step of noise, so a byte flickers between neighbours as a
  // converter's does; the converter truncates to its step.
  auto converted = [&](double steps) { return code(std::floor(steps + uniform(-0.5, 0.5))); };
  ValueSet s{};
  s[0] = converted(ktySteps(air));
  s[1] = converted(humiditySteps(humidity));
  s[2] = converted(ktySteps(ground));
  s[3] = static_cast<std::uint8_t>(std::lround(windDirection_ / 1.43) % 252);
  s[4] = decades > 0 ? converted(lightSteps(decades)) : 0;
  s[5] = converted(ktySteps(indoor));
  s[6] = converted(batterySteps(battery));
  s[7] = converted(pressureSteps(pressure));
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
