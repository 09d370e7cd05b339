// A write to a file that a user names (the event log, the snapshot, the file of
// period JSON) may wait as long as its reader likes: a FIFO whose reader has
// stalled, a terminal on hold, a network disk that hangs. Such writes are done
// here, on a thread of their own, through a bounded queue: whoever hands one
// over never waits, and one that finds the queue full is dropped for the
// caller to count. So nothing a reader does can hold up the recording or keep
// a stop signal from ending the program.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "os/deadline.h"

namespace wx {

class WriterThread {
 public:
  using Job = std::function<void()>;

  // capacity: how many jobs may wait at once. The thread takes no signals:
  // they stay with the program's own thread, whose waits watch for them.
  explicit WriterThread(std::size_t capacity);
  // Gives the jobs handed over so far a short while (kLastWait) to finish; a
  // job still stuck then is left to the end of the process, with what it
  // holds.
  ~WriterThread();
  WriterThread(const WriterThread&) = delete;
  WriterThread& operator=(const WriterThread&) = delete;

  static constexpr int kLastWaitMs = 100;

  // Queues job, which must own everything it uses (it may outlive this
  // object). Never waits: returns false, dropping the job, when capacity jobs
  // wait already. A job that throws is taken as done.
  bool post(Job job);

  // Waits until every job handed over before has run, or until deadline;
  // true when they have.
  bool settle(const Deadline& deadline) const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// How the writes of one file are going, set by the jobs on the writer's thread
// and taken by the program's thread to tell the log: a file that begins to
// fail is told once, and again when it works again.
class WriteOutcome {
 public:
  // On the writer's thread: how a write ended; empty: it worked.
  void set(const std::string& failure);
  // On the program's thread: the first failure since the writes last worked,
  // when it has not been told yet; an empty text when the writes work again
  // after a failure was told; nothing when there is nothing new to tell.
  std::optional<std::string> change();
  // How the latest write ended; empty: it worked (or there was none).
  std::string latest() const;

 private:
  mutable std::mutex mutex_;
  std::string first_;   // the first failure not told yet
  std::string latest_;
  bool told_ = false;   // a failure was told and no write has worked since
};

}  // namespace wx
