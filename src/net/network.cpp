#include "net/network.h"

#include "base/errors.h"
#include "os/signals.h"

namespace wx {

std::string defaultMqttTopic(const std::string& configFileName) {
  std::string name = configFileName.substr(configFileName.find_last_of("/\\") + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  for (char& c : name) {
    if (c == '+' || c == '#' || c == '\0' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  return "wx42/" + (name.empty() ? std::string("station") : name);
}

NetworkOutput::NetworkOutput(const NetworkSettings& settings, const EventLog& log)
    : settings_(settings), log_(log), channels_(std::make_shared<const ReportChannels>()) {
  if (!settings_.http) return;
  try {
    const SignalsHeldForNewThreads mainThreadOnly;
    http_ = std::make_unique<HttpServer>(*settings_.http, data_, log_);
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
  if (mqtt_) {
    if (std::string p = mqtt_->problem(); !p.empty()) out.push_back(std::move(p));
  }
  return out;
}

Keyboard& NetworkOutput::keyboard(Keyboard& keys, const Console& console) {
  if (!http_) return keys;
  screen_ = std::make_unique<ScreenShare>(keys, console, data_);
  return *screen_;
}

void NetworkOutput::runStarted(const RunStart& run) {
  const ReportChannels channels = reportChannels(run.channels, run.settings);
  const bool channelsChanged =
      channels.columns != channels_->columns || channels.channels.size() != channels_->channels.size();
  channels_ = std::make_shared<const ReportChannels>(channels);
  json_.startRun();
  data_.startRun(channels);
  if (!settings_.mqtt) return;
  MqttSettings mqtt = *settings_.mqtt;
  if (mqtt.topic.empty()) mqtt.topic = defaultMqttTopic(run.settings.configFileName);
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
  if (mqtt_) mqtt_->publishPeriod(json);
  // The run's periods are kept only for the web server's answers.
  if (http_) data_.addPeriod({period.time.epochSeconds, exportRow(period)}, std::move(json));
}

}  // namespace wx
