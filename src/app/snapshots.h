// --snapshot FILE: the screen written after every period and at the end. The
// writing is done on a thread of its own (os/writer_thread.h), so a snapshot
// whose reader stalls (a FIFO, a hung network disk) never holds up the
// recording; a snapshot that cannot be written is logged, not fatal, until the
// last one at the end.
#pragma once

#include <memory>

#include "app/options.h"
#include "os/deadline.h"
#include "os/event_log.h"
#include "screen/console.h"

namespace wx {

class WriterThread;

class Snapshots {
 public:
  Snapshots(const Console& console, const PlatformOptions& options, const EventLog& log);
  ~Snapshots();
  Snapshots(const Snapshots&) = delete;
  Snapshots& operator=(const Snapshots&) = delete;

  // Takes the screen now, if --snapshot asked for it, and hands it over to be
  // written: with --snapshot-series into a file of its own, else in place of
  // one that is still waiting. Never waits. A snapshot that cannot be written
  // is logged, once until one can be written again.
  void take();
  // The last snapshot, at the end: taken as take does, then waited for until
  // deadline. Throws PlatformError "<path>: <reason>" when it could not be
  // written, or not in that time.
  void takeLast(const Deadline& deadline);
  // Waits until the snapshots handed over are written (or have failed); true
  // when they are.
  bool settle(const Deadline& deadline) const;

  // Snapshots of a series that may wait at once; more are dropped and logged.
  static constexpr std::size_t kQueuedSeries = 256;

 private:
  struct State;
  void reportFailures();

  const Console& console_;
  const PlatformOptions& options_;
  const EventLog& log_;
  int taken_ = 0;
  std::shared_ptr<State> state_;
  std::unique_ptr<WriterThread> writer_;
  int dropped_ = 0;       // of a series, since the last that was handed over
};

}  // namespace wx
