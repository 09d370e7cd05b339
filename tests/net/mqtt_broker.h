// A real mosquitto broker for a test, on a free port of 127.0.0.1 with its
// configuration in the test's own directory, and a subscriber that records
// what arrives. Every broker started is killed when the object goes, even
// when the test fails half way.
#pragma once

#include <gtest/gtest.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace wx::test {

using namespace std::chrono_literals;

// Polls cond with short sleeps until it holds or the time is up.
inline bool eventually(const std::function<bool()>& cond, std::chrono::milliseconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!cond()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A port nobody listens on at the moment: bound, read and given back.
inline int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    throw std::runtime_error("no free port");
  }
  ::close(fd);
  return ntohs(a.sin_port);
}

inline bool accepting(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

class Broker {
 public:
  Broker(std::filesystem::path dir, int port) : dir_(std::move(dir)), port_(port) {}
  ~Broker() { kill(); }
  Broker(const Broker&) = delete;
  Broker& operator=(const Broker&) = delete;

  int port() const { return port_; }

  // Starts it and waits until it takes connections.
  void start() {
    const std::string conf = (dir_ / "mosquitto.conf").string();
    std::ofstream(conf) << "listener " << port_
                        << " 127.0.0.1\nallow_anonymous true\npersistence false\nlog_type all\n";
    const std::string program = std::filesystem::exists("/usr/sbin/mosquitto") ? "/usr/sbin/mosquitto" : "mosquitto";
    const std::string out = (dir_ / "mosquitto.out").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      std::freopen(out.c_str(), "a", stdout);
      std::freopen(out.c_str(), "a", stderr);
      ::execlp(program.c_str(), program.c_str(), "-c", conf.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ < 0 || !eventually([this] { return accepting(port_); }, 5s)) {
      throw std::runtime_error("mosquitto did not start on port " + std::to_string(port_));
    }
  }

  // SIGKILL: no goodbye to anyone, as when the broker's machine dies.
  void kill() { signal(SIGKILL); }
  // Frozen: connections stay open, nothing answers.
  void freeze() { ::kill(pid_, SIGSTOP); }

 private:
  void signal(int sig) {
    if (pid_ <= 0) return;
    ::kill(pid_, sig);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::filesystem::path dir_;
  int port_;
  pid_t pid_ = -1;
};

struct Received {
  std::string topic;
  std::string payload;
  bool retained;
};

// A libmosquitto client subscribed to the given filters, recording each message.
class Subscriber {
 public:
  Subscriber(int port, const std::vector<std::string>& filters) {
    mosquitto_lib_init();
    client_ = mosquitto_new(nullptr, true, this);
    mosquitto_message_callback_set(client_, [](mosquitto*, void* self, const mosquitto_message* m) {
      auto* s = static_cast<Subscriber*>(self);
      std::lock_guard lock(s->mutex_);
      s->received_.push_back({m->topic, std::string(static_cast<const char*>(m->payload), m->payloadlen), m->retain});
    });
    mosquitto_subscribe_callback_set(client_, [](mosquitto*, void* self, int, int, const int*) {
      auto* s = static_cast<Subscriber*>(self);
      std::lock_guard lock(s->mutex_);
      ++s->acknowledged_;
    });
    if (mosquitto_connect(client_, "127.0.0.1", port, 60) != MOSQ_ERR_SUCCESS) {
      throw std::runtime_error("subscriber cannot connect");
    }
    mosquitto_loop_start(client_);
    for (const std::string& f : filters) mosquitto_subscribe(client_, nullptr, f.c_str(), 1);
    const std::size_t n = filters.size();
    if (!eventually([&] {
          std::lock_guard lock(mutex_);
          return acknowledged_ == n;
        })) {
      throw std::runtime_error("subscription not acknowledged");
    }
  }
  ~Subscriber() {
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, true);
    mosquitto_destroy(client_);
  }
  Subscriber(const Subscriber&) = delete;
  Subscriber& operator=(const Subscriber&) = delete;

  std::vector<Received> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  // The payloads that came on topic, in order.
  std::vector<std::string> payloads(const std::string& topic) const {
    std::vector<std::string> out;
    for (const Received& r : received()) {
      if (r.topic == topic) out.push_back(r.payload);
    }
    return out;
  }

 private:
  mosquitto* client_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<Received> received_;
  std::size_t acknowledged_ = 0;
};

}  // namespace wx::test
