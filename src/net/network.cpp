/*
 * Passes each run and each closed period on to the web server and the MQTT client. The constructor
 * starts the web server once; runStarted sets the channel names that periodClosed puts into the
 * JSON, and creates or keeps the MQTT client. An exception while either one starts becomes a
 * logged text that problems() returns.
 */
#include "net/network.h"

#include "archive/archive_writer.h"
#include "archive/stored_period.h"
#include "base/errors.h"
#include "config/station.h"
#include "os/signals.h"

namespace wx {

// "+" and "#" are MQTT wildcards, which a published topic may not hold. The cast keeps UTF-8
// bytes, negative where char is signed, from counting as control characters. "a+b.cfg" gives
// "wx42/a_b".
std::string defaultMqttTopic(const std::string& configFileName) {
  std::string name = configurationName(configFileName);
  for (char& c : name) {
    if (c == '+' || c == '#' || c == '\0' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  return "wx42/" + (name.empty() ? std::string("station") : name);
}

NetworkOutput::NetworkOutput(const NetworkSettings& settings, const EventLog& log)
    : settings_(settings), log_(log), history_(settings.archivePath), channels_(std::make_shared<const ReportChannels>()) {
  if (!settings_.http) return;
  try {
    const SignalsHeldForNewThreads mainThreadOnly;
    http_ = std::make_unique<HttpServer>(*settings_.http, data_, history_, log_);
  } catch (const std::exception& e) {
    webProblem_ = std::string("web server not started: ") + e.what();
    log_.write(webProblem_);
  }
}

NetworkOutput::~NetworkOutput() = default;

std::vector<std::string> NetworkOutput::problems() const {
  std::vector<std::string> out;
  if (!webProblem_.empty()) out.push_back(webProblem_);
  if (!mqttProblem_.empty()) out.push_back(mqttProblem_);
  // The client's own problem changes on its thread, so it is asked for through problem(), which
  // takes the client's mutex.
  if (mqtt_) {
    if (std::string p = mqtt_->problem(); !p.empty()) out.push_back(std::move(p));
  }
  return out;
}

// The wrapper belongs to this object: the reference holds until the next call or the end of this
// object, and keys and console must live as long.
Keyboard& NetworkOutput::keyboard(Keyboard& keys, const Console& console) {
  if (!http_) return keys;
  screen_ = std::make_unique<ScreenShare>(keys, console, data_);
  return *screen_;
}

void NetworkOutput::runStarted(const RunStart& run) {
  const ReportChannels channels = reportChannels(run.channels, run.settings);
  // The client sends discovery messages from the channels it was built with, so a changed name,
  // unit or number of channels needs a new client.
  const bool channelsChanged =
      channels.columns != channels_->columns || channels.channels.size() != channels_->channels.size();
  channels_ = std::make_shared<const ReportChannels>(channels);
  json_.startRun();
  data_.startRun();
  // The web's history is the archive's: the run's periods go there under its
  // station, and are read back in its columns.
  const RunInfo archived = liveRunInfo(run, archiveStation(settings_.station, run.settings.configFileName));
  history_.startRun({archived.station, run.started, archived.channels, archived.windUnit, channels.columns});
  if (!settings_.mqtt) return;
  MqttSettings mqtt = *settings_.mqtt;
  if (mqtt.topic.empty()) mqtt.topic = defaultMqttTopic(run.settings.configFileName);
  // An unchanged client keeps its connection and its queued periods across runs. After a failed
  // start mqtt_ is null, so the next run tries again.
  if (mqtt_ && mqtt.topic == mqttTopic_ && !channelsChanged) return;
  mqtt_.reset();  // says offline on the old topic
  mqttTopic_ = mqtt.topic;
  mqttProblem_.clear();
  try {
    const SignalsHeldForNewThreads mainThreadOnly;
    mqtt_ = std::make_unique<MqttPublisher>(mqtt, channels, log_);
  } catch (const std::exception& e) {
    mqttProblem_ = std::string("mqtt not started: ") + e.what();
    log_.write(mqttProblem_);
  }
}

void NetworkOutput::periodClosed(const PeriodResult& period) {
  std::string json = json_(period, *channels_);
  // The client copies the text, so it comes before the move that gives the string away.
  if (mqtt_) mqtt_->publishPeriod(json);
  if (http_) data_.setPeriod(std::move(json));
}

}  // namespace wx
