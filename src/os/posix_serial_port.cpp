// The serial port on termios. The port is opened non-blocking and every wait
// goes through the presenter, which sleeps in poll() and keeps the screen
// alive. The kernel's receive buffer is the program's: while the program draws
// or writes files, bytes collect there (the line discipline alone holds 4 KiB,
// about 17 s at 240 bytes a second) and are read in order afterwards.
#include "os/posix_serial_port.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/errors.h"
#include "os/deadline.h"
#include "text/device_text.h"

namespace wx {
namespace {

speed_t speedFor(int baud) {
  switch (baud) {
    case 75: return B75;
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 4800: return B4800;
    case 9600: return B9600;
    default: return B2400;  // the parser lets no other speed through
  }
}

tcflag_t sizeFor(int dataBits) {
  switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

// What opening or setting up a device reports once it has been unplugged: its
// node is gone, or still there without a device behind it.
bool deviceGone(int err) { return err == ENOENT || err == ENODEV || err == ENXIO || err == EIO; }

}  // namespace

std::string permissionHint(unsigned mode, const std::string& group) {
  // The port is opened for reading only, so group read is what joining needs.
  // Joining root would hand out far more than the device.
  if ((mode & S_IRGRP) != 0 && group != "root")
    return "(the device belongs to group " + group + "; join it with \"sudo usermod -aG " + group +
           " $USER\" and log in again)";
  const std::string why = group == "root" ? "the device belongs to group root"
                                          : "the device's group " + group + " may not read it";
  return "(" + why +
         "; give it a group with access by a udev rule, as the example 99-wx42-receiver.rules shows, "
         "join that group and log in again)";
}

std::string describeOpenFailure(const std::string& path, int err, bool openedBefore) {
  // The device was there when this port opened it: the name was right, and the
  // set-up hints below would send the user looking in the wrong place.
  if (openedBefore && deviceGone(err)) return path + ": device went away (" + std::strerror(err) + ")";
  std::string message = path + ": " + std::strerror(err);
  if (err == EACCES) {
    struct stat st {};
    // A device that cannot be looked at gets the usual set-up: group dialout.
    unsigned mode = S_IRGRP | S_IWGRP;
    std::string owner = "dialout";
    if (::stat(path.c_str(), &st) == 0) {
      mode = st.st_mode;
      if (const struct group* g = ::getgrgid(st.st_gid)) owner = g->gr_name;
    }
    message += " " + permissionHint(mode, owner);
  } else if (err == ENOENT) {
    message += " (name the device with --com1, --com2 or --com3)";
  }
  return message;
}

namespace {

// Overruns of the UART and of the driver's buffer, where the driver counts them.
bool overrunCount(int fd, std::uint64_t& count) {
  serial_icounter_struct ic {};
  if (::ioctl(fd, TIOCGICOUNT, &ic) != 0) return false;
  count = static_cast<std::uint64_t>(ic.overrun) + static_cast<std::uint64_t>(ic.buf_overrun);
  return true;
}

}  // namespace

PosixSerialPort::PosixSerialPort(const std::array<std::string, 4>& comPaths, Waiter& waiter)
    : comPaths_(comPaths), waiter_(waiter) {}

PosixSerialPort::~PosixSerialPort() { close(); }

void PosixSerialPort::open(std::string_view deviceText) { openLine(deviceText, true); }

void PosixSerialPort::openWithoutPause(std::string_view deviceText) { openLine(deviceText, false); }

void PosixSerialPort::openLine(std::string_view deviceText, bool afterPause) {
  close();
  const DeviceSettings d = parseDeviceText(deviceText);
  const std::string path = comPaths_[static_cast<std::size_t>(d.port)];
  const std::string com = "COM" + std::to_string(d.port);
  if (path.empty()) throw PlatformError(com + ": no device given (--com" + std::to_string(d.port) + " PATH)");
  if (d.ctsTimeoutMs != 0 || d.dsrTimeoutMs != 0 || d.cdTimeoutMs != 0)
    throw PlatformError(path + ": waiting for the modem lines (CS, DS, CD with a time) is not supported");

  const bool openedBefore = openedPaths_.count(path) > 0;
  // No controlling terminal: the station's line must never send us signals.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw PlatformError(describeOpenFailure(path, errno, openedBefore));
  auto fail = [&](const std::string& what) {
    const int err = errno;
    ::close(fd);
    // Unplugged in the moment between the open and setting the line up.
    if (openedBefore && deviceGone(err)) throw PlatformError(describeOpenFailure(path, err, openedBefore));
    throw PlatformError(path + ": " + what + std::strerror(err));
  };

  termios tio {};
  if (::tcgetattr(fd, &tio) != 0) fail("not a serial device: ");
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL);
  tio.c_cflag |= sizeFor(d.dataBits) | CREAD | CLOCAL;
  if (d.stopBits == 2) tio.c_cflag |= CSTOPB;
  switch (d.parity) {
    case 'E': tio.c_cflag |= PARENB; break;
    case 'O': tio.c_cflag |= PARENB | PARODD; break;
    case 'S': tio.c_cflag |= PARENB | CMSPAR; break;
    case 'M': tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    default: break;
  }
  // Framing and parity errors and breaks arrive marked in the stream
  // (0xFF 0x00 x), a real 0xFF doubled; see MarkedInput::next().
  tio.c_iflag &= ~(IGNPAR | IGNBRK | BRKINT | ISTRIP | IXON | IXOFF | IXANY);
  tio.c_iflag |= INPCK | PARMRK;
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, speedFor(d.baud));
  ::cfsetospeed(&tio, speedFor(d.baud));
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) fail("cannot set the line: ");

  // DTR up powers the receiver on some interfaces; RTS as the text says.
  // Pseudo-terminals have no modem lines.
  int dtr = TIOCM_DTR;
  if (::ioctl(fd, TIOCMBIS, &dtr) != 0 && errno != ENOTTY && errno != EINVAL) fail("cannot raise DTR: ");
  int rts = TIOCM_RTS;
  if (::ioctl(fd, d.rtsOff ? TIOCMBIC : TIOCMBIS, &rts) != 0 && errno != ENOTTY && errno != EINVAL)
    fail("cannot set RTS: ");

  // What arrived before the open belongs to no value set we can place.
  if (::tcflush(fd, TCIFLUSH) != 0) fail("cannot flush: ");

  fd_ = fd;
  path_ = path;
  openedPaths_.insert(path);
  input_.clear();
  moreQueued_ = false;
  // A start bit, the data bits, the parity bit if any, the stop bits.
  const long bits = 1 + d.dataBits + (d.parity == 'N' ? 0 : 1) + d.stopBits;
  byteMicros_ = (bits * 1000000 + d.baud - 1) / d.baud;
  if (afterPause) awaitPause();
  countsOverruns_ = overrunCount(fd_, overruns_);
}

