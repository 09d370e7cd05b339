// stationsim: a simulated weather station on a pseudo-terminal. It sends value
// sets of 14 bytes paced like the station's receiver (bytes at 2400 baud, two
// value sets a second), so the programs can be tried and tested without one.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "weather.h"

namespace {

using stationsim::ValueSet;

constexpr double kByteSeconds = 10.0 / 2400.0;  // start bit, 8 data bits, stop bit
constexpr double kSetSeconds = 0.5;
constexpr double kStallSeconds = 1.0;
constexpr double kShortestSleep = 0.002;  // a shorter sleep is not kept on a busy machine
constexpr int kRoomPollMilliseconds = 1000;  // looks at the device again after this
constexpr double kNoReaderSeconds = 0.1;
constexpr double kShortestPause = 0.15;
constexpr double kReaderSettleSeconds = 0.2;
constexpr double kTakenWaitSeconds = 30;  // readers look for 0.1 s without a byte
constexpr double kTakenQuietSeconds = 0.5;  // an empty queue that stays so

const char* const kUsage =
    "Usage: stationsim [OPTION]...\n"
    "Simulates a CONRAD weather station's receiver on a pseudo-terminal and prints\n"
    "the terminal's device path as the first line on standard output.\n"
    "\n"
    "  --link PATH         put a symbolic link to the device at PATH (removed at the end)\n"
    "  --rate F            pace F times as fast, 0.001 to 1000 (default 1: two value\n"
    "                      sets a second, bytes at 2400 baud); above 1 a byte waits\n"
    "                      for room in a full receive buffer instead of being lost;\n"
    "                      where the pause between value sets would fall below 0.15 s\n"
    "                      (above about 3), they go out in groups with that pause\n"
    "  --seed N            repeatable weather and faults; the day starts at 12:00\n"
    "                      (without it: a random seed and the local time of day)\n"
    "  --count N           end after N value sets (default: until SIGINT or SIGTERM)\n"
    "  --bytes-all V       send V (0-255) in every position instead of the weather\n"
    "  --replay FILE       send FILE's bytes, 14 to a value set, instead of the weather;\n"
    "                      ends at the end of the file\n"
    "  --wait-reader       send nothing until a reader has opened the device, then\n"
    "                      begin 0.2 s later: the reader's first byte is the first sent;\n"
    "                      at the end, keep the device until the reader has taken every byte\n"
    "Faults, all off by default:\n"
    "  --lose P            each byte is lost with probability P (the receiver slips)\n"
    "  --corrupt P         each byte is replaced by a random one with probability P\n"
    "  --noise P           a burst of 1-8 random bytes before a value set, probability P\n"
    "  --silence S@N       after every N value sets, S seconds without a byte\n"
    "  --no-pause          value sets follow each other without the pause between them\n"
    "  --hangup-after N    after N value sets the device goes away: a new one takes its\n"
    "                      place at the link, then the old one is closed; the next\n"
    "                      value set is lost in the change\n"
    "  --help, -h          this text\n"
    "  --version           the version\n";

volatile sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

struct Options {
  std::string link;
  double rate = 1;
  std::optional<std::uint32_t> seed;
  long count = 0;
  int bytesAll = -1;
  std::string replay;
  double lose = 0, corrupt = 0, noise = 0;
  double silenceSeconds = 0;
  long silenceEvery = 0;
  long hangupAfter = 0;
  bool waitReader = false;
  bool noPause = false;
};

[[noreturn]] void usageError(const std::string& message) {
  std::fprintf(stderr, "stationsim: %s; try --help\n", message.c_str());
  std::exit(2);
}

// A bound as one would write it: 0.001, 1000, 4294967295.
std::string shown(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

double number(const std::string& option, const char* text, double low, double high) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !(v >= low && v <= high))
    usageError(option + ": \"" + text + "\" is not a number from " + shown(low) + " to " + shown(high));
  return v;
}

