#include "os/event_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <atomic>
#include <memory>
#include <stdexcept>

#include "base/errors.h"
#include "os/writer_thread.h"

namespace wx {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class EventLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "wx42-log-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // A reader that goes away must fail the write, as under the program's
    // signal handlers, not end the test.
    previousPipe = std::signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    std::signal(SIGPIPE, previousPipe);
    fs::remove_all(dir);
  }

  static std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // What a non-blocking reader finds in fd now.
  static std::string drain(int fd) {
    std::string got;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<std::size_t>(n));
    return got;
  }
  // The events of the log's text, without their times.
  static std::vector<std::string> events(const std::string& text) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      const std::size_t blank = line.find(' ');
      found.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return found;
  }
  std::string fifo() {
    const std::string path = dir + "/log.fifo";
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }
  static bool settled(const EventLog& log) { return log.settle(Deadline(10000)); }

  std::string dir;
  void (*previousPipe)(int) = SIG_DFL;
};

// A reader that has stalled (a FIFO whose reader reads no more, standard error
// piped into a program that hangs) holds up no one: every write returns at
// once, the log is given up at its end within a moment, and what could not be
// queued is counted, told before the next line that gets through.
// The count a note of lost lines gives ("log: 12 lines lost before this one:
// ..."), or -1 for any other event.
int lostCount(const std::string& event) {
  const std::string head = "log: ";
  const std::string tail = " lost before this one: the log did not take them";
  if (event.size() <= head.size() + tail.size() || event.compare(0, head.size(), head) != 0 ||
      event.compare(event.size() - tail.size(), tail.size(), tail) != 0) {
    return -1;
  }
  const std::string middle = event.substr(head.size(), event.size() - head.size() - tail.size());
  std::size_t digits = 0;
  while (digits < middle.size() && middle[digits] >= '0' && middle[digits] <= '9') ++digits;
  const std::string word = middle.substr(digits);
  if (digits == 0 || (word != " line" && word != " lines")) return -1;
  return std::stoi(middle.substr(0, digits));
}