// Value sets carry no start marker: position 1 is known only as the first byte
// after a pause. Opened in the middle of a transmission, a reader would take
// its rest for the start of a value set, and every later set read in that step
// agrees with the one before, so no test downstream could notice the shift.
// So the rest of a transmission in progress is dropped too. The pause needed
// lies between the longest gap inside a transmission (USB adapters deliver in
// bursts up to 16 ms apart) and the station's pause between value sets (0.44 s).
void PosixSerialPort::awaitPause() {
  constexpr int kPauseMs = 100;
  // A line that never pauses has no transmissions to find; read it as it comes.
  const Deadline giveUp(2000);
  Deadline pauseEnd(kPauseMs);
  for (;;) {
    if (pauseEnd.passed() || giveUp.passed()) return;
    if (!waiter_.waitReadable(fd_, pauseEnd.msLeft())) continue;
    std::uint8_t dropped[256];
    const ssize_t n = ::read(fd_, dropped, sizeof dropped);
    if (n > 0) {
      pauseEnd = Deadline(kPauseMs);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      return;  // gone again: the first read reports it
    }
  }
}

void PosixSerialPort::close() {
  if (fd_ < 0) return;
  // The device may be gone already (hang-up); closing must still succeed so
  // the port can be opened again.
  ::tcflush(fd_, TCIFLUSH);
  ::close(fd_);
  fd_ = -1;
  path_.clear();
  input_.clear();
}

