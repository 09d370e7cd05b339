// The station on the network: one consumer of periods that hands what each run
// and each period publish to the web server and the MQTT client, which do their
// work on threads of their own. Everything here is off unless asked for, and a
// failure is logged, never thrown.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/period_json.h"
#include "net/history_api.h"
#include "net/http_server.h"
#include "net/live_data.h"
#include "net/mqtt_publisher.h"
#include "net/screen_share.h"
#include "os/event_log.h"
#include "processing/period_consumer.h"

namespace wx {

struct NetworkSettings {
  std::optional<HttpSettings> http;
  std::optional<MqttSettings> mqtt;  // an empty topic: "wx42/" and the configuration's name
  // Where the web server reads the history: the archive the recorder writes
  // (empty: none), and the station asked for (empty: the configuration's name).
  std::string archivePath;
  std::string station;
};

// "wx42/station" for the configuration file "station.cfg": its name without
// directory and ending, with the characters a topic may not hold made "_".
std::string defaultMqttTopic(const std::string& configFileName);

class NetworkOutput : public PeriodConsumer {
 public:
  // Starts the web server; one that cannot listen is logged and left off.
  NetworkOutput(const NetworkSettings& settings, const EventLog& log);
  ~NetworkOutput() override;
  NetworkOutput(const NetworkOutput&) = delete;
  NetworkOutput& operator=(const NetworkOutput&) = delete;

  // Whether anything is asked for at all.
  bool on() const { return settings_.http || settings_.mqtt; }

  // The keyboard for the program: the same keys, and the screen shared with
  // the web server while they are polled. Without the web server: keys itself.
  Keyboard& keyboard(Keyboard& keys, const Console& console);

  // At the start of each run, after the dialog: the run's channels, and the
  // configuration's file name for the default MQTT topic. MQTT connects (or
  // reconnects, when the topic or the channels changed) here.
  void runStarted(const RunStart& run) override;

  // At the end of each period, after its line.
  void periodClosed(const PeriodResult& period) override;

  // What is wrong on the network now, for the screen and the end: the web
  // server that could not start, the broker that cannot be reached; one line
  // each, empty when all is well. Safe while the MQTT thread runs.
  std::vector<std::string> problems() const;

  // Tests and benchmarks.
  LiveData& data() { return data_; }
  int httpPort() const { return http_ ? http_->port() : 0; }

 private:
  NetworkSettings settings_;
  const EventLog& log_;
  LiveData data_;
  HistoryApi history_;
  std::unique_ptr<HttpServer> http_;
  std::unique_ptr<ScreenShare> screen_;
  std::unique_ptr<MqttPublisher> mqtt_;
  std::string mqttTopic_;
  std::shared_ptr<const ReportChannels> channels_;
  PeriodJson json_;
  std::string webProblem_;   // why the web server did not start
  std::string mqttProblem_;  // why the MQTT client did not start
};

}  // namespace wx
