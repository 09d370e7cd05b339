// The termios port against a real pseudo-terminal: the test writes on the
// master side what a station would send.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "os/posix_serial_port.h"

namespace wx {
namespace {

// Waits in poll() like the real presenters; gives up after 5 s so a broken
// read fails the test instead of hanging it.
class PollWaiter : public Waiter {
 public:
  int waits = 0;
  bool waitReadable(int fd, int timeoutMs) override {
    ++waits;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, fd >= 0 ? 1 : 0, timeoutMs < 0 ? 5000 : timeoutMs);
    if (r == 0 && timeoutMs < 0) throw std::runtime_error("no byte within 5 s");
    return r > 0;
  }
};

struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("no pty");
    slave = ::ptsname(master);
  }
  ~Pty() { hangUp(); }
  void hangUp() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  void send(const std::vector<int>& bytes) const {
    std::vector<unsigned char> raw(bytes.begin(), bytes.end());
    ASSERT_EQ(::write(master, raw.data(), raw.size()), static_cast<ssize_t>(raw.size()));
  }
};

constexpr const char* kCom1 = "COM1:2400,N,8,1,RS,CS,DS,CD";

class SerialPortTest : public ::testing::Test {
 protected:
  struct {
    std::array<std::string, 4> comPaths{"", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2"};
  } options;
  PollWaiter presenter;
  Pty pty;

  std::vector<int> readAll(PosixSerialPort& port, std::size_t count) {
    std::vector<int> got;
    while (got.size() < count) {
      const SerialRead r = port.readByte(1);
      if (!r.ok) {
        got.push_back(-1);
        continue;
      }
      got.push_back(r.byte);
    }
    return got;
  }
};

TEST_F(SerialPortTest, BytesArriveInOrderWith255AsData) {
  options.comPaths[1] = pty.slave;
  PosixSerialPort port(options.comPaths, presenter);
  port.open(kCom1);
  ASSERT_TRUE(port.isOpen());
  EXPECT_EQ(port.path(), pty.slave);

  // Every byte value, 255 among its neighbours and doubled, enough that the
  // driver's marks fall across the port's reads.
  std::vector<int> sent;
  for (int round = 0; round < 5; ++round)
    for (int v = 0; v < 256; ++v) {
      sent.push_back(v);
      if (v % 16 == 0) sent.push_back(255);
    }
  pty.send(sent);
  EXPECT_EQ(readAll(port, sent.size()), sent);
}

TEST_F(SerialPortTest, OpenAndCloseDiscardWhatWasNotRead) {
  options.comPaths[1] = pty.slave;
  PosixSerialPort port(options.comPaths, presenter);
  port.open(kCom1);
  pty.send({1, 2, 3});
  port.close();
  EXPECT_FALSE(port.isOpen());
  pty.send({4, 5});
  port.open(kCom1);
  pty.send({6});
  EXPECT_EQ(readAll(port, 1), std::vector<int>{6});
}

TEST_F(SerialPortTest, SetsTheLineAsTheDeviceTextSays) {
  options.comPaths[1] = pty.slave;
  PosixSerialPort port(options.comPaths, presenter);
  port.open(kCom1);
  // The settings belong to the terminal, so a second descriptor sees them.
  const int fd = ::open(pty.slave.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  termios t{};
  ASSERT_EQ(::tcgetattr(fd, &t), 0);
  ::close(fd);
  EXPECT_EQ(::cfgetispeed(&t), B2400);
  EXPECT_EQ(::cfgetospeed(&t), B2400);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS | HUPCL), 0u);
  EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
  EXPECT_EQ(t.c_iflag & (INPCK | PARMRK), static_cast<tcflag_t>(INPCK | PARMRK));
  EXPECT_EQ(t.c_iflag & (IGNPAR | IGNBRK | BRKINT | ISTRIP | IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_cc[VMIN], 1);
}

TEST_F(SerialPortTest, WaitsInThePresenterWithoutSpinning) {
  options.comPaths[1] = pty.slave;
  PosixSerialPort port(options.comPaths, presenter);
  port.open(kCom1);
  presenter.waits = 0;
  std::thread station([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pty.send({42});
  });
  const SerialRead r = port.readByte(1);
  station.join();
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.byte, 42);
  EXPECT_LE(presenter.waits, 2);
}

