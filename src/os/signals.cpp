// Signal flags and the self-pipe that wakes a poll() the moment a signal arrives.
// The flags are process-wide because signals are; nothing else here is global.
#include "os/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <string>

#include "base/errors.h"

namespace wx {
namespace {

volatile std::sig_atomic_t gStop = 0;  // the stop signal that arrived, 0 for none
volatile std::sig_atomic_t gResize = 0;
int gPipe[2] = {-1, -1};

enum class Reaction { stop, resize, ignore };

struct HandledSignal {
  int sig;
  Reaction reaction;
};

constexpr HandledSignal kSignals[] = {
    {SIGINT, Reaction::stop},
    {SIGTERM, Reaction::stop},
    {SIGHUP, Reaction::stop},
    // Their default is to end the process on the spot (SIGQUIT with a core
    // dump); a stray kill or a timer a library forgot would lose every line
    // since the last copy.
    {SIGQUIT, Reaction::stop},
    {SIGUSR1, Reaction::stop},
    {SIGUSR2, Reaction::stop},
    {SIGALRM, Reaction::stop},
    {SIGWINCH, Reaction::resize},
    // A write to a pipe whose reader has gone (the output piped into a logger
    // that ended) would end the program silently; ignored, the write fails
    // with EPIPE and is reported like any other failure.
    {SIGPIPE, Reaction::ignore},
};
struct sigaction gPrevious[std::size(kSignals)];

extern "C" void onSignal(int sig) {
  const int savedErrno = errno;
  if (sig == SIGWINCH) {
    gResize = 1;
  } else {
    gStop = sig;
  }
  if (gPipe[1] >= 0) {
    const char b = 0;
    // A full pipe already holds a wake-up; the result does not matter.
    [[maybe_unused]] ssize_t n = write(gPipe[1], &b, 1);
  }
  errno = savedErrno;
}

void makePipe() {
  if (gPipe[0] >= 0) return;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw PlatformError(std::string("signal pipe: ") + std::strerror(errno));
  }
  gPipe[0] = fds[0];
  gPipe[1] = fds[1];
}

void drainPipe() {
  char buf[64];
  while (read(gPipe[0], buf, sizeof buf) > 0) {
  }
}

}  // namespace

SignalHandlers::SignalHandlers() {
  makePipe();
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  std::size_t i = 0;
  for (const HandledSignal& s : kSignals) {
    sa.sa_handler = s.reaction == Reaction::ignore ? SIG_IGN : onSignal;
    // A stop signal interrupts a blocking call elsewhere (EINTR) instead of
    // letting it sleep on; a size change must not disturb anyone.
    sa.sa_flags = s.reaction == Reaction::stop ? 0 : SA_RESTART;
    sigaction(s.sig, &sa, &gPrevious[i++]);
  }
}

SignalHandlers::~SignalHandlers() {
  std::size_t i = 0;
  for (const HandledSignal& s : kSignals) sigaction(s.sig, &gPrevious[i++], nullptr);
}

static_assert(sizeof(sigset_t) <= 128, "SignalsHeldForNewThreads keeps a sigset_t");

SignalsHeldForNewThreads::SignalsHeldForNewThreads() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, reinterpret_cast<sigset_t*>(saved_));
}

SignalsHeldForNewThreads::~SignalsHeldForNewThreads() {
  pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_), nullptr);
}

int stopSignal() { return gStop; }

void throwIfStopRequested() {
  if (gStop) throw Interrupted{};
}

void clearStopRequest() {
  gStop = 0;
  if (gPipe[0] >= 0) drainPipe();
}

bool takeResize() {
  if (!gResize) return false;
  gResize = 0;
  return true;
}

bool waitFdReadable(int fd, int timeoutMs) { return waitFdsReadable(fd, -1, timeoutMs).first; }

ReadableFds waitFdsReadable(int fd, int secondFd, int timeoutMs) {
  throwIfStopRequested();
  pollfd fds[3];
  nfds_t n = 0;
  const int firstAt = fd >= 0 ? static_cast<int>(n++) : -1;
  if (firstAt >= 0) fds[firstAt] = {fd, POLLIN, 0};
  const int secondAt = secondFd >= 0 ? static_cast<int>(n++) : -1;
  if (secondAt >= 0) fds[secondAt] = {secondFd, POLLIN, 0};
  const bool watchPipe = gPipe[0] >= 0;
  if (watchPipe) fds[n++] = {gPipe[0], POLLIN, 0};
  const int r = poll(fds, n, timeoutMs < 0 ? -1 : timeoutMs);
  if (r < 0) {
    if (errno == EINTR) {
      throwIfStopRequested();
      return {};
    }
    throw PlatformError(std::string("poll: ") + std::strerror(errno));
  }
  if (watchPipe && (fds[n - 1].revents & POLLIN)) drainPipe();
  throwIfStopRequested();
  return {firstAt >= 0 && fds[firstAt].revents != 0, secondAt >= 0 && fds[secondAt].revents != 0};
}

}  // namespace wx
