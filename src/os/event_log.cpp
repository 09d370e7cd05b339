// Writing the event log: lines are stamped where the event happens and written
// on the log's own thread, which alone touches the descriptor.
#include "os/event_log.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/errors.h"
#include "os/writer_thread.h"
#include "text/number_format.h"

namespace wx {
namespace {

// Opens without waiting: a FIFO without a reader gives ENXIO at once instead
// of holding the caller until one comes. The writes after are ordinary ones,
// done on the log's thread, where a wait holds up no one.
int openLogFile(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  return fd;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

struct EventLog::Sink {
  std::string path;  // empty: standard error, never opened anew
  int fd = -1;       // touched by the log's thread only, once it runs
  // Lines that found the queue full, since the last that did not; the next
  // line queued carries their count.
  std::atomic<std::uint64_t> dropped{0};
  // Lines the log did not take (touched by the log's thread only).
  std::uint64_t lost = 0;

  ~Sink() {
    if (!path.empty() && fd >= 0) ::close(fd);
  }

  // A log that has been moved or removed (rotated) is opened anew at its path;
  // a FIFO whose reader has gone, as soon as a reader is there again.
  void followPath() {
    if (fd >= 0) {
      struct stat open{}, named{};
      if (::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
          open.st_ino == named.st_ino) {
        return;
      }
      ::close(fd);
    }
    fd = openLogFile(path);
  }

  void put(const std::string& stamp, const std::string& line, std::uint64_t droppedBefore) {
    if (!path.empty()) followPath();
    const std::uint64_t before = std::exchange(lost, 0) + droppedBefore;
    std::string text;
    if (before > 0) {
      text = stamp + " log: " + std::to_string(before) + (before == 1 ? " line" : " lines") +
             " lost before this one: the log did not take them\n";
    }
    text += line;
    if (fd >= 0 && writeAll(fd, text)) return;
    const int error = errno;
    lost += before + 1;
    if (fd >= 0 && error == EPIPE && !path.empty()) {
      ::close(fd);  // the reader has gone; the next line looks for a new one
      fd = -1;
    }
  }
};

EventLog::EventLog() = default;

EventLog::EventLog(std::shared_ptr<Sink> sink)
    : sink_(std::move(sink)), writer_(std::make_unique<WriterThread>(kQueuedLines)) {}

EventLog EventLog::toFile(const std::string& path) {
  auto sink = std::make_shared<Sink>();
  sink->path = path;
  sink->fd = openLogFile(path);
  if (sink->fd < 0) {
    const int error = errno;
    struct stat st{};
    const bool fifoWithoutReader = error == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    if (!fifoWithoutReader) throw PlatformError(path + ": " + std::strerror(error));
  }
  return EventLog(std::move(sink));
}

EventLog EventLog::toStandardError() {
  auto sink = std::make_shared<Sink>();
  sink->fd = STDERR_FILENO;
  return EventLog(std::move(sink));
}

// The thread goes first: it may still be writing what the sink holds.
EventLog::~EventLog() { writer_.reset(); }

EventLog::EventLog(EventLog&& other) noexcept = default;

EventLog& EventLog::operator=(EventLog&& other) noexcept {
  if (this != &other) {
    writer_ = std::move(other.writer_);
    sink_ = std::move(other.sink_);
  }
  return *this;
}

bool EventLog::on() const { return sink_ != nullptr; }

bool EventLog::toStandardErrorStream() const { return sink_ && sink_->path.empty(); }

void EventLog::write(std::string_view event) const {
  if (!sink_) return;
  const std::string stamp = timestamp(std::time(nullptr));
  std::string line = stamp;
  line += ' ';
  line += event;
  line += '\n';
  const std::uint64_t before = sink_->dropped.exchange(0);
  if (!writer_->post([sink = sink_, stamp, line = std::move(line), before] { sink->put(stamp, line, before); })) {
    sink_->dropped += before + 1;
  }
}

bool EventLog::settle(const Deadline& deadline) const { return !writer_ || writer_->settle(deadline); }

std::string EventLog::timestamp(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  // strftime gives the offset as +0100; the extended form of the date wants +01:00.
  std::string stamp = text;
  if (stamp.size() >= 5) stamp.insert(stamp.size() - 2, ":");
  return stamp;
}

std::string EventLog::number(float value) {
  std::string text = formatFree(value);
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool writeToStandardError(std::string_view text, int waitMs) {
  pollfd out{STDERR_FILENO, POLLOUT, 0};
  int r;
  do {
    r = ::poll(&out, 1, waitMs);
  } while (r < 0 && errno == EINTR);
  if (r <= 0 || (out.revents & POLLOUT) == 0) return false;
  return writeAll(STDERR_FILENO, text);
}

}  // namespace wx
