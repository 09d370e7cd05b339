// Snapshots handed to their writer thread. The screen is pictured here, on the
// program's thread, since the screen model is its alone; only the file is
// written on the other.
#include "app/snapshots.h"

#include <mutex>
#include <string>
#include <utility>

#include "base/errors.h"
#include "os/files.h"
#include "os/writer_thread.h"
#include "present/snapshot.h"

namespace wx {

// What the program's thread and the writer share.
struct Snapshots::State {
  WriteOutcome outcome;
  std::mutex mutex;
  // The newest screen not yet written (one file, replaced each time).
  std::string path;
  std::string bytes;
  bool waiting = false;

  void write(const std::string& to, const std::string& picture) {
    try {
      replaceFile(to, picture);
      outcome.set({});
    } catch (const std::exception& e) {
      outcome.set(e.what());
    }
  }
  void writeWaiting() {
    std::string to, picture;
    {
      std::lock_guard lock(mutex);
      to = std::move(path);
      picture = std::move(bytes);
      waiting = false;
    }
    write(to, picture);
  }
};

Snapshots::Snapshots(const Console& console, const PlatformOptions& options, const EventLog& log)
    : console_(console), options_(options), log_(log), state_(std::make_shared<State>()) {
  if (!options_.snapshotPath.empty()) writer_ = std::make_unique<WriterThread>(kQueuedSeries);
}

Snapshots::~Snapshots() = default;

void Snapshots::reportFailures() {
  if (const auto change = state_->outcome.change()) {
    log_.write(change->empty() ? "snapshot written again to " + options_.snapshotPath
                               : "snapshot not written: " + *change);
  }
}

void Snapshots::take() {
  if (!writer_) return;
  reportFailures();
  const std::string path =
      options_.snapshotSeries ? numberedSnapshotPath(options_.snapshotPath, ++taken_) : options_.snapshotPath;
  std::string bytes;
  try {
    bytes = snapshotBytes(console_, path);
  } catch (const PlatformError& e) {
    state_->outcome.set(e.what());
    return;
  }
  if (options_.snapshotSeries) {
    auto state = state_;
    if (!writer_->post([state, path, bytes = std::move(bytes)] { state->write(path, bytes); })) {
      if (dropped_++ == 0) log_.write("snapshot " + path + " dropped: the snapshots before it are not written yet");
    } else {
      dropped_ = 0;
    }
    return;
  }
  std::lock_guard lock(state_->mutex);
  state_->path = path;
  state_->bytes = std::move(bytes);
  if (state_->waiting) return;  // the job already waiting takes this screen
  state_->waiting = true;
  auto state = state_;
  if (!writer_->post([state] { state->writeWaiting(); })) state_->waiting = false;
}

void Snapshots::takeLast(const Deadline& deadline) {
  if (!writer_) return;
  take();
  if (!writer_->settle(deadline)) {
    throw PlatformError(options_.snapshotPath + ": the last snapshot could not be written in time");
  }
  if (const std::string failure = state_->outcome.latest(); !failure.empty()) throw PlatformError(failure);
}

bool Snapshots::settle(const Deadline& deadline) const { return !writer_ || writer_->settle(deadline); }

}  // namespace wx