// A value set whose bytes come 4.2 ms apart, as at 2400 baud: the reader
// asking for the whole set wakes for the first byte, sleeps while the rest
// arrives and takes it in one read, a few milliseconds after the last byte,
// instead of waking for every byte. Bytes already there are not waited for.
TEST_F(SerialPortTest, AValueSetIsTwoWaitsAndWhatIsThereIsNotWaitedFor) {
  options.comPaths[1] = pty.slave;
  PosixSerialPort port(options.comPaths, presenter);
  port.open(kCom1);
  presenter.waits = 0;
  std::chrono::steady_clock::time_point last;
  std::thread station([&] {
    const auto start = std::chrono::steady_clock::now();
    for (int b = 1; b <= 14; ++b) {
      std::this_thread::sleep_until(start + b * std::chrono::microseconds(4167));
      pty.send({b == 14 ? 255 : b});
    }
    last = std::chrono::steady_clock::now();
  });
  std::vector<int> got;
  got.push_back(port.readByte(14).byte);
  const auto handedOut = std::chrono::steady_clock::now();
  for (int wanted = 13; wanted >= 1; --wanted) got.push_back(port.readByte(wanted).byte);
  station.join();
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 255}));
  // Two on time; a loaded machine may need another for a late byte.
  EXPECT_LE(presenter.waits, 4);
  EXPECT_LT(handedOut - last, std::chrono::milliseconds(100));  // far less than a value set's 500

  presenter.waits = 0;
  pty.send({21, 22, 23});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  got.clear();
  for (int wanted = 3; wanted >= 1; --wanted) got.push_back(port.readByte(wanted).byte);
  EXPECT_EQ(got, (std::vector<int>{21, 22, 23}));
  EXPECT_EQ(presenter.waits, 1);
}

