// What Home Assistant is told of each series: a device class only where its
// unit fits, a state class for every measured and derived number (an angle's
// own for the direction), ids that hold the machine's name, and the derived
// values only where the configuration has their channels.
#include "net/mqtt_discovery.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace wx {
namespace {

// The value of a JSON field that is a string, or "-" where it is not there.
std::string field(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\":\"";
  const std::size_t at = json.find(key);
  if (at == std::string::npos) return "-";
  const std::size_t from = at + key.size();
  return json.substr(from, json.find('"', from) - from);
}

// The example station: temperature, humidity, ground, direction, light in
// per cent, indoor, battery, pressure; the wind speed in revolutions.
ReportChannels exampleStation() {
  ReportChannels c;
  c.channels = {{1, "Luft", "°C", 't'}, {2, "Feucht", "%", 'f'}, {3, "Boden", "°C", 't'},  {4, "Windr.", "°", 'w'},
                {5, "Licht", "%", 'h'}, {6, "Innen", "°C", 't'}, {7, "Akku", "V", 'u'}, {8, "Druck", "hPa", 'd'}};
  c.windSpeedUnit = "U/min";
  return c;
}

TEST(MqttDiscovery, EverySeriesWithItsClassesAndUnit) {
  struct Want {
    std::string unit, deviceClass, stateClass, value;
  };
  const std::map<std::string, Want> want = {
      {"channel1", {"°C", "temperature", "measurement", "channels[0].mean"}},
      {"channel2", {"%", "humidity", "measurement", "channels[1].mean"}},
      {"channel3", {"°C", "temperature", "measurement", "channels[2].mean"}},
      {"channel4", {"°", "wind_direction", "measurement_angle", "channels[3].mean"}},
      {"channel5", {"%", "-", "measurement", "channels[4].mean"}},  // light in per cent is no illuminance
      {"channel6", {"°C", "temperature", "measurement", "channels[5].mean"}},
      {"channel7", {"V", "voltage", "measurement", "channels[6].mean"}},
      {"channel8", {"hPa", "atmospheric_pressure", "measurement", "channels[7].mean"}},
      {"wind_speed", {"rpm", "-", "measurement", "wind_speed"}},
      {"sea_level_pressure", {"hPa", "atmospheric_pressure", "measurement", "derived.sea_level_pressure"}},
      {"pressure_tendency", {"hPa", "-", "measurement", "derived.pressure_tendency"}},
      {"vapour_pressure", {"hPa", "pressure", "measurement", "derived.vapour_pressure"}},
      {"dew_point", {"°C", "temperature", "measurement", "derived.dew_point"}},
      {"wind_direction_name", {"-", "-", "-", "derived.wind_direction"}},  // a text
  };
  const std::vector<DiscoveryMessage> messages = discoveryMessages("wx42/1", exampleStation(), "garden-pi");
  ASSERT_EQ(messages.size(), want.size());
  for (const DiscoveryMessage& m : messages) {
    SCOPED_TRACE(m.topic);
    const std::string prefix = "homeassistant/sensor/garden-pi_wx42_1/";
    ASSERT_EQ(m.topic.rfind(prefix, 0), 0u);
    const std::string object = m.topic.substr(prefix.size(), m.topic.size() - prefix.size() - 7);
    ASSERT_EQ(m.topic.substr(m.topic.size() - 7), "/config");
    ASSERT_TRUE(want.count(object)) << object;
    const Want& w = want.at(object);
    EXPECT_EQ(field(m.payload, "unit_of_measurement"), w.unit);
    EXPECT_EQ(field(m.payload, "device_class"), w.deviceClass);
    EXPECT_EQ(field(m.payload, "state_class"), w.stateClass);
    EXPECT_EQ(field(m.payload, "value_template"), "{{ value_json." + w.value + " }}");
    EXPECT_EQ(field(m.payload, "unique_id"), "garden-pi_wx42_1_" + object);
    EXPECT_EQ(field(m.payload, "state_topic"), "wx42/1/period");
    EXPECT_EQ(field(m.payload, "availability_topic"), "wx42/1/status");
    EXPECT_NE(m.payload.find(R"x("device":{"identifiers":["garden-pi_wx42_1"],"name":"wx42/1 (garden-pi)",)x"
                             R"x("manufacturer":"wx42","model":"weather station recorder","sw_version":")x"),
              std::string::npos);
  }
}

// Two machines that both record 1.cfg announce different sensors.
TEST(MqttDiscovery, TheHostNameKeepsTwoMachinesApart) {
  const auto first = discoveryMessages("wx42/1", exampleStation(), "garden");
  const auto second = discoveryMessages("wx42/1", exampleStation(), "roof.lan");
  EXPECT_NE(field(first[0].payload, "unique_id"), field(second[0].payload, "unique_id"));
  EXPECT_EQ(second[0].topic, "homeassistant/sensor/roof_lan_wx42_1/channel1/config");
}

// A station without pressure, humidity or direction announces no derived value
// that would never have one; m/s is a wind speed.
TEST(MqttDiscovery, DerivedValuesOnlyWhereTheirChannelsAre) {
  ReportChannels c;
  c.channels = {{1, "Luft", "°C", 't'}};
  c.windSpeedUnit = "m/s";
  const auto messages = discoveryMessages("home/weather", c, "h");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(field(messages[1].payload, "device_class"), "wind_speed");
  EXPECT_EQ(field(messages[1].payload, "unit_of_measurement"), "m/s");
}

}  // namespace
}  // namespace wx