long whole(const std::string& option, const char* text, long low, long high) {
  const double v = number(option, text, static_cast<double>(low), static_cast<double>(high));
  if (v != std::floor(v)) usageError(option + ": \"" + text + "\" is not a whole number");
  return static_cast<long>(v);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (a == "--version") {
      std::printf("stationsim %s\n", WX_VERSION);
      std::exit(0);
    }
    if (a == "--wait-reader") {
      o.waitReader = true;
      continue;
    }
    if (a == "--no-pause") {
      o.noPause = true;
      continue;
    }
    static const char* const kWithValue[] = {"--link", "--rate",    "--seed",  "--count",   "--bytes-all",   "--replay",
                                             "--lose", "--corrupt", "--noise", "--silence", "--hangup-after"};
    if (std::find(std::begin(kWithValue), std::end(kWithValue), a) == std::end(kWithValue))
      usageError("unknown option \"" + a + "\"");
    if (i + 1 >= argc) usageError(a + ": needs a value");
    const char* v = argv[++i];
    if (a == "--link") o.link = v;
    else if (a == "--rate") o.rate = number(a, v, 0.001, 1000);
    else if (a == "--seed") o.seed = static_cast<std::uint32_t>(whole(a, v, 0, 4294967295L));
    else if (a == "--count") o.count = whole(a, v, 1, 1L << 40);
    else if (a == "--bytes-all") o.bytesAll = static_cast<int>(whole(a, v, 0, 255));
    else if (a == "--replay") o.replay = v;
    else if (a == "--lose") o.lose = number(a, v, 0, 1);
    else if (a == "--corrupt") o.corrupt = number(a, v, 0, 1);
    else if (a == "--noise") o.noise = number(a, v, 0, 1);
    else if (a == "--hangup-after") o.hangupAfter = whole(a, v, 1, 1L << 40);
    else if (a == "--silence") {
      const std::string s = v;
      const auto at = s.find('@');
      if (at == std::string::npos) usageError("--silence: expected SECONDS@SETS, got \"" + s + "\"");
      o.silenceSeconds = number(a, s.substr(0, at).c_str(), 0, 86400);
      o.silenceEvery = whole(a, s.substr(at + 1).c_str(), 1, 1L << 40);
    }
  }
  if (o.bytesAll >= 0 && !o.replay.empty()) usageError("--bytes-all and --replay exclude each other");
  return o;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "stationsim: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// One pseudo-terminal; the reader opens its slave side.
struct Pty {
  int master = -1;
  std::string slave;
};

Pty openPty() {
  Pty p;
  p.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (p.master < 0) fail("posix_openpt");
  if (::grantpt(p.master) != 0 || ::unlockpt(p.master) != 0) fail("grantpt/unlockpt");
  const char* name = ::ptsname(p.master);
  if (name == nullptr) fail("ptsname");
  p.slave = name;
  // Raw from the start (on a pty master this sets the slave's line), so bytes
  // sent before a reader sets its own mode are neither echoed nor edited.
  termios t{};
  if (::tcgetattr(p.master, &t) != 0) fail("tcgetattr");
  ::cfmakeraw(&t);
  ::cfsetispeed(&t, B2400);
  ::cfsetospeed(&t, B2400);
  if (::tcsetattr(p.master, TCSANOW, &t) != 0) fail("tcsetattr");
  return p;
}

// Points the link at target in one step, so a reader never finds it missing.
void putLink(const std::string& link, const std::string& target) {
  const std::string tmp = link + ".stationsim-" + std::to_string(::getpid());
  ::unlink(tmp.c_str());
  if (::symlink(target.c_str(), tmp.c_str()) != 0) fail("symlink " + tmp);
  if (::rename(tmp.c_str(), link.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    errno = err;
    fail("rename to " + link);
  }
}

void removeLink(const std::string& link, const std::string& target) {
  char buf[4096];
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
  if (n < 0) return;
  buf[n] = '\0';
  if (target == buf) ::unlink(link.c_str());  // not ours any more: leave it
}

double now() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Sleeps until the monotonic time t; false when a signal asked to stop.
bool sleepUntil(double t) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(t);
  ts.tv_nsec = static_cast<long>((t - static_cast<double>(ts.tv_sec)) * 1e9);
  while (!stopRequested) {
    const int r = ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
    if (r == 0) return !stopRequested;
    if (r != EINTR) return false;
  }
  return false;
}

