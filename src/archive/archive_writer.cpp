#include "archive/archive_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "archive/import.h"
#include "archive/stored_period.h"
#include "os/files.h"
#include "os/signals.h"
#include "recording/leftovers.h"

namespace wx {
namespace {

// What the program's end waits for the queue at most; the rest comes back
// from the data files at the next start.
constexpr auto kLastStores = std::chrono::seconds(5);
constexpr auto kLongestRetry = std::chrono::seconds(60);
// Periods stored together when several wait (after a failure, during a catch-up).
constexpr std::size_t kBatch = 500;

}  // namespace

std::string archiveStation(const std::string& asked, const std::string& configFileName) {
  return asked.empty() ? defaultStationName(configFileName) : asked;
}

std::string moveArchiveAside(const std::string& path) {
  const std::string moved = moveAside(path, path);
  // The journal beside the file belongs to it: it goes along.
  for (const char* companion : {"-wal", "-shm"}) {
    const std::string from = path + companion;
    if (::access(from.c_str(), F_OK) == 0) std::rename(from.c_str(), (moved + companion).c_str());
  }
  return moved;
}

ArchiveWriter::ArchiveWriter(ArchiveSettings settings, const EventLog& log)
    : settings_(std::move(settings)), log_(log) {}

void ArchiveWriter::startThread() {
  if (thread_.joinable()) return;
  const SignalsHeldForNewThreads mainThreadOnly;
  thread_ = std::thread([this] { work(); });
}

ArchiveWriter::~ArchiveWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  abandon_ = true;
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ArchiveWriter::runStarted(const RunStart& run) {
  auto info = std::make_shared<const RunInfo>(
      liveRunInfo(run, archiveStation(settings_.station, run.settings.configFileName)));
  startThread();
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back({std::move(info), {}});
  ++handedOver_;
  wake_.notify_one();
}

void ArchiveWriter::periodClosed(const PeriodResult& period) {
  ArchivedPeriod p = archivedPeriod(period);
  startThread();
  std::lock_guard<std::mutex> lock(mutex_);
  // The oldest period goes, unless the writer is storing it right now; a
  // run's start stays, the periods after it need it.
  const auto oldest = std::find_if(queue_.begin() + static_cast<std::ptrdiff_t>(inFlight_), queue_.end(),
                                   [](const Item& i) { return !i.run; });
  if (periodsQueued_ >= settings_.backlog && oldest != queue_.end()) {
    queue_.erase(oldest);
    --periodsQueued_;
    ++done_;
    if (!overflowing_) {
      log_.write("archive: more than " + std::to_string(settings_.backlog) +
                 " periods wait to be stored; the oldest are left to the data files, for the next start");
    }
    overflowing_ = true;
  }
  queue_.push_back({nullptr, p});
  ++periodsQueued_;
  ++handedOver_;
  wake_.notify_one();
}

bool ArchiveWriter::waitStored(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::size_t target = handedOver_;
  return stored_.wait_for(lock, limit, [&] { return done_ >= target; });
}

void ArchiveWriter::work() {
  const auto lastStores = [] { return std::chrono::steady_clock::now() + kLastStores; };
  std::optional<std::chrono::steady_clock::time_point> giveUpAt;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      const auto ready = [&] { return stopping_ || !queue_.empty() || catchUpDue_; };
      if (failing_ && !stopping_) {
        wake_.wait_for(lock, retry_, [&] { return stopping_; });
      } else {
        wake_.wait(lock, ready);
      }
      if (stopping_) {
        if (!giveUpAt) giveUpAt = lastStores();
        // At the end a failing archive is not waited for, nor a long queue.
        if (queue_.empty() || failing_ || std::chrono::steady_clock::now() > *giveUpAt) break;
      }
    }
    try {
      if (!archive_) open();
      storeFront();
      if (catchUpDue_ && !stopping_) catchUp();
      if (failing_) {
        log_.write("archive: " + settings_.path + " stores again; " + std::to_string(storedSinceFailure_) +
                   " periods that waited are stored");
      }
      failing_ = false;
      retry_ = std::chrono::seconds(1);
    } catch (const ArchiveError& e) {
      if (e.damaged() && archive_) {
        // Found damaged while in use: made anew like one found at the start.
        archive_.reset();
      }
      failed(e);
    } catch (const std::exception& e) {
      failed(e);
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (periodsQueued_ > 0) {
    log_.write("archive: " + std::to_string(periodsQueued_) +
               " periods not stored at the end; the next start takes them from the data files");
  }
  done_ += queue_.size();
  queue_.clear();
  periodsQueued_ = 0;
  stored_.notify_all();
}

void ArchiveWriter::open() {
  try {
    archive_ = std::make_unique<Archive>(settings_.path, Database::Access::ReadWrite, true);
  } catch (const ArchiveError& e) {
    if (!e.damaged()) throw;
    const std::string moved = moveArchiveAside(settings_.path);
    log_.write("archive: " + std::string(e.what()) + "; moved to " + moved +
               ", a new archive is made from the data files");
    archive_ = std::make_unique<Archive>(settings_.path, Database::Access::ReadWrite, true);
    // Every run stored so far is in the old file: the new one learns the
    // current run again and takes the rest from the data files.
    run_.reset();
    caughtUp_ = false;
    if (runInfo_) {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_front({runInfo_, {}});
      ++handedOver_;
    }
  }
}

// Stores the items at the front of the queue in one transaction: a run's start
// with the periods after it, or periods of the current run. They leave the
// queue only once committed.
void ArchiveWriter::storeFront() {
  for (;;) {
    std::shared_ptr<const RunInfo> run;
    std::vector<ArchivedPeriod> periods;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) return;
      auto it = queue_.begin();
      if (it->run) run = (it++)->run;
      for (; it != queue_.end() && !it->run && periods.size() < kBatch; ++it) periods.push_back(it->period);
      inFlight_ = periods.size() + (run ? 1 : 0);
    }
    // Whatever happens, the items are no longer being stored afterwards.
    struct Landed {
      ArchiveWriter& w;
      ~Landed() {
        std::lock_guard<std::mutex> lock(w.mutex_);
        w.inFlight_ = 0;
      }
    } landed{*this};
    std::optional<std::int64_t> id = run_;
    std::shared_ptr<const RunInfo> info = runInfo_;
    {
      Transaction t(archive_->db());
      if (run) {
        info = run;
        // A run without a data file has nothing to rebuild its periods from:
        // the archive holds only what the data files hold.
        id = run->dataFile.empty() ? std::nullopt : std::optional<std::int64_t>(archive_->addRun(*run));
      }
      if (id && !periods.empty()) archive_->store(*id, periods);
      t.commit();
    }
    if (run) {
      if (!id) log_.write("archive: this run records no data file; its periods are not archived");
      if (!caughtUp_) catchUpDue_ = true;
    }
    run_ = id;
    runInfo_ = info;
    if (failing_) storedSinceFailure_ += periods.size();
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(inFlight_));
    periodsQueued_ -= periods.size();
    done_ += inFlight_;
    inFlight_ = 0;
    if (queue_.empty()) overflowing_ = false;
    stored_.notify_all();
  }
}

