// The MQTT output against a real mosquitto broker: what arrives, in which
// order, across a broker that is late, dies or freezes, and how fast the
// publisher lets go.
#include "net/mqtt_publisher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mqtt_broker.h"
#include "net/mqtt_discovery.h"
#include "recording/temp_dir.h"

namespace wx {
namespace {

using test::Broker;
using test::eventually;
using test::Subscriber;
using namespace std::chrono_literals;

// Drives a publisher against a broker process that a test can start, kill or freeze, and judges
// the result by two witnesses: what a separate subscriber recorded and what the publisher wrote to
// its log. The fixture prepares a directory, a log and a port, and the test chooses when the
// broker, the subscriber and the publisher come up. That order matters: the broker keeps one
// retained message per topic, so a subscriber that comes after the publisher sees the last period
// instead of all of them. Work in other threads and processes is awaited by polling the log or the
// record.
const std::string kPrefix = "wx42/test station";

// The number is the one part that differs, so comparing lists of payloads shows a lost, repeated
// or misplaced period.
std::string period(int n) {
  return "{\"time\":\"2026-06-01T12:00:00+02:00\",\"period\":" + std::to_string(n) +
         ",\"channels\":[{\"number\":1,\"name\":\"Luft\",\"unit\":\"°C\",\"type\":\"t\",\"mean\":12.3}]}";
}

// Both ends are included: periods(3, 7) holds five payloads, and a from above to gives an empty
// list.
std::vector<std::string> periods(int from, int to) {
  std::vector<std::string> out;
  for (int n = from; n <= to; ++n) out.push_back(period(n));
  return out;
}

class MqttPublisherTest : public test::TempDirTest {
 protected:
  // The base comes first because the lines after it use dir_. The broker only gets its port here;
  // until a test calls start(), connections to that port are refused.
  void SetUp() override {
    TempDirTest::SetUp();
    logPath_ = (dir_ / "events.log").string();
    log_ = EventLog::toFile(logPath_);
    broker_ = std::make_unique<Broker>(dir_, test::freePort());
  }
  // The publisher goes while the broker may still be there to hear it, and the directory goes last
  // because the broker and the log write into it.
  void TearDown() override {
    publisher_.reset();
    subscriber_.reset();
    broker_.reset();
    TempDirTest::TearDown();
  }

  // Takes the port of the present broker_, so a test that replaces the broker must do so before it
  // starts the publisher.
  MqttSettings settings(bool discovery = false) const {
    return MqttSettings{"127.0.0.1", broker_->port(), kPrefix, discovery};
  }
  void startPublisher(const ReportChannels& channels = {}, bool discovery = false) {
    publisher_ = std::make_unique<MqttPublisher>(settings(discovery), channels, log_);
  }
  // Needs a running broker, as the Subscriber throws when it cannot connect. It returns once the
  // subscription is acknowledged, so what is published afterwards is recorded; the new record
  // starts empty.
  void subscribe() {
    subscriber_ = std::make_unique<Subscriber>(broker_->port(), std::vector<std::string>{kPrefix + "/#"});
  }

