// The MQTT output of --mqtt: one retained JSON message per period on
// PREFIX/period, "online"/"offline" on PREFIX/status (offline as the last
// will), and Home Assistant discovery messages when asked for. The network
// work runs on libmosquitto's own thread: publishing only queues, so the
// acquisition never waits for a broker.
#pragma once

#include <memory>
#include <string>

#include "export/period_json.h"
#include "os/event_log.h"

namespace wx {

struct MqttSettings {
  std::string host;
  int port = 1883;
  std::string topic;       // the prefix, e.g. "wx42/station"
  bool discovery = false;  // Home Assistant discovery messages for each channel
};

class MqttPublisher {
 public:
  // Periods kept while the broker is away; older ones are dropped and the
  // number dropped is logged.
  static constexpr std::size_t kKeptPeriods = 100;

  // Starts connecting in the background; a broker that is down now is tried
  // again with a growing pause. Throws PlatformError only when libmosquitto
  // cannot be set up at all. channels: for the discovery messages. log outlives it.
  MqttPublisher(const MqttSettings& settings, const ReportChannels& channels, const EventLog& log);
  // Says "offline" and disconnects when connected, waiting at most about a
  // second for that.
  ~MqttPublisher();
  MqttPublisher(const MqttPublisher&) = delete;
  MqttPublisher& operator=(const MqttPublisher&) = delete;

  // Queues one period's JSON (periodJson) for PREFIX/period; never blocks.
  void publishPeriod(const std::string& json);

  // What keeps the messages from the broker now, as the log said it ("mqtt:
  // cannot connect to HOST:PORT: why"); empty while connected and before the
  // first attempt has failed.
  std::string problem() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wx
