#include "present/headless_presenter.h"

#include <unistd.h>

#include <cerrno>

#include "base/errors.h"
#include "os/deadline.h"
#include "os/signals.h"

namespace wx {

HeadlessPresenter::HeadlessPresenter(int inFd) : in_(inFd), fromTerminal_(isatty(inFd) == 1) {}

// Waits in slices until the deadline, since a signal may end a poll early.
// The same poll watches the input: what it finds there tells the next key
// polls whether to ask the kernel, so the acquisition's poll before every
// byte costs no system call of its own. A key that comes is left for them.
bool HeadlessPresenter::waitReadable(int fd, int timeoutMs) {
  const Deadline deadline(timeoutMs);
  bool watchKeys = !ended_ && fd != in_;
  for (;;) {
    const ReadableFds ready = waitFdsReadable(fd, watchKeys ? in_ : -1, deadline.msLeft());
    if (watchKeys && ready.second) {
      pace_.ask();
      watchKeys = false;  // readable until the key is taken
    } else if (watchKeys) {
      pace_.nothingPending();
    }
    if (ready.first) return true;
    if (deadline.passed()) return false;
  }
}

std::optional<std::uint8_t> HeadlessPresenter::readKey(bool fresh) {
  if (fresh) pace_.ask();
  while (!ended_) {
    if (!pace_.due()) return std::nullopt;
    if (!waitFdReadable(in_, 0)) {
      pace_.nothingPending();
      return std::nullopt;
    }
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
  return readKey(false);
}

std::optional<std::uint8_t> HeadlessPresenter::pollWaitingKey() {
  if (pace_.quiet()) {
    throwIfStopRequested();
    return std::nullopt;
  }
  return pollKey();
}

std::uint8_t HeadlessPresenter::waitKey() {
  for (;;) {
    throwIfStopRequested();
    if (auto key = readKey(true)) return *key;
    if (ended_) throw EndOfInput{};
    waitReadable(in_, -1);
  }
}

}  // namespace wx
