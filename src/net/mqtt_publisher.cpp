#include "net/mqtt_publisher.h"

#include <mosquitto.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "base/errors.h"
#include "net/mqtt_discovery.h"

namespace wx {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kKeepAliveSeconds = 60;
constexpr int kQos = 1;
// The pause before the next connection attempt grows from the first to the
// longest, so that a broker away for hours costs nothing.
constexpr std::chrono::seconds kFirstPause{1};
constexpr std::chrono::seconds kLongestPause{30};
constexpr std::chrono::minutes kFailureLogInterval{1};
// How long the end may wait for "offline" and the goodbye to leave.
constexpr std::chrono::milliseconds kGoodbyeTime{1000};
// The longest wait of the loop for the network while the end has begun.
constexpr std::chrono::milliseconds kLoopWait{50};

void initLibrary() {
  // Once per process and never undone: other clients may still be using it.
  static const int once = mosquitto_lib_init();
  (void)once;
}

std::string clientId() { return "wx42-" + hostName() + "-" + std::to_string(::getpid()); }

// libmosquitto's own texts say little for the usual ends of a connection.
std::string reason(int rc, int savedErrno) {
  switch (rc) {
    case MOSQ_ERR_ERRNO:
      return std::strerror(savedErrno);
    case MOSQ_ERR_CONN_LOST:
      return "closed by the broker";
    case MOSQ_ERR_KEEPALIVE:
      return "no answer within the keep-alive time";
    case MOSQ_ERR_EAI:
      return "host name not found";
    default:
      return mosquitto_strerror(rc);
  }
}

}  // namespace

// The client runs on a thread of ours that drives libmosquitto's loop and its
// connection attempts: connecting without blocking, it sees every failed
// attempt and its reason. The thread shares the client, so that a thread
// held up where nothing can stop it (a host name lookup) can be left behind.
struct Client {
  struct Period {
    std::string json;
    int mid = 0;  // 0: not yet handed to libmosquitto, which keeps (and resends) what it holds
  };

  MqttSettings settings;
  std::string where;  // "HOST:PORT"
  std::vector<DiscoveryMessage> discovery;
  const EventLog& log;
  mosquitto* client = nullptr;

  std::mutex mutex;  // everything below; held only briefly
  std::condition_variable wake;
  bool stopping = false;
  bool connected = false;
  std::deque<Period> periods;  // oldest first, until the broker acknowledges each
  std::size_t dropped = 0;     // since the broker was last there
  SteadyClock::time_point lastFailureLog{};
  bool failureLogged = false;
  std::string problem;  // the latest failure, until the broker is reached
  bool reachedBroker = false;  // in the current connection
  bool saidGoodbye = false;
  SteadyClock::time_point goodbyeDeadline{};
  int goodbyeMid = 0;  // the "offline" that the goodbye waits for
  bool finished = false;
  std::condition_variable done;

  Client(const MqttSettings& s, const ReportChannels& channels, const EventLog& l)
      : settings(s), where(s.host + ":" + std::to_string(s.port)), log(l) {
    if (settings.discovery) discovery = discoveryMessages(settings.topic, channels, hostName());
  }
  ~Client() {
    if (client) mosquitto_destroy(client);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  std::string topic(const char* leaf) const { return settings.topic + "/" + leaf; }

  void publish(const std::string& topic, const std::string& payload, int* mid) {
    if (mosquitto_publish(client, mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), kQos, true) !=
            MOSQ_ERR_SUCCESS &&
        mid) {
      *mid = 0;
    }
  }

  // Under the mutex.
  void hand(Period& period) { publish(topic("period"), period.json, &period.mid); }

  // Under the mutex. Nothing is logged once the end has begun: the log need
  // not outlive the publisher, and this may.
  void write(const std::string& event) const {
    if (!stopping) log.write(event);
  }

  void failed(const std::string& why) {
    std::lock_guard lock(mutex);
    problem = "mqtt: cannot connect to " + where + ": " + why;
    const SteadyClock::time_point now = SteadyClock::now();
    if (failureLogged && now - lastFailureLog < kFailureLogInterval) return;
    failureLogged = true;
    lastFailureLog = now;
    write(problem);
  }

  void onConnect(int rc) {
    if (rc != 0) {
      failed(mosquitto_connack_string(rc));
      return;
    }
    std::lock_guard lock(mutex);
    connected = true;
    reachedBroker = true;
    failureLogged = false;
    problem.clear();
    write("mqtt: connected to " + where);
    if (dropped) {
      write("mqtt: broker away, " + std::to_string(dropped) + " oldest periods dropped");
      dropped = 0;
    }
    publish(topic("status"), "online", nullptr);
    for (const DiscoveryMessage& d : discovery) publish(d.topic, d.payload, nullptr);
    for (Period& p : periods) {
      if (p.mid == 0) hand(p);
    }
  }

  void onDisconnect(int rc, int savedErrno) {
    bool was;
    {
      std::lock_guard lock(mutex);
      was = connected;
      connected = false;
      if (rc != 0 && was) {
        problem = "mqtt: connection to " + where + " lost: " + reason(rc, savedErrno);
        write(problem);
      }
    }
    if (rc != 0 && !was) failed(reason(rc, savedErrno));  // rc 0: our own goodbye
  }

