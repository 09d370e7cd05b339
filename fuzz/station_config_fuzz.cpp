// Any bytes as a station configuration file: read in full, or refused with a
// one-line error naming the file. What is read keeps to the ranges the rest of
// the program relies on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/errors.h"
#include "checks.h"
#include "config/station.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  wx::StationConfiguration config;
  try {
    config = wx::parseStationConfiguration("fuzz.cfg", content);
  } catch (const wx::PlatformError& e) {
    fuzz::checkFileError(e, "fuzz.cfg");
    return 0;
  }

  const wx::ChannelTable& table = config.channels;
  check(table.channelCount >= 0 && table.channelCount <= wx::kMaxChannels);
  int lastPressure = 0;
  int lastWind = 0;
  for (int i = 1; i <= table.channelCount; ++i) {
    const wx::ChannelDef& c = table.channels[static_cast<std::size_t>(i)];
    check(c.code >= 0 && c.code <= 9 && c.code == std::floor(c.code));
    check(c.name.size() <= 6 && c.unit.size() <= 6);
    // Two characters hold at most "99", at least "-9".
    check(std::isfinite(c.colour) && c.colour >= -9 && c.colour <= 99);
    // The kind is the row of the letter as written.
    check(c.kind == &wx::channelKindOf(c.type));
    if (c.type == 'd') lastPressure = i;
    if (c.type == 'w') lastWind = i;
  }
  check(table.pressureChannel == lastPressure);
  check(table.windDirectionChannel == lastWind);
  const wx::ChannelDef& none = table.channels[0];
  check(none.code == 0 && none.type == 0 && none.kind == &wx::kUnknownChannelKind && none.name.empty() &&
        none.unit.empty() && none.colour == 0);

  const wx::StationParameters& p = config.parameters;
  for (float v : {p.temperatureChannel, p.compensationChannel, p.offsetChannel, p.offsetValue, p.voltageFactor,
                  p.pressureCorrection}) {
    check(std::isfinite(v));
  }
  return 0;
}