// Value sets have no start marker; opening in the middle of one must not take
// its rest for the start of the next.
TEST_F(SerialPortTest, OpeningInTheMiddleOfATransmissionStartsAfterItsPause) {
  options.comPaths[1] = pty.slave;
  PosixSerialPort port(options.comPaths, presenter);
  std::thread station([&] {
    for (int b = 1; b <= 14; ++b) {
      pty.send({b});
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    pty.send({101, 102, 103});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a few bytes in
  port.open(kCom1);
  const std::vector<int> got = readAll(port, 3);
  station.join();
  EXPECT_EQ(got, (std::vector<int>{101, 102, 103}));
}

// A monitor shows the line as it comes: on a line that never pauses, reading
// begins with the bytes that follow the open, not after the line falls quiet.
TEST_F(SerialPortTest, OpeningWithoutPauseReadsOnFromTheOpen) {
  options.comPaths[1] = pty.slave;
  PosixSerialPort port(options.comPaths, presenter);
  std::thread station([&] {
    for (int b = 1; b <= 100; ++b) {
      pty.send({b});
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a few bytes in
  port.openWithoutPause(kCom1);
  const std::vector<int> got = readAll(port, 5);
  station.join();
  ASSERT_GE(got[0], 1);
  // The bytes right after the open (at about the fifth), in order, none lost.
  EXPECT_LT(got[0], 40);
  for (std::size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i], got[0] + static_cast<int>(i));
}

// A USB adapter that re-enumerates: the device goes away and a new one takes
// its place at the same (stable) path.
TEST_F(SerialPortTest, HangUpIsAReadErrorAndReopeningReadsOn) {
  const auto dir = std::filesystem::temp_directory_path() / ("wx-serial-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto link = dir / "station";
  std::filesystem::create_symlink(pty.slave, link);
  options.comPaths[1] = link.string();
  PosixSerialPort port(options.comPaths, presenter);
  port.open(kCom1);
  pty.send({7});
  EXPECT_EQ(readAll(port, 1), std::vector<int>{7});

  Pty next;
  const auto tmp = dir / "station.new";
  std::filesystem::create_symlink(next.slave, tmp);
  std::filesystem::rename(tmp, link);
  pty.hangUp();

  EXPECT_FALSE(port.readByte(1).ok);
  port.close();
  port.open(kCom1);
  next.send({8, 255});
  EXPECT_EQ(readAll(port, 2), (std::vector<int>{8, 255}));
  port.close();
  std::filesystem::remove_all(dir);
}

TEST_F(SerialPortTest, ReadingAClosedPortIsAnError) {
  PosixSerialPort port(options.comPaths, presenter);
  EXPECT_FALSE(port.readByte(1).ok);
}

TEST_F(SerialPortTest, OpenFailuresNameTheDevice) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/nonexistent/ttyUSB7", "/nonexistent/ttyUSB7: No such file or directory"},
      {"/dev/null", "/dev/null: not a serial device"},
  };
  for (const auto& [path, message] : cases) {
    SCOPED_TRACE(path);
    options.comPaths[1] = path;
    PosixSerialPort port(options.comPaths, presenter);
    try {
      port.open(kCom1);
      ADD_FAILURE() << "opened";
    } catch (const PlatformError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
    EXPECT_FALSE(port.isOpen());
  }
  options.comPaths[2] = "";
  PosixSerialPort port(options.comPaths, presenter);
  EXPECT_THROW(port.open("COM2:2400,N,8,1,RS,CS,DS,CD"), PlatformError);
  // Waiting on a modem line is something this port cannot do.
  options.comPaths[1] = pty.slave;
  PosixSerialPort strict(options.comPaths, presenter);
  EXPECT_THROW(strict.open("COM1:2400,N,8,1,RS,CS1000,DS,CD"), PlatformError);
}

// An adapter unplugged during the run: re-opening the device that was there
// says it went away; the set-up hints are for a device never opened.
TEST_F(SerialPortTest, ADeviceGoneForGoodIsReportedAsGone) {
  const auto dir = std::filesystem::temp_directory_path() / ("wx-serial-gone-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto link = dir / "station";
  std::filesystem::create_symlink(pty.slave, link);
  options.comPaths[1] = link.string();
  options.comPaths[2] = (dir / "never").string();
  PosixSerialPort port(options.comPaths, presenter);
  port.open(kCom1);
  pty.send({7});
  EXPECT_EQ(readAll(port, 1), std::vector<int>{7});
  pty.hangUp();
  std::filesystem::remove(link);  // udev takes the adapter's name away
  EXPECT_FALSE(port.readByte(1).ok);
  port.close();

  const std::string hint = ": No such file or directory (name the device with --com1, --com2 or --com3)";
  PosixSerialPort fresh(options.comPaths, presenter);
  struct Case {
    const char* what;
    PosixSerialPort& port;
    const char* text;
    std::string message;
  };
  const std::vector<Case> cases{
      {"the device this port had open", port, kCom1, link.string() + ": device went away (No such file or directory)"},
      {"a device this port never had open", port, "COM2:2400,N,8,1,RS,CS,DS,CD", (dir / "never").string() + hint},
      {"the device, by a port that never had it open", fresh, kCom1, link.string() + hint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.port.open(c.text);
      ADD_FAILURE() << "opened";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_FALSE(c.port.isOpen());
  }
  std::filesystem::remove_all(dir);
}

TEST(SerialOpenFailure, OnlyAMissingDeviceOpenedBeforeWentAway) {
  struct Case {
    int error;
    bool openedBefore;
    std::string message;
  };
  const std::string path = "/dev/ttyUSB0";
  const std::vector<Case> cases{
      {ENOENT, true, path + ": device went away (No such file or directory)"},
      {ENODEV, true, path + ": device went away (No such device)"},
      {ENXIO, true, path + ": device went away (No such device or address)"},
      {EIO, true, path + ": device went away (Input/output error)"},
      {ENOENT, false, path + ": No such file or directory (name the device with --com1, --com2 or --com3)"},
      {ENODEV, false, path + ": No such device"},
      {EBUSY, true, path + ": Device or resource busy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(describeOpenFailure(path, c.error, c.openedBefore), c.message);
  }
  // A device back with other permissions still gets the hint on the group.
  EXPECT_NE(describeOpenFailure(path, EACCES, true).find("sudo usermod -aG"), std::string::npos);
}

// Joining the device's group helps only where that group may read it, and
// joining root is never the advice; otherwise the device needs a group first.
TEST(SerialOpenFailure, MissingPermissionProposesWhatGivesAccess) {
  struct Case {
    unsigned mode;
    std::string group;
    bool join;  // else a udev rule
  };
  const std::vector<Case> cases{
      {S_IFCHR | 0660, "dialout", true},
      {S_IFCHR | 0640, "uucp", true},  // the port only reads
      {S_IFCHR | 0620, "tty", false},
      {S_IFCHR | 0600, "dialout", false},
      {S_IFCHR | 0600, "root", false},
      {S_IFCHR | 0660, "root", false},
      {S_IFCHR | 0666, "root", false},
  };
  const std::string udev = "; give it a group with access by a udev rule, as the example 99-wx42-receiver.rules "
                           "shows, join that group and log in again)";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode & 0777) + " " + c.group);
    std::string expected;
    if (c.join)
      expected = "(the device belongs to group " + c.group + "; join it with \"sudo usermod -aG " + c.group +
                 " $USER\" and log in again)";
    else if (c.group == "root")
      expected = "(the device belongs to group root" + udev;
    else
      expected = "(the device's group " + c.group + " may not read it" + udev;
    EXPECT_EQ(permissionHint(c.mode, c.group), expected);
  }
}

// The hint comes from the device's own mode and group.
TEST(SerialOpenFailure, MissingPermissionLooksAtTheDevice) {
  char name[] = "/tmp/wx-ttyXXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  ::close(fd);
  struct stat st {};
  ASSERT_EQ(::stat(name, &st), 0);
  const group* g = ::getgrgid(st.st_gid);
  ASSERT_NE(g, nullptr);
  for (const unsigned mode : {0660u, 0600u}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod(name, mode), 0);
    EXPECT_EQ(describeOpenFailure(name, EACCES, false),
              std::string(name) + ": Permission denied " + permissionHint(S_IFREG | mode, g->gr_name));
  }
  ::unlink(name);
}

// The driver's marks, fed in pieces as reads deliver them.
TEST(MarkedInput, DecodesDataErrorsAndMarksSplitAcrossReads) {
  struct Case {
    std::string name;
    std::vector<std::vector<int>> reads;
    std::vector<int> items;  // -1: an error
  };
  const std::vector<Case> cases{
      {"plain", {{1, 0, 254}}, {1, 0, 254}},
      {"doubled 255 is data", {{0xFF, 0xFF, 3}}, {255, 3}},
      {"framing error", {{5, 0xFF, 0x00, 0x41, 6}}, {5, -1, 6}},
      {"break", {{0xFF, 0x00, 0x00, 9}}, {-1, 9}},
      {"255 split", {{4, 0xFF}, {0xFF}}, {4, 255}},
      {"error split twice", {{0xFF}, {0x00}, {0x41, 2}}, {-1, 2}},
      {"error split after two", {{0xFF, 0x00}, {0x00}}, {-1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MarkedInput in;
    std::vector<int> got;
    for (const auto& read : c.reads) {
      std::uint8_t* room = in.room();
      ASSERT_GE(in.roomSize(), read.size());
      for (std::size_t i = 0; i < read.size(); ++i) room[i] = static_cast<std::uint8_t>(read[i]);
      in.added(read.size());
      for (;;) {
        std::uint8_t b = 0;
        const auto item = in.next(b);
        if (item == MarkedInput::Item::NeedMore) break;
        got.push_back(item == MarkedInput::Item::Byte ? b : -1);
      }
    }
    EXPECT_EQ(got, c.items);
  }
}

}  // namespace
}  // namespace wx