// The data files of the station directory that the archive does not hold
// whole: the lines of runs that were not stored (a recorder killed, an archive
// that failed, the leftovers just recovered, a new archive), each told in the
// log. The current run's own file is left out: its lines come as periods.
void ArchiveWriter::catchUp() {
  if (!runInfo_) return;
  RunInfo defaults = *runInfo_;
  defaults.live = false;
  const int station = archive_->station(defaults.station);
  std::size_t files = 0;
  std::size_t lines = 0;
  for (const std::string& path : stationDataFiles(*archive_, station, settings_.directory, runInfo_->dataFile)) {
    if (abandon_) return;
    try {
      const ImportResult r = importDataFile(*archive_, path, defaults, &abandon_);
      if (r.alreadyHeld) continue;
      if (r.added > 0 || r.malformed > 0) log_.write("archive: " + importSummary(r));
      files += r.added > 0 ? 1 : 0;
      lines += r.added;
      storeFront();  // periods that came meanwhile wait no longer than a file
    } catch (const ArchiveError&) {
      throw;
    } catch (const PlatformError& e) {
      log_.write(std::string("archive: not imported: ") + e.what());
    }
  }
  if (abandon_) return;
  catchUpDue_ = false;
  caughtUp_ = true;
  if (lines > 0) {
    log_.write("archive: " + std::to_string(lines) + " lines of " + std::to_string(files) +
               " data files caught up");
  }
}

void ArchiveWriter::failed(const std::exception& e) {
  if (!failing_) {
    log_.write(std::string("archive: not stored: ") + e.what() +
               "; the recording goes on, and the periods are stored once the archive works again");
    storedSinceFailure_ = 0;
  } else {
    retry_ = std::min(retry_ * 2, std::chrono::seconds(kLongestRetry));
  }
  failing_ = true;
}

}  // namespace wx
