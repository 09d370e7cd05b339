// wx42's archive as a consumer of periods: every period goes to a thread of
// its own through a bounded queue, so storing never delays a data line. A slow
// or failing archive is logged once per spell; what it could not take waits in
// the queue and is stored when it works again, and what the queue cannot hold
// comes back from the data files at the next start. At the start, every data
// file of the station directory that the archive does not hold whole is
// imported, and a damaged archive is moved aside and made anew from them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "archive/archive.h"
#include "os/event_log.h"
#include "processing/period_consumer.h"

namespace wx {

struct ArchiveSettings {
  std::string path = "archive.sqlite";
  std::string station;          // empty: the configuration's name
  std::string directory = ".";  // the station directory, whose data files are caught up at the start
  std::size_t backlog = 20000;  // periods kept while the archive cannot take them
};

// The station a run's periods go under: the one asked for, else the
// configuration's name.
std::string archiveStation(const std::string& asked, const std::string& configFileName);

// Moves a damaged archive and the files SQLite keeps beside it to a free name
// beside it ("archive-1.sqlite"); returns that name. Throws PlatformError.
std::string moveArchiveAside(const std::string& path);

class ArchiveWriter : public PeriodConsumer {
 public:
  ArchiveWriter(ArchiveSettings settings, const EventLog& log);
  // The thread that stores starts with the first run handed over: a start
  // that ends at the dialog, or a run that records nothing, costs none.
  // Stores what is queued, for a few seconds at most (what is left comes from
  // the data files at the next start), and ends the thread.
  ~ArchiveWriter() override;
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  void runStarted(const RunStart& run) override;
  void periodClosed(const PeriodResult& period) override;

  // Tests: waits until everything handed over so far is stored, or until the
  // time is up; true when it is.
  bool waitStored(std::chrono::milliseconds limit);

 private:
  struct Item {
    std::shared_ptr<const RunInfo> run;  // a new run; else a period of the current one
    ArchivedPeriod period;
  };

  void startThread();  // the program's thread, before handing over an item
  void work();
  void open();
  void storeFront();
  void catchUp();
  void failed(const std::exception& e);

  const ArchiveSettings settings_;
  const EventLog& log_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable stored_;
  std::deque<Item> queue_;
  std::size_t periodsQueued_ = 0;
  std::size_t inFlight_ = 0;  // at the front of the queue: being stored now
  std::size_t handedOver_ = 0;  // items ever queued
  std::size_t done_ = 0;        // items stored or given up
  bool stopping_ = false;
  bool overflowing_ = false;
  std::atomic<bool> abandon_{false};  // ends a catch-up at the program's end

  // The writer thread's own.
  std::unique_ptr<Archive> archive_;
  std::optional<std::int64_t> run_;    // the current run's id; none: not archived
  std::shared_ptr<const RunInfo> runInfo_;
  bool catchUpDue_ = false;
  bool caughtUp_ = false;
  bool failing_ = false;
  std::size_t storedSinceFailure_ = 0;
  std::chrono::seconds retry_{1};

  std::thread thread_;
};

}  // namespace wx
