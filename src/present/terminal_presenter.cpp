#include "present/terminal_presenter.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/errors.h"
#include "os/deadline.h"
#include "os/signals.h"

namespace wx {
namespace {

// Alternate screen, no automatic wrap (a narrow terminal must not scroll), cursor
// hidden; and back.
constexpr const char* kEnter = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
constexpr const char* kLeave = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

}  // namespace

TerminalPresenter::TerminalPresenter(const Console& console, int inFd, int outFd)
    : console_(console), in_(inFd), out_(outFd), saved_(std::make_unique<::termios>()) {
  if (!isatty(in_)) throw PlatformError("terminal: standard input is not a terminal");
  if (tcgetattr(in_, saved_.get()) != 0) throw PlatformError(std::string("terminal: ") + std::strerror(errno));
  ::termios raw = *saved_;
  // Keys one by one and unechoed; ISIG stays so Ctrl-C raises SIGINT. CR is kept
  // as CR and Ctrl-S/Ctrl-Q as keys.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(in_, TCSADRAIN, &raw) != 0) throw PlatformError(std::string("terminal: ") + std::strerror(errno));
  active_ = true;
  size_ = querySize();
  try {
    send(kEnter);
    refresh(true);
  } catch (...) {
    shutdown();
    throw;
  }
}

TerminalPresenter::~TerminalPresenter() { shutdown(); }

void TerminalPresenter::shutdown() {
  if (!active_) return;
  active_ = false;
  // Best effort: the terminal may be gone already.
  const std::string leave = kLeave;
  std::size_t done = 0;
  while (done < leave.size()) {
    const ssize_t n = write(out_, leave.data() + done, leave.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  tcsetattr(in_, TCSADRAIN, saved_.get());
}

void TerminalPresenter::send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(out_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{out_, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) throw PlatformError(std::string("terminal: ") + std::strerror(n < 0 ? errno : EIO));
    done += static_cast<std::size_t>(n);
  }
}

TerminalSize TerminalPresenter::querySize() const {
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) != 0 && ioctl(in_, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_row, ws.ws_col};
}

void TerminalPresenter::refresh(bool force) {
  if (!active_) return;
  if (takeResize()) {
    // A terminal redraws its own way on a resize: nothing it shows is known.
    size_ = querySize();
    screen_.invalidate();
    force = true;
  }
  const std::uint64_t revision = console_.revision();
  if (!force && shown_ && revision == shownRevision_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && shown_ && now - lastFrame_ < kFrameInterval) return;  // waitReadable comes back for it
  const std::string bytes = screen_.update(terminalFrame(console_, size_));
  shownRevision_ = revision;
  shown_ = true;
  lastFrame_ = now;
  if (!bytes.empty()) send(bytes);
}

// The same poll watches the terminal: keys typed meanwhile are taken into the
// queue at once, and a wait that found none spares the key polls after it a
// system call of their own.
bool TerminalPresenter::waitReadable(int fd, int timeoutMs) {
  const Deadline deadline(timeoutMs);
  for (;;) {
    refresh(false);
    int wait = deadline.msLeft();
    if (active_ && console_.revision() != shownRevision_) {
      // A change held back by the frame rate is shown once its frame is due.
      const int due = std::max(1, Deadline(lastFrame_ + kFrameInterval).msLeft());
      wait = wait < 0 ? due : std::min(wait, due);
    }
    const bool watchKeys = !ended_ && fd != in_;
    const ReadableFds ready = waitFdsReadable(fd, watchKeys ? in_ : -1, wait);
    if (watchKeys && ready.second) {
      readInput(true);
    } else if (watchKeys) {
      pace_.nothingPending();
    }
    if (ready.first) return true;
    if (deadline.passed()) return false;
  }
}

void TerminalPresenter::readInput(bool fresh) {
  if (fresh) pace_.ask();
  if (!pace_.due()) return;
  char buf[256];
  for (;;) {
    if (ended_) return;
    if (!waitFdReadable(in_, 0)) {
      pace_.nothingPending();
      break;
    }
    const ssize_t n = read(in_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      throwIfStopRequested();
      continue;
    }
    if (n <= 0) {
      // The terminal has gone (hang-up): no more keys will come.
      ended_ = true;
      break;
    }
    for (std::uint8_t k : decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)))) keys_.push_back(k);
  }
  if (!decoder_.pending()) return;
  // An ESC alone, or the start of a special key's sequence? The rest of a
  // sequence follows within a few milliseconds.
  const Deadline deadline(kEscapeWaitMs);
  while (decoder_.pending() && !ended_) {
    const int left = deadline.msLeft();
    if (left == 0 || !waitFdReadable(in_, left)) break;
    const ssize_t n = read(in_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      ended_ = true;
      break;
    }
    for (std::uint8_t k : decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)))) keys_.push_back(k);
  }
  if (decoder_.pending()) {
    for (std::uint8_t k : decoder_.timeout()) keys_.push_back(k);
  }
}

std::optional<std::uint8_t> TerminalPresenter::pollKey() {
  throwIfStopRequested();
  refresh(false);
  readInput(false);
  if (keys_.empty()) return std::nullopt;
  const std::uint8_t k = keys_.front();
  keys_.pop_front();
  return k;
}

std::optional<std::uint8_t> TerminalPresenter::pollWaitingKey() {
  if (pace_.quiet() && keys_.empty()) {
    throwIfStopRequested();
    return std::nullopt;
  }
  return pollKey();
}

std::uint8_t TerminalPresenter::waitKey() {
  for (;;) {
    throwIfStopRequested();
    readInput(true);
    if (!keys_.empty()) {
      const std::uint8_t k = keys_.front();
      keys_.pop_front();
      return k;
    }
    if (ended_) throw EndOfInput{};
    waitReadable(in_, -1);
  }
}

}  // namespace wx