// With PARMRK the driver marks what it could not receive cleanly:
//   0xFF 0xFF      a data byte 255
//   0xFF 0x00 x    a framing or parity error on byte x (x = 0: a break)
// Every other byte is data.
MarkedInput::Item MarkedInput::next(std::uint8_t& byte) {
  const std::size_t available = tail_ - head_;
  if (available == 0) return Item::NeedMore;
  const std::uint8_t first = buffer_[head_];
  if (first != 0xFF) {
    byte = first;
    ++head_;
    return Item::Byte;
  }
  if (available < 2) return Item::NeedMore;
  const std::uint8_t second = buffer_[head_ + 1];
  if (second == 0xFF) {
    byte = 0xFF;
    head_ += 2;
    return Item::Byte;
  }
  if (second == 0x00) {
    if (available < 3) return Item::NeedMore;
    head_ += 3;
    return Item::Error;
  }
  ++head_;  // not a mark the driver writes
  return Item::Error;
}

std::size_t MarkedInput::items() const {
  std::size_t count = 0;
  std::size_t at = head_;
  while (at < tail_) {
    if (buffer_[at] != 0xFF) {
      ++at;
    } else if (at + 1 >= tail_) {
      break;  // the rest of a mark is still to come
    } else if (buffer_[at + 1] == 0x00) {
      if (at + 2 >= tail_) break;
      at += 3;
    } else {
      at += buffer_[at + 1] == 0xFF ? 2 : 1;
    }
    ++count;
  }
  return count;
}

std::uint8_t* MarkedInput::room() {
  if (head_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + head_, tail_ - head_);
    tail_ -= head_;
    head_ = 0;
  }
  return buffer_.data() + tail_;
}

bool PosixSerialPort::newOverrun() {
  if (!countsOverruns_) return false;
  std::uint64_t now = 0;
  if (!overrunCount(fd_, now)) return false;
  const bool lost = now != overruns_;
  overruns_ = now;
  return lost;
}

PosixSerialPort::Read PosixSerialPort::readQueued() {
  for (;;) {
    std::uint8_t* room = input_.room();
    const std::size_t roomSize = input_.roomSize();
    const ssize_t n = ::read(fd_, room, roomSize);
    if (n > 0) {
      input_.added(static_cast<std::size_t>(n));
      moreQueued_ = static_cast<std::size_t>(n) == roomSize;
      if (newOverrun()) {
        input_.clear();  // bytes are missing somewhere in what we hold
        return Read::Failed;
      }
      return Read::Some;
    }
    if (n == 0) return Read::Failed;  // hung up
    if (errno == EINTR) continue;
    return errno == EAGAIN ? Read::Nothing : Read::Failed;  // EIO: the device went away
  }
}

// The driver wakes a reader for every byte that arrives, whatever VMIN says,
// and at 2400 baud bytes come 4.2 ms apart: waiting on the port for a whole
// value set would be fourteen wake-ups. So the wait on the port ends with the
// first byte, and the rest of what the caller wants is left to arrive while
// the program sleeps as long as the line needs for it (and a byte more),
// watching only the keyboard and the signals; one read then takes it all.
// A set is two wake-ups, and handled a byte's time after its last byte.
bool PosixSerialPort::fill(int wanted) {
  // After a read that emptied the driver's queue the next bytes are still to
  // come: wait for them rather than ask with a read that finds nothing.
  bool wait = !moreQueued_;
  for (;;) {
    if (wait) waiter_.waitReadable(fd_, -1);
    const Read read = readQueued();
    if (read == Read::Failed) return false;
    wait = true;
    if (read == Read::Nothing) continue;
    const long missing = wanted - static_cast<long>(input_.items());
    if (missing > 0 && !moreQueued_) {
      const long ms = ((missing + 1) * byteMicros_ + 999) / 1000;
      waiter_.waitReadable(-1, static_cast<int>(ms));
      // Whatever has come; a line slower than its speed is waited for again.
      if (readQueued() == Read::Failed) return false;
    }
    return true;
  }
}

SerialRead PosixSerialPort::readByte(int wanted) {
  if (fd_ < 0) return {};
  for (;;) {
    std::uint8_t byte = 0;
    switch (input_.next(byte)) {
      case MarkedInput::Item::Byte: return {true, byte};
      case MarkedInput::Item::Error: return {};
      case MarkedInput::Item::NeedMore:
        if (!fill(wanted)) return {};
        break;
    }
  }
}

std::unique_ptr<SerialPort> makeSerialPort(const std::array<std::string, 4>& comPaths, Waiter& waiter) {
  return std::make_unique<PosixSerialPort>(comPaths, waiter);
}

}  // namespace wx
