// The station's receiver on a serial port: opened with a device text such as
// "COM1:2400,N,8,1,RS,CS,DS,CD", read one byte at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace wx {

// One read: a byte, or an error the caller recovers from by re-opening.
struct SerialRead {
  bool ok = false;
  std::uint8_t byte = 0;
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Opens the device the text names. What arrived before is discarded, and so
  // is the rest of a transmission in progress: the first byte read is the first
  // after a pause on the line. Throws PlatformError when it cannot open.
  virtual void open(std::string_view deviceText) = 0;
  // Opens the device as open() does, without waiting for a pause: the first
  // byte read is the first to arrive after the open. For showing every byte
  // of the line; a reader of value sets needs open().
  virtual void openWithoutPause(std::string_view deviceText) = 0;
  // Closes the port if open; unread bytes are discarded.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // Waits without a time limit for the next byte, or reports a line error.
  // wanted: how many bytes the caller will read one after another from here
  // (the rest of a value set; 1 for a byte on its own). With nothing left
  // from the last read, the port may gather that many before it hands out
  // the first, sleeping as long as the line needs for them, so a value set
  // costs two wake-ups rather than one a byte.
  virtual SerialRead readByte(int wanted) = 0;
};

class Waiter;

// The port on the system's serial devices (termios); comPaths[1..3] are the
// devices behind COM1-3. Reads wait through waiter.
std::unique_ptr<SerialPort> makeSerialPort(const std::array<std::string, 4>& comPaths, Waiter& waiter);

}  // namespace wx