  std::string logText() const { return contentOf(logPath_); }
  // Reads the file anew on each call, which lets eventually() poll it while the publisher is still
  // writing.
  std::size_t logCount(const std::string& text) const {
    const std::string all = logText();
    std::size_t n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
  // True for more than n as well, so the tests compare the whole list afterwards to catch a
  // surplus.
  bool periodsArrived(std::size_t n) const {
    return eventually([&] { return subscriber_->payloads(kPrefix + "/period").size() >= n; });
  }
  // Waits until the publisher has just failed an attempt: the next one comes
  // only after a pause, time enough to start the broker and subscribe first.
  void awaitFailedAttempt(std::size_t before) {
    // Compares with an earlier count because the log lasts for the whole test and may hold
    // failures of a previous case. A failed ASSERT here leaves only this helper, and the calling
    // test runs on.
    ASSERT_TRUE(eventually([&] { return logCount("mqtt: cannot connect to") > before; })) << logText();
  }

  std::string logPath_;
  EventLog log_;
  std::unique_ptr<Broker> broker_;
  std::unique_ptr<Subscriber> subscriber_;
  std::unique_ptr<MqttPublisher> publisher_;
};

TEST_F(MqttPublisherTest, PeriodsArriveInOrderRetainedBetweenOnlineAndOffline) {
  broker_->start();
  subscribe();
  startPublisher();
  const std::vector<std::string> sent = periods(1, 3);
  for (const std::string& p : sent) publisher_->publishPeriod(p);

  ASSERT_TRUE(periodsArrived(3));
  EXPECT_EQ(subscriber_->payloads(kPrefix + "/period"), sent);
  // The subscriber was there before the publisher, so it saw each status live; a second entry may
  // appear only once the publisher ends.
  EXPECT_EQ(subscriber_->payloads(kPrefix + "/status"), std::vector<std::string>{"online"});
  // The line break in the searched text pins the end of the line, so a longer port number or an
  // added remark would not count.
  EXPECT_EQ(logCount("mqtt: connected to 127.0.0.1:" + std::to_string(broker_->port()) + "\n"), 1u) << logText();

  publisher_.reset();
  ASSERT_TRUE(eventually([&] { return subscriber_->payloads(kPrefix + "/status").size() == 2; }, 3s))
      << testing::PrintToString(subscriber_->payloads(kPrefix + "/status"))
      << contentOf((dir_ / "mosquitto.out").string());
  EXPECT_EQ(subscriber_->payloads(kPrefix + "/status").back(), "offline");

  // A newcomer gets what was kept: the last period and the last status.
  Subscriber late(broker_->port(), {kPrefix + "/#"});
  ASSERT_TRUE(eventually([&] { return late.received().size() == 2; }));
  // Of the five messages sent, three periods and two statuses, the broker has kept the last of
  // each topic: period 3 and "offline". The retain flag marks them as stored messages rather than
  // live ones.
  for (const test::Received& r : late.received()) {
    EXPECT_TRUE(r.retained) << r.topic;
    EXPECT_EQ(r.payload, r.topic == kPrefix + "/period" ? sent.back() : "offline") << r.topic;
  }
}

// Periods published before a late broker is there arrive once it is, the
// oldest dropped beyond what the publisher keeps.
TEST_F(MqttPublisherTest, BrokerDownAtStartGetsThePeriodsKept) {
  // Without a dropLine the case expects that no drop is logged at all.
  struct Case {
    int published;
    int firstKept;
    std::optional<std::string> dropLine;
  };
  // With 23 periods more than the publisher keeps, numbers 1 to 23 are dropped and 24 is the first
  // to arrive, whatever the value of kKeptPeriods.
  const Case cases[] = {
      {3, 1, std::nullopt},
      {int(MqttPublisher::kKeptPeriods) + 23, 24, "mqtt: broker away, 23 oldest periods dropped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.published);
    broker_ = std::make_unique<Broker>(dir_, test::freePort());
    const std::size_t failuresBefore = logCount("mqtt: cannot connect to");
    startPublisher();
    for (int n = 1; n <= c.published; ++n) publisher_->publishPeriod(period(n));
    // The publisher must not connect between start() and subscribe(), or the subscriber would get
    // just the retained last period.
    awaitFailedAttempt(failuresBefore);
    broker_->start();
    subscribe();

    const std::vector<std::string> expected = periods(c.firstKept, c.published);
    ASSERT_TRUE(periodsArrived(expected.size())) << logText();
    std::this_thread::sleep_for(200ms);  // nothing more may follow
    EXPECT_EQ(subscriber_->payloads(kPrefix + "/period"), expected);
    if (c.dropLine) {
      EXPECT_EQ(logCount(*c.dropLine + "\n"), 1u) << logText();
    }
    // The log runs on through both cases, so the totals of 0 and then 1 depend on the case without
    // a drop coming first.
    EXPECT_EQ(logCount("oldest periods dropped"), c.dropLine ? 1u : 0u) << logText();

    publisher_.reset();
    subscriber_.reset();
    broker_.reset();
  }
}

TEST_F(MqttPublisherTest, PeriodsOfABrokerGapArriveAfterwardsOnceInOrder) {
  broker_->start();
  subscribe();
  startPublisher();
  for (int n = 1; n <= 2; ++n) publisher_->publishPeriod(period(n));
  ASSERT_TRUE(periodsArrived(2));
  std::this_thread::sleep_for(200ms);  // the acknowledgements are back
  EXPECT_EQ(subscriber_->payloads(kPrefix + "/period"), periods(1, 2));

  EXPECT_EQ(publisher_->problem(), "");
  broker_->kill();
  // A fresh subscriber starts with an empty record, so a period 1 or 2 sent again after the gap
  // would show up in it.
  subscriber_.reset();
  // Waiting for the loss to be noticed makes sure that periods 3 to 7 are published without a
  // connection.
  ASSERT_TRUE(eventually([&] {
    return logCount("mqtt: connection to 127.0.0.1:" + std::to_string(broker_->port()) + " lost: ") == 1;
  })) << logText();
  for (int n = 3; n <= 7; ++n) publisher_->publishPeriod(period(n));
  awaitFailedAttempt(logCount("mqtt: cannot connect to"));
  // What stands in the way is there for the screen as long as it lasts.
  EXPECT_EQ(publisher_->problem(),
            "mqtt: cannot connect to 127.0.0.1:" + std::to_string(broker_->port()) + ": Connection refused");
  broker_->start();
  subscribe();

  // Five are periods 3 to 7. The restarted broker has persistence off and so has no retained
  // period 2 to add.
  ASSERT_TRUE(periodsArrived(5)) << logText();
  EXPECT_EQ(publisher_->problem(), "");
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(subscriber_->payloads(kPrefix + "/period"), periods(3, 7));
  EXPECT_EQ(logCount("mqtt: connected to"), 2u) << logText();

  publisher_->publishPeriod(period(8));
  ASSERT_TRUE(periodsArrived(6));
  EXPECT_EQ(subscriber_->payloads(kPrefix + "/period").back(), period(8));
}

TEST_F(MqttPublisherTest, FailedAttemptsAreLoggedOncePerMinute) {
  startPublisher();
  ASSERT_TRUE(eventually([&] { return logCount("mqtt: cannot connect to") == 1; }));
  // The next attempt, a second later, fails the same way without a line of its own.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(logCount("mqtt: cannot connect to 127.0.0.1:" + std::to_string(broker_->port()) + ": Connection refused\n"),
            1u)
      << logText();
}

// The discovery messages (what they say is tested beside discoveryMessages)
// arrive retained after "online" and before the first period.
TEST_F(MqttPublisherTest, DiscoveryMessagesComeAfterOnlineAndBeforeThePeriods) {
  broker_->start();
  // One client holds both filters, so a single record shows the order across the discovery, status
  // and period topics.
  Subscriber home(broker_->port(), {"homeassistant/#", kPrefix + "/#"});
  ReportChannels channels;
  channels.channels = {{1, "Luft", "°C", 't'}, {2, "Druck", "hPa", 'd'}, {3, "Licht", "%", 'h'}};
  channels.windSpeedUnit = "m/s";
  startPublisher(channels, true);
  publisher_->publishPeriod(period(1));
  ASSERT_TRUE(eventually([&] { return home.payloads(kPrefix + "/period").size() == 1; }));

  // A client already subscribed gets messages without the retain flag, hence false; the loop below
  // compares topic and payload.
  std::vector<test::Received> expected = {{kPrefix + "/status", "online", false}};
  for (const DiscoveryMessage& d : discoveryMessages(kPrefix, channels, hostName())) {
    expected.push_back({d.topic, d.payload, false});
  }
  expected.push_back({kPrefix + "/period", period(1), false});
  const std::vector<test::Received> got = home.received();
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].topic, expected[i].topic) << i;
    EXPECT_EQ(got[i].payload, expected[i].payload) << i;
  }
}

