// Reads the station configuration file: which sensor sits at which position of
// the value set, how its byte is converted, how it is labelled and coloured.
#include "config/station.h"

#include <cmath>
#include <sstream>
#include <string_view>

#include "base/errors.h"
#include "os/files.h"
#include "text/item_reader.h"
#include "text/number_text.h"

namespace wx {
namespace {

std::string columns(const std::string& line, std::size_t first, std::size_t count) {
  return line.size() > first ? line.substr(first, count) : std::string();
}

// A channel line, counted from its first non-blank character:
//
//   1tLuft  \xF8C    14     column 1 code, 2 type, 3-8 name, 9-14 unit,
//                         the last two characters the colour (" 9" reads 9)
ChannelDef parseChannelLine(const std::string& line) {
  ChannelDef def;
  def.code = numericValue(columns(line, 0, 1));
  def.setType(line.size() > 1 ? line[1] : 0);
  def.name = columns(line, 2, 6);
  def.unit = columns(line, 8, 6);

  std::string_view tail = line;
  while (!tail.empty() && (tail.back() == ' ' || tail.back() == '\t' || tail.back() == '\r')) {
    tail.remove_suffix(1);
  }
  if (tail.size() > 2) tail.remove_prefix(tail.size() - 2);
  // Colours outside 0-15 are kept as written; the console uses them modulo 16.
  def.colour = numericValue(tail);
  return def;
}

// The whole file:
//
//   N                      channel count, 0-8
//   <channel line 1>       N lines, one text item each (no commas)
//   ...
//   tc, cc, oc, ov, vf, pc the six parameters, on one line or several
StationConfiguration parse(ItemReader& reader) {
  StationConfiguration config;
  ChannelTable& table = config.channels;

  const float count = reader.readNumber("the channel count");
  if (!(count >= 0 && count <= kMaxChannels) || count != std::floor(count)) {
    std::ostringstream message;
    message << reader.name() << ": the channel count is " << count << ", not a whole number from 0 to 8";
    throw PlatformError(message.str());
  }
  table.channelCount = static_cast<int>(count);

  for (int i = 1; i <= table.channelCount; ++i) {
    const std::string what = "channel line " + std::to_string(i);
    ChannelDef def = parseChannelLine(reader.readText(what));
    if (def.kind->conversion == Conversion::Pressure) table.pressureChannel = i;
    if (def.kind->conversion == Conversion::WindDirection) table.windDirectionChannel = i;
    table.channels[i] = std::move(def);
  }

  StationParameters& p = config.parameters;
  p.temperatureChannel = reader.readNumber("the temperature channel (parameter 1 of 6)");
  p.compensationChannel = reader.readNumber("the compensation channel (parameter 2 of 6)");
  p.offsetChannel = reader.readNumber("the offset channel (parameter 3 of 6)");
  p.offsetValue = reader.readNumber("the offset value (parameter 4 of 6)");
  p.voltageFactor = reader.readNumber("the voltage factor (parameter 5 of 6)");
  p.pressureCorrection = reader.readNumber("the pressure correction (parameter 6 of 6)");
  return config;
}

}  // namespace

std::string configurationName(const std::string& configFileName) {
  std::string name = configFileName.substr(configFileName.find_last_of("/\\") + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

StationConfiguration readStationConfiguration(const std::string& fileName) {
  ItemReader reader(fileName, readStationFile(fileName, Links::Follow));
  return parse(reader);
}

StationConfiguration parseStationConfiguration(const std::string& name, const std::string& content) {
  ItemReader reader(name, content);
  return parse(reader);
}

}  // namespace wx