class Station {
 public:
  explicit Station(const Options& o)
      : o_(o), rng_(o.seed ? *o.seed : std::random_device{}()), weather_(static_cast<std::uint32_t>(rng_()), startHour(o)) {
    if (!o.replay.empty()) {
      std::ifstream in(o.replay, std::ios::binary);
      if (!in) fail("cannot read " + o.replay);
      replay_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }

  int run() {
    pty_ = openPty();
    if (!o_.link.empty()) putLink(o_.link, pty_.slave);
    std::printf("%s\n", pty_.slave.c_str());
    std::fflush(stdout);
    if (o_.waitReader && !waitForReader()) return 0;

    const double byteTime = kByteSeconds / o_.rate;
    // Without the pause, a line on which no reader can find where a value set
    // begins; every byte still has its own time.
    const double setTime = o_.noPause ? 14 * byteTime : kSetSeconds / o_.rate;
    // The receiver marks no start of a value set: a reader finds it after the
    // pause between sets. At a fast pace that pause would be too short to find
    // on a busy machine, so the sets go out in groups, one write each, with a
    // pause of at least kShortestPause after each group.
    const long group = o_.noPause || setTime - 14 * byteTime >= kShortestPause
                           ? 1
                           : static_cast<long>(std::ceil(kShortestPause / setTime));
    double start = now();
    long sent = 0;
    double lastSlot = start;  // when the value set before this one began
    std::size_t replayAt = 0;
    while (!stopRequested && (o_.count == 0 || sent < o_.count)) {
      std::vector<std::uint8_t> set;
      if (!o_.replay.empty()) {
        if (replayAt >= replay_.size()) break;
        const std::size_t n = std::min<std::size_t>(14, replay_.size() - replayAt);
        set.assign(replay_.begin() + static_cast<long>(replayAt), replay_.begin() + static_cast<long>(replayAt + n));
        replayAt += n;
      } else if (o_.bytesAll >= 0) {
        set.assign(14, static_cast<std::uint8_t>(o_.bytesAll));
      } else {
        const ValueSet v = weather_.next();
        set.assign(v.begin(), v.end());
      }

      const long first = sent - sent % group;  // the group's first value set
      double slot = start + static_cast<double>(first) * setTime;
      // After a stall (the machine suspended, the process stopped) pick up the
      // pace from now instead of sending the backlog at once. A shorter delay,
      // which a fast pace meets on a busy machine, is made up.
      if (now() > slot + std::max(setTime * static_cast<double>(group), kStallSeconds)) {
        start = now() - static_cast<double>(first) * setTime;
        slot = start + static_cast<double>(first) * setTime;
      }
      // Within a group every byte is due at the group's start.
      const double step = group > 1 ? 0 : byteTime;
      // Early in the pause after a value set, so the reader has taken its last
      // byte. The set due while the adapter re-enumerates is lost with it.
      bool lost = false;
      if (o_.hangupAfter > 0 && sent == o_.hangupAfter) {
        flush();
        if (!sleepUntil(lastSlot + (14 * kByteSeconds + 0.1) / o_.rate)) break;
        hangUp();
        lost = true;
      }
      if (!lost && chance(o_.noise)) {
        const int burst = 1 + static_cast<int>(rng_() % 8);
        for (int i = burst; i > 0; --i) send(slot - i * step, static_cast<std::uint8_t>(rng_()));
      }
      for (std::size_t j = 0; j < set.size() && !lost && !stopRequested; ++j) {
        std::uint8_t b = set[j];
        if (chance(o_.lose)) continue;
        if (chance(o_.corrupt)) b = static_cast<std::uint8_t>(rng_());
        send(slot + static_cast<double>(j) * step, b);
      }
      lastSlot = slot;
      ++sent;
      const bool silence = o_.silenceEvery > 0 && sent % o_.silenceEvery == 0;
      if (sent % group == 0 || silence) flush();
      if (silence) start += o_.silenceSeconds / o_.rate;
    }
    flush();
    if (o_.waitReader) waitUntilTaken();
    // Let the last value set's pause pass before the device goes away.
    if (!stopRequested) sleepUntil(start + static_cast<double>(sent) * setTime);
    if (!o_.link.empty()) removeLink(o_.link, pty_.slave);
    ::close(pty_.master);
    // Tests compare this with the value sets the reader rejected.
    if (lostBytes_ > 0) std::fprintf(stderr, "stationsim: %zu bytes found the buffer full and were lost\n", lostBytes_);
    return 0;
  }

 private:
  static double startHour(const Options& o) {
    if (o.seed) return 12;
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return tm.tm_hour + tm.tm_min / 60.0 + tm.tm_sec / 3600.0;
  }

  // A master reports a hang-up while no one has the device open, but only
  // once it has been opened: so open and close it first, then wait for the
  // hang-up to clear. The pause lets the reader discard its input queue (as
  // it does on opening) before the first byte, so a replay starts with it.
  bool waitForReader() {
    const int slave = ::open(pty_.slave.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) fail("open " + pty_.slave);
    ::close(slave);
    while (!stopRequested) {
      pollfd p{pty_.master, POLLIN, 0};
      ::poll(&p, 1, 0);
      if (!(p.revents & POLLHUP)) return sleepUntil(now() + kReaderSettleSeconds);
      sleepUntil(now() + 0.01);
    }
    return false;
  }

  // Closing the master throws away what the reader has not read yet; a slow
  // reader (one sounding tones at every value set) would lose the end of a
  // replay. The bytes waiting show in the device's input queue, but only once
  // the kernel has moved them there from the master's side: the queue must
  // stay empty for a while before the last byte counts as taken.
  void waitUntilTaken() {
    const int slave = ::open(pty_.slave.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) return;
    const double giveUp = now() + kTakenWaitSeconds;
    double emptySince = now();
    int waiting = 0;
    while (!stopRequested && now() < giveUp && ::ioctl(slave, FIONREAD, &waiting) == 0) {
      if (waiting > 0) emptySince = now();
      if (now() - emptySince >= kTakenQuietSeconds) break;
      sleepUntil(now() + 0.01);
    }
    ::close(slave);
  }

  bool chance(double p) { return p > 0 && std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

  // Bytes due sooner than a sleep could wait for go out together with the
  // ones before them: at a fast pace a value set is one write (the reader finds
  // it whole), at the station's own pace every byte has its own time.
  void send(double at, std::uint8_t b) {
    if (stopRequested) return;
    if (at - now() > kShortestSleep) {
      flush();
      if (!sleepUntil(at)) return;
    }
    pending_.push_back(b);
  }

  // At the station's own pace a byte that finds the receiver's buffer full is
  // lost, as on a real line. At a faster pace it waits for room: a reader held
  // up for a few milliseconds by a busy machine would otherwise lose what at
  // the station's pace is many seconds, and the bytes lost would tear value
  // sets apart. The wait sleeps in poll, so a station nobody reads costs no
  // processor time; a reader that comes back gets every byte in order.
  void flush() {
    std::size_t done = 0;
    while (done < pending_.size() && !stopRequested) {
      const ssize_t n = ::write(pty_.master, pending_.data() + done, pending_.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN && o_.rate > 1) {
        waitForRoom();
      } else {
        lostBytes_ += pending_.size() - done;
        break;
      }
    }
    pending_.clear();
  }

  // Returns when the device has room, a signal came, or after a while without
  // a reader: poll reports a hang-up at once while no one has the device open
  // (once someone had), so then it looks again a little later.
  void waitForRoom() {
    pollfd room{pty_.master, POLLOUT, 0};
    const int r = ::poll(&room, 1, kRoomPollMilliseconds);
    if (r > 0 && (room.revents & POLLHUP) && !(room.revents & POLLOUT)) sleepUntil(now() + kNoReaderSeconds);
  }

  // The device goes away as a USB adapter does when it re-enumerates: the new
  // one is in place at the link before the old one is closed.
  void hangUp() {
    const Pty fresh = openPty();
    if (!o_.link.empty()) putLink(o_.link, fresh.slave);
    ::close(pty_.master);
    std::fprintf(stderr, "stationsim: hung up %s, now %s\n", pty_.slave.c_str(), fresh.slave.c_str());
    pty_ = fresh;
  }

  Options o_;
  std::mt19937 rng_;
  stationsim::Weather weather_;
  std::vector<std::uint8_t> replay_;
  std::vector<std::uint8_t> pending_;
  std::size_t lostBytes_ = 0;  // found the buffer full
  Pty pty_;
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  ::sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGHUP, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  try {
    Station station(options);
    return station.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stationsim: %s\n", e.what());
    return 1;
  }
}