// The end never waits long, whatever the broker does.
TEST_F(MqttPublisherTest, EndIsBoundedWhateverTheBroker) {
  // Frozen before the connect, the system still completes the TCP connection for the stopped
  // process, but no MQTT answer ever comes. That is a different wait from a refused port or a
  // session that falls silent.
  enum class Situation { NoBroker, BrokerFrozenAfterConnect, BrokerFrozenBeforeConnect };
  for (Situation s : {Situation::NoBroker, Situation::BrokerFrozenAfterConnect, Situation::BrokerFrozenBeforeConnect}) {
    SCOPED_TRACE(static_cast<int>(s));
    broker_ = std::make_unique<Broker>(dir_, test::freePort());
    if (s != Situation::NoBroker) broker_->start();
    // Freezing has to follow start(), which itself waits until the port takes connections.
    if (s == Situation::BrokerFrozenBeforeConnect) broker_->freeze();
    startPublisher();
    if (s == Situation::BrokerFrozenAfterConnect) {
      ASSERT_TRUE(
          eventually([&] { return logCount("mqtt: connected to 127.0.0.1:" + std::to_string(broker_->port())) == 1; }));
      broker_->freeze();
    }
    publisher_->publishPeriod(period(1));
    std::this_thread::sleep_for(100ms);
    // The clock covers the destructor alone, not the pause before it.
    const auto start = std::chrono::steady_clock::now();
    publisher_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1800ms);
    // SIGKILL also ends a stopped process, so the frozen broker is gone before the next round.
    broker_.reset();
  }
}

}  // namespace
}  // namespace wx
