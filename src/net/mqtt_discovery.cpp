#include "net/mqtt_discovery.h"

#include <unistd.h>

#include <array>
#include <string_view>

#include "config/channel_kinds.h"
#include "export/data_export.h"

namespace wx {
namespace {

// The units Home Assistant accepts for each device class used here; a sensor
// whose unit is not among them is announced without the class, since Home
// Assistant refuses the pair.
struct ClassUnits {
  std::string_view deviceClass;
  std::array<std::string_view, 9> units;  // the rest empty
};

constexpr ClassUnits kClassUnits[] = {
    {"temperature", {"°C", "°F", "K"}},
    {"humidity", {"%"}},
    {"atmospheric_pressure", {"hPa", "mbar", "Pa", "kPa", "bar", "cbar", "mmHg", "inHg", "psi"}},
    {"pressure", {"hPa", "mbar", "Pa", "kPa", "bar", "cbar", "mmHg", "inHg", "psi"}},
    {"illuminance", {"lx"}},
    {"voltage", {"V", "mV", "µV", "kV", "MV"}},
    {"wind_direction", {"°"}},
    {"wind_speed", {"m/s", "km/h", "ft/s", "mph", "kn", "Beaufort"}},
};

const char* classFitting(const char* deviceClass, const std::string& unit) {
  if (!deviceClass) return nullptr;
  for (const ClassUnits& c : kClassUnits) {
    if (c.deviceClass != deviceClass) continue;
    for (std::string_view u : c.units) {
      if (!u.empty() && u == unit) return deviceClass;
    }
  }
  return nullptr;
}

// One series of the period's JSON as a sensor.
struct Series {
  std::string object;         // the last part of its ids and topic: "channel1", "dew_point"
  std::string name;
  std::string unit;           // empty: none
  std::string valueTemplate;  // where the value stands in the period's JSON
  const char* deviceClass = nullptr;
  bool numeric = true;        // a text (the compass name) has no state class
};

// Long-term statistics need a state class; a direction is averaged as an
// angle, not as a number.
const char* stateClass(const Series& s) {
  if (!s.numeric) return nullptr;
  return s.deviceClass && std::string_view(s.deviceClass) == "wind_direction" ? "measurement_angle" : "measurement";
}

std::string idPart(const std::string& text) {
  std::string id = text;
  for (char& c : id) {
    const bool keep =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!keep) c = '_';
  }
  return id;
}

bool hasType(const ReportChannels& channels, char type) {
  for (const ReportChannel& ch : channels.channels) {
    if (ch.type == type) return true;
  }
  return false;
}

std::string unitOfType(const ReportChannels& channels, char type) {
  for (const ReportChannel& ch : channels.channels) {
    if (ch.type == type) return ch.unit;
  }
  return {};
}

std::vector<Series> seriesOf(const ReportChannels& channels) {
  std::vector<Series> out;
  for (const ReportChannel& ch : channels.channels) {
    const std::string n = std::to_string(ch.number);
    out.push_back({"channel" + n, ch.name.empty() ? "Channel " + n : ch.name, ch.unit,
                   "{{ value_json.channels[" + std::to_string(ch.number - 1) + "].mean }}",
                   classFitting(channelKindOf(ch.type).deviceClass, ch.unit)});
  }
  // Revolutions a minute are "rpm" where units are written in English.
  const std::string windUnit = channels.windSpeedUnit == "U/min" ? "rpm" : channels.windSpeedUnit;
  out.push_back({"wind_speed", "Wind speed", windUnit, "{{ value_json.wind_speed }}", classFitting("wind_speed", windUnit)});
  // The derived values the value table shows for the channels there are.
  const auto derived = [](const std::string& field) { return "{{ value_json.derived." + field + " }}"; };
  if (hasType(channels, 'd')) {
    const std::string unit = unitOfType(channels, 'd');
    out.push_back({"sea_level_pressure", "Sea-level pressure", unit, derived("sea_level_pressure"),
                   classFitting("atmospheric_pressure", unit)});
    out.push_back({"pressure_tendency", "Pressure tendency (3 h)", unit, derived("pressure_tendency"), nullptr});
  }
  if (hasType(channels, 'f')) {
    out.push_back({"vapour_pressure", "Vapour pressure", "hPa", derived("vapour_pressure"), "pressure"});
    out.push_back({"dew_point", "Dew point", "°C", derived("dew_point"), "temperature"});
  }
  if (hasType(channels, 'w')) {
    out.push_back({"wind_direction_name", "Wind direction (compass)", "", derived("wind_direction"), nullptr, false});
  }
  return out;
}

}  // namespace

std::vector<DiscoveryMessage> discoveryMessages(const std::string& prefix, const ReportChannels& channels,
                                                const std::string& host) {
  const std::string node = idPart(host + "_" + prefix);
  std::string device = "\"device\":{\"identifiers\":[" + jsonString(node) + "],\"name\":" +
                       jsonString(prefix + " (" + host + ")") +
                       ",\"manufacturer\":\"wx42\",\"model\":\"weather station recorder\",\"sw_version\":" +
                       jsonString(WX_VERSION) + "}";
  std::vector<DiscoveryMessage> out;
  for (const Series& s : seriesOf(channels)) {
    std::string p = "{\"name\":" + jsonString(s.name);
    p += ",\"unique_id\":" + jsonString(node + "_" + s.object);
    p += ",\"state_topic\":" + jsonString(prefix + "/period");
    p += ",\"value_template\":" + jsonString(s.valueTemplate);
    if (!s.unit.empty()) p += ",\"unit_of_measurement\":" + jsonString(s.unit);
    if (s.deviceClass) p += ",\"device_class\":" + jsonString(s.deviceClass);
    if (const char* sc = stateClass(s)) p += ",\"state_class\":" + jsonString(sc);
    p += ",\"availability_topic\":" + jsonString(prefix + "/status");
    p += "," + device + "}";
    out.push_back({"homeassistant/sensor/" + node + "/" + s.object + "/config", p});
  }
  return out;
}

std::string hostName() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  return *host ? host : "host";
}

}  // namespace wx
