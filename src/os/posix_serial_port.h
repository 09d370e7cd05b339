// The serial port on a termios device. Reads wait in the presenter, so the
// window or terminal stays alive while no byte comes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "os/serial_port.h"
#include "os/waiting.h"

namespace wx {

// Input as the terminal driver delivers it with PARMRK: raw bytes go in, data
// bytes and line errors come out, in order. A mark split across two reads is
// held until its rest arrives.
class MarkedInput {
 public:
  enum class Item { Byte, Error, NeedMore };
  Item next(std::uint8_t& byte);
  // The bytes and errors next() would hand out before it needs more.
  std::size_t items() const;
  // Space for raw bytes behind those not yet decoded (ask room() before
  // roomSize()); report what was put there with added().
  std::uint8_t* room();
  std::size_t roomSize() const { return buffer_.size() - tail_; }
  void added(std::size_t count) { tail_ += count; }
  void clear() { head_ = tail_ = 0; }

 private:
  std::array<std::uint8_t, 512> buffer_{};
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
};

// The set-up hint, in parentheses, for a device the user may not open, from
// its mode (st_mode) and group name: join the group where that gives access,
// else give the device a group by a udev rule.
std::string permissionHint(unsigned mode, const std::string& group);

// The one-line message for a device that cannot be opened. A device this port
// had open before and that is missing now went away (an adapter unplugged);
// otherwise a missing permission or a missing device gets a hint on the set-up.
std::string describeOpenFailure(const std::string& path, int error, bool openedBefore);

class PosixSerialPort : public SerialPort {
 public:
  PosixSerialPort(const std::array<std::string, 4>& comPaths, Waiter& waiter);
  ~PosixSerialPort() override;
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  void open(std::string_view deviceText) override;
  void openWithoutPause(std::string_view deviceText) override;
  void close() override;
  bool isOpen() const override { return fd_ >= 0; }
  SerialRead readByte(int wanted) override;

  // The device path of the open port; empty when closed.
  const std::string& path() const { return path_; }

 private:
  void openLine(std::string_view deviceText, bool afterPause);
  void awaitPause();
  bool fill(int wanted);  // false on a read error, hang-up or end of file
  enum class Read { Some, Nothing, Failed };
  Read readQueued();  // one read of what the driver holds, without waiting
  bool newOverrun();

  std::array<std::string, 4> comPaths_;
  Waiter& waiter_;
  int fd_ = -1;
  std::string path_;
  std::set<std::string> openedPaths_;  // every device this port has had open
  MarkedInput input_;
  // The last read took all the room there was: more may be waiting.
  bool moreQueued_ = false;
  long byteMicros_ = 4167;  // one byte's time on the line
  bool countsOverruns_ = false;
  std::uint64_t overruns_ = 0;
};

}  // namespace wx
