// The log a service keeps: one English line per event, each beginning with the
// local time in ISO 8601 with its offset from UTC. The screen keeps its German
// texts; this is for whoever reads the journal or a log file later.
//
// Whoever reads the log cannot hold the program up: the lines are written on
// a thread of their own (os/writer_thread.h). Lines that find its queue full,
// or that the log does not take (a FIFO without a reader, a full disk), are
// dropped and counted, and the next line that gets through is preceded by one
// that says how many were lost.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "os/deadline.h"

namespace wx {

class WriterThread;

class EventLog {
 public:
  // No log at all.
  EventLog();
  // Appends to path (made 0644 when missing), opened without waiting. A FIFO
  // without a reader is taken: its lines are lost until a reader comes. At
  // every line the path is looked at again: a log that has been moved or
  // removed (rotated) is opened anew at its path. Throws PlatformError
  // "<path>: <reason>" when path cannot be opened now.
  static EventLog toFile(const std::string& path);
  // Standard error, as a service manager's journal takes it.
  static EventLog toStandardError();
  // Waits for the lines written so far as ~WriterThread does.
  ~EventLog();
  EventLog(EventLog&& other) noexcept;
  EventLog& operator=(EventLog&& other) noexcept;
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  bool on() const;
  // Whether the lines go to standard error, where a person sees them already.
  bool toStandardErrorStream() const;
  // Hands one line over to be written, in one write so that lines of two
  // writers never mix. Never waits; safe from any thread. A log that cannot
  // be written is no reason to stop recording: its lines are counted as lost.
  void write(std::string_view event) const;
  // Waits until the lines written so far are out (or lost), or until
  // deadline; true when they are.
  bool settle(const Deadline& deadline) const;

  // Lines the queue holds at most; more are lost until it has room.
  static constexpr std::size_t kQueuedLines = 1000;

  // "2026-12-13T21:40:05+01:00" for when, in the local time zone.
  static std::string timestamp(std::time_t when);

  // A count or a length as log lines give it: the shortest form, no blanks
  // ("4", "0.05", "-3").
  static std::string number(float value);

 private:
  struct Sink;
  EventLog(std::shared_ptr<Sink> sink);
  std::shared_ptr<Sink> sink_;
  std::unique_ptr<WriterThread> writer_;
};

// Writes text to standard error unless that would wait longer than waitMs (a
// reader that has stalled): the program's last line must not keep it from
// ending. Returns whether it was written.
bool writeToStandardError(std::string_view text, int waitMs);

}  // namespace wx
