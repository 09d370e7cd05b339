// Home Assistant's MQTT discovery (--mqtt-discovery): one retained message per
// series the station gives, so that every channel, the wind speed and the
// derived values (sea-level pressure, tendency, vapour pressure, dew point,
// wind direction by name) appear as sensors by themselves, with the device
// class and unit Home Assistant knows and the state class that makes it keep
// long-term statistics.
#pragma once

#include <string>
#include <vector>

#include "export/period_json.h"

namespace wx {

struct DiscoveryMessage {
  std::string topic;    // homeassistant/sensor/<node>/<series>/config
  std::string payload;  // JSON
};

// prefix: the MQTT topics' prefix ("wx42/1"); host: this machine's name, which
// makes the ids unique between machines that record a configuration of the
// same name.
std::vector<DiscoveryMessage> discoveryMessages(const std::string& prefix, const ReportChannels& channels,
                                                const std::string& host);

// This machine's host name, "host" when it has none.
std::string hostName();

}  // namespace wx
