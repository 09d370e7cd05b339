// The log a service keeps: one English line per event, each beginning with the
// local time in ISO 8601 with its offset from UTC. The screen keeps its German
// texts; this is for whoever reads the journal or a log file later.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace wx {

class EventLog {
 public:
  // No log at all.
  EventLog() = default;
  // Appends to path (made 0644 when missing; opened without waiting, so a FIFO
  // cannot hold the program). Throws PlatformError "<path>: <reason>".
  static EventLog toFile(const std::string& path);
  // Standard error, as a service manager's journal takes it.
  static EventLog toStandardError();
  ~EventLog();
  EventLog(EventLog&& other) noexcept;
  EventLog& operator=(EventLog&& other) noexcept;
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  bool on() const { return fd_ >= 0; }
  // Whether the lines go to standard error, where a person sees them already.
  bool toStandardErrorStream() const { return fd_ == 2 && !owned_; }
  // Writes one line, in one write so that lines of two writers never mix. A log
  // that cannot be written is no reason to stop recording: failures are dropped.
  void write(std::string_view event) const;

  // "2026-12-13T21:40:05+01:00" for when, in the local time zone.
  static std::string timestamp(std::time_t when);

  // A count or a length as log lines give it: the shortest form, no blanks
  // ("4", "0.05", "-3").
  static std::string number(float value);

 private:
  explicit EventLog(int fd, bool owned) : fd_(fd), owned_(owned) {}
  int fd_ = -1;
  bool owned_ = false;
};

}  // namespace wx
