#include "present/headless_presenter.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "base/errors.h"
#include "os/signals.h"

namespace wx {

HeadlessPresenter::HeadlessPresenter(int inFd) : in_(inFd), fromTerminal_(isatty(inFd) == 1) {}

// Waits in slices until the deadline, since a signal may end a poll early.
bool HeadlessPresenter::waitReadable(int fd, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    if (waitFdReadable(fd, wait)) return true;
    if (timeoutMs >= 0 && Clock::now() >= deadline) return false;
  }
}

std::optional<std::uint8_t> HeadlessPresenter::readKey() {
  while (!ended_) {
    pollfd p{in_, POLLIN, 0};
    const int r = poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) {
      throwIfStopRequested();
      continue;
    }
    if (r <= 0) return std::nullopt;
    unsigned char c = 0;
    const ssize_t n = read(in_, &c, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      throwIfStopRequested();
      continue;
    }
    if (n <= 0) {
      // A read error ends the input the same way as its end does.
      ended_ = true;
      return std::nullopt;
    }
    const bool skip = c == '\n' && afterCr_;
    afterCr_ = c == '\r';
    if (skip) continue;
    if (c == '\n' || c == '\r') return kKeyEnter;
    return c;
  }
  return std::nullopt;
}

std::optional<std::uint8_t> HeadlessPresenter::pollKey() {
  throwIfStopRequested();
  return readKey();
}

std::uint8_t HeadlessPresenter::waitKey() {
  for (;;) {
    throwIfStopRequested();
    if (auto key = readKey()) return *key;
    if (ended_) throw EndOfInput{};
    waitReadable(in_, -1);
  }
}

}  // namespace wx
