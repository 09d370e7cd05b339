// Stop signals (Ctrl-C, SIGTERM, a hung-up terminal, and the other signals whose
// default would kill the program unsaved) and window-size changes. A handler
// only sets a flag and wakes a self-pipe; the waits of the presenters look at
// both and throw Interrupted, so the program ends through the one normal way
// out, with the screen restored and the recording saved.
#pragma once

namespace wx {

// For its lifetime: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2 and
// SIGALRM stop the program, SIGWINCH is taken as a size change, SIGPIPE is
// ignored (a write to a closed pipe fails instead). Puts the previous
// dispositions back afterwards.
class SignalHandlers {
 public:
  SignalHandlers();
  ~SignalHandlers();
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;
};

// While one lives, the calling thread blocks every signal it can, and threads
// it starts meanwhile keep that mask: signals then reach only the program's
// own thread, whose waits watch for them. For starting the threads of a
// library (a web server, an MQTT client).
class SignalsHeldForNewThreads {
 public:
  SignalsHeldForNewThreads();
  ~SignalsHeldForNewThreads();
  SignalsHeldForNewThreads(const SignalsHeldForNewThreads&) = delete;
  SignalsHeldForNewThreads& operator=(const SignalsHeldForNewThreads&) = delete;

 private:
  alignas(8) unsigned char saved_[128];  // the thread's mask before (a sigset_t)
};

// The stop signal that arrived (SIGTERM, ...), 0 for none.
int stopSignal();
// Throws Interrupted when a stop signal has arrived.
void throwIfStopRequested();
// Forgets an earlier stop signal (for tests and for a second run in one process).
void clearStopRequest();
// Whether the terminal's size changed since the last call.
bool takeResize();

// Waits until fd is readable (fd < 0: only the timeout) or timeoutMs has passed
// (-1: no limit). A hang-up or error on fd counts as readable, so the caller's
// read sees it. Throws Interrupted as soon as a stop signal arrives. May return
// false early (a window-size change): callers loop to their own deadline.
bool waitFdReadable(int fd, int timeoutMs);

// As waitFdReadable, watching a second descriptor too (such as a display
// connection; < 0: none). Returns which of the two are readable.
struct ReadableFds {
  bool first = false;
  bool second = false;
};
ReadableFds waitFdsReadable(int fd, int secondFd, int timeoutMs);

}  // namespace wx