  void onPublish(int mid) {
    std::lock_guard lock(mutex);
    if (saidGoodbye && mid == goodbyeMid) {
      mosquitto_disconnect(client);
      return;
    }
    const auto it = std::find_if(periods.begin(), periods.end(), [mid](const Period& p) { return p.mid == mid; });
    if (it != periods.end()) periods.erase(it);
  }

  // Waits for the pause or the end; true when it is time to end.
  bool pause(std::chrono::seconds length) {
    std::unique_lock lock(mutex);
    return wake.wait_for(lock, length, [this] { return stopping; });
  }

  // Drives one connection (or attempt) until it ends; true when it is time to end.
  bool serve() {
    for (;;) {
      int timeoutMs = 1000;
      {
        std::lock_guard lock(mutex);
        if (stopping) {
          if (!saidGoodbye || SteadyClock::now() >= goodbyeDeadline) return true;
          timeoutMs = static_cast<int>(kLoopWait.count());
        }
      }
      if (mosquitto_loop(client, timeoutMs, 1) != MOSQ_ERR_SUCCESS) break;
    }
    std::lock_guard lock(mutex);
    return stopping;
  }

  void run() {
    std::chrono::seconds nextPause = kFirstPause;
    bool first = true;
    for (;;) {
      const int rc = first ? mosquitto_connect_async(client, settings.host.c_str(), settings.port, kKeepAliveSeconds)
                           : mosquitto_reconnect_async(client);
      const int savedErrno = errno;
      first = false;
      if (rc != MOSQ_ERR_SUCCESS) {
        failed(reason(rc, savedErrno));
      } else {
        if (serve()) return;
        std::lock_guard lock(mutex);
        if (reachedBroker) nextPause = kFirstPause;  // a lost connection is tried again soon
        reachedBroker = false;
      }
      if (pause(nextPause)) return;
      nextPause = std::min(nextPause * 2, kLongestPause);
    }
  }
};

struct MqttPublisher::Impl {
  std::shared_ptr<Client> client;
  std::thread thread;
};

MqttPublisher::MqttPublisher(const MqttSettings& settings, const ReportChannels& channels, const EventLog& log)
    : impl_(std::make_unique<Impl>()) {
  initLibrary();
  auto shared = std::make_shared<Client>(settings, channels, log);
  Client& d = *shared;
  d.client = mosquitto_new(clientId().c_str(), true, &d);
  if (!d.client) throw PlatformError(std::string("mqtt: cannot set up a client: ") + std::strerror(errno));
  mosquitto_threaded_set(d.client, true);
  const std::string status = d.topic("status");
  if (mosquitto_will_set(d.client, status.c_str(), 7, "offline", kQos, true) != MOSQ_ERR_SUCCESS) {
    throw PlatformError("mqtt: \"" + settings.topic + "\" cannot begin a topic");
  }
  mosquitto_connect_callback_set(d.client,
                                 [](mosquitto*, void* self, int rc) { static_cast<Client*>(self)->onConnect(rc); });
  mosquitto_disconnect_callback_set(
      d.client, [](mosquitto*, void* self, int rc) { static_cast<Client*>(self)->onDisconnect(rc, errno); });
  mosquitto_publish_callback_set(d.client,
                                 [](mosquitto*, void* self, int mid) { static_cast<Client*>(self)->onPublish(mid); });
  impl_->client = shared;
  impl_->thread = std::thread([shared] {
    shared->run();
    std::lock_guard lock(shared->mutex);
    shared->finished = true;
    shared->done.notify_all();
  });
}

MqttPublisher::~MqttPublisher() {
  Client& d = *impl_->client;
  std::unique_lock lock(d.mutex);
  d.stopping = true;
  if (d.connected) {
    // A clean goodbye keeps the broker from sending the last will, so say it
    // ourselves. The goodbye waits for its acknowledgement: libmosquitto
    // takes one that comes after the goodbye as a protocol error and drops
    // the connection without it.
    d.saidGoodbye = true;
    d.goodbyeDeadline = SteadyClock::now() + kGoodbyeTime;
    d.publish(d.topic("status"), "offline", &d.goodbyeMid);
  }
  if (!d.saidGoodbye || d.goodbyeMid == 0) mosquitto_disconnect(d.client);  // also wakes the loop
  d.wake.notify_all();
  if (d.done.wait_for(lock, kGoodbyeTime + kLoopWait, [&d] { return d.finished; })) {
    lock.unlock();
    impl_->thread.join();
  } else {
    lock.unlock();
    impl_->thread.detach();  // it ends on its own and takes the client with it
  }
}

std::string MqttPublisher::problem() const {
  Client& d = *impl_->client;
  std::lock_guard lock(d.mutex);
  return d.problem;
}

void MqttPublisher::publishPeriod(const std::string& json) {
  Client& d = *impl_->client;
  std::lock_guard lock(d.mutex);
  d.periods.push_back({json, 0});
  if (d.periods.size() > kKeptPeriods) {
    d.periods.pop_front();
    ++d.dropped;
  }
  if (d.connected) d.hand(d.periods.back());
}

}  // namespace wx