TEST_F(EventLogTest, AStalledReaderHoldsUpNoWriteAndTheLostLinesAreCounted) {
  const std::string path = fifo();
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  constexpr int kLines = 3000;  // more than the FIFO and the queue hold together
  const std::string padding(100, 'x');
  Clock::time_point ending;
  {
    EventLog log = EventLog::toFile(path);
    const auto start = Clock::now();
    for (int i = 1; i <= kLines; ++i) log.write("event " + std::to_string(i) + " " + padding);
    EXPECT_LT(secondsSince(start), 1.0) << "a write waited for the reader";
    EXPECT_FALSE(log.settle(Deadline(100)));

    // The reader wakes up: what was queued comes, then the count of the rest.
    std::string got;
    while (!log.settle(Deadline(20))) got += drain(reader);
    got += drain(reader);
    log.write("after");
    ASSERT_TRUE(settled(log));
    got += drain(reader);
    // Every line written is there or counted, in its place: the count stands
    // where the lines are missing.
    int expected = 1;
    int notes = 0;
    for (const std::string& event : events(got)) {
      if (const int lost = lostCount(event); lost >= 0) {
        expected += lost;
        ++notes;
      } else if (event == "after") {
        EXPECT_EQ(expected, kLines + 1);
        ++expected;
      } else {
        ASSERT_EQ(event, "event " + std::to_string(expected) + " " + padding);
        ++expected;
      }
    }
    EXPECT_EQ(expected, kLines + 2);
    EXPECT_GE(notes, 1);

    // Stalled again, with lines waiting: the end does not wait for them long.
    for (int i = 1; i <= kLines; ++i) log.write("again " + padding);
    ending = Clock::now();
  }
  EXPECT_LT(secondsSince(ending), 0.5);
  // The thread left behind writes the rest once the reader reads again.
  for (auto quiet = Clock::now(); secondsSince(quiet) < 0.3;) {
    if (!drain(reader).empty()) quiet = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::close(reader);
}

// Standard error that is a pipe nobody reads: neither the log's lines nor the
// program's last line wait for it.
TEST_F(EventLogTest, AStalledStandardErrorHoldsUpNeitherTheLogNorTheLastLine) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
  const std::string block(4096, 'x');
  while (::write(fds[1], block.data(), block.size()) > 0) {
  }
  while (::write(fds[1], "x", 1) > 0) {
  }
  ::fcntl(fds[1], F_SETFL, 0);  // full, and a write would wait
  const int savedError = ::dup(2);
  ::dup2(fds[1], 2);
  const auto start = Clock::now();
  {
    EventLog log = EventLog::toStandardError();
    for (int i = 0; i < 2000; ++i) log.write("event");
    EXPECT_FALSE(log.settle(Deadline(50)));
  }
  const bool written = writeToStandardError("wx42: the last line\n", 100);
  const double took = secondsSince(start);
  // The log's thread, left stuck, writes what it holds once the pipe is read:
  // all of it goes into the pipe, not to the test's own standard error.
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  for (auto quiet = Clock::now(); secondsSince(quiet) < 0.3;) {
    if (!drain(fds[0]).empty()) quiet = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::dup2(savedError, 2);
  ::close(savedError);
  EXPECT_FALSE(written);
  EXPECT_LT(took, 1.5);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_TRUE(writeToStandardError("", 100));
}

// A FIFO without a reader is taken as a log; its lines are lost until a
// reader comes, and so are those while a reader has gone again.
TEST_F(EventLogTest, AFifoWithoutAReaderIsTakenAndCountsWhatItMisses) {
  const std::string path = fifo();
  EventLog log = EventLog::toFile(path);
  log.write("nobody reads this");
  log.write("nor this");
  ASSERT_TRUE(settled(log));

  int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  log.write("read");
  ASSERT_TRUE(settled(log));
  EXPECT_EQ(events(drain(reader)),
            (std::vector<std::string>{"log: 2 lines lost before this one: the log did not take them", "read"}));

  ::close(reader);  // the reader goes; the next write finds out
  log.write("gone");
  ASSERT_TRUE(settled(log));
  reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  log.write("back");
  ASSERT_TRUE(settled(log));
  EXPECT_EQ(events(drain(reader)),
            (std::vector<std::string>{"log: 1 line lost before this one: the log did not take them", "back"}));
  ::close(reader);
}

// Rotation: a log moved away (logrotate's create) or removed is opened anew at
// its path at the next line, without a signal.
TEST_F(EventLogTest, AMovedOrRemovedLogIsOpenedAnewAtItsPath) {
  const std::string path = dir + "/wx42.log";
  EventLog log = EventLog::toFile(path);
  log.write("one");
  ASSERT_TRUE(settled(log));
  fs::rename(path, path + ".1");
  log.write("two");
  ASSERT_TRUE(settled(log));
  fs::rename(path, path + ".2");
  std::ofstream(path) << "";  // made by the rotation tool
  log.write("three");
  ASSERT_TRUE(settled(log));
  fs::remove(path);
  log.write("four");
  ASSERT_TRUE(settled(log));
  EXPECT_EQ(events(contentOf(path + ".1")), std::vector<std::string>{"one"});
  EXPECT_EQ(events(contentOf(path + ".2")), std::vector<std::string>{"two"});
  EXPECT_EQ(events(contentOf(path)), std::vector<std::string>{"four"});
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u & ~mask);
}

TEST_F(EventLogTest, ALogThatCannotBeOpenedIsRefusedAtOnceNamingIt) {
  const std::string path = dir + "/none/wx42.log";
  try {
    EventLog::toFile(path);
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()), path + ": No such file or directory");
  }
  EventLog none;
  EXPECT_FALSE(none.on());
  none.write("nothing");
  EXPECT_TRUE(none.settle(Deadline(0)));
}

TEST(WriterThreadTest, JobsRunInOrderAndAFullQueueDropsWithoutWaiting) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  auto order = std::make_shared<std::vector<int>>();
  {
    WriterThread writer(2);
    // The first job waits for a byte, so two more fill the queue once the
    // thread has taken it.
    const int in = fds[0];
    auto started = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(writer.post([in, order, started] {
      *started = true;
      char c;
      (void)::read(in, &c, 1);
      order->push_back(1);
    }));
    while (!*started) std::this_thread::yield();
    ASSERT_TRUE(writer.post([order] { order->push_back(2); }));
    ASSERT_TRUE(writer.post([order] { throw std::runtime_error("fails"); }));
    const auto start = Clock::now();
    EXPECT_FALSE(writer.post([order] { order->push_back(4); }));
    EXPECT_LT(secondsSince(start), 0.5);
    EXPECT_FALSE(writer.settle(Deadline(50)));
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    EXPECT_TRUE(writer.settle(Deadline(10000)));
    EXPECT_TRUE(writer.post([order] { order->push_back(5); }));
  }
  // The destructor gave the last job its time.
  EXPECT_EQ(*order, (std::vector<int>{1, 2, 5}));
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace wx
