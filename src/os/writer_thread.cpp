// The writer thread and its queue. What the thread and its owner share lives
// apart from both, so a thread left stuck in a write at the end still has it.
#include "os/writer_thread.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "os/signals.h"

namespace wx {

struct WriterThread::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> queue;
  std::size_t capacity = 0;
  std::uint64_t posted = 0;  // jobs taken into the queue
  std::uint64_t done = 0;    // of those, run to their end
  bool stopping = false;
  bool finished = false;     // the thread has left its loop

  void loop() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || !queue.empty(); });
      if (queue.empty()) break;  // stopping, with nothing left to do
      Job job = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      try {
        job();
      } catch (...) {
        // A job reports its own failures; one that escapes ends only that job.
      }
      job = nullptr;  // what it held goes before it counts as done
      lock.lock();
      ++done;
      changed.notify_all();
    }
    finished = true;
    changed.notify_all();
  }
};

WriterThread::WriterThread(std::size_t capacity) : shared_(std::make_shared<Shared>()) {
  shared_->capacity = capacity;
  const SignalsHeldForNewThreads mainThreadOnly;
  std::thread([shared = shared_] { shared->loop(); }).detach();
}

WriterThread::~WriterThread() {
  std::unique_lock lock(shared_->mutex);
  shared_->stopping = true;
  shared_->changed.notify_all();
  // The thread is detached from the start: when it finishes in time it is
  // gone for good, and when it does not, the process ends it. With every job
  // done it has nothing left but to leave, which it does without us.
  shared_->changed.wait_for(lock, std::chrono::milliseconds(kLastWaitMs),
                            [&] { return shared_->finished || shared_->done == shared_->posted; });
}

bool WriterThread::post(Job job) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->queue.size() >= shared_->capacity) return false;
  shared_->queue.push_back(std::move(job));
  ++shared_->posted;
  shared_->changed.notify_all();
  return true;
}

bool WriterThread::settle(const Deadline& deadline) const {
  std::unique_lock lock(shared_->mutex);
  const std::uint64_t target = shared_->posted;
  const auto settled = [&] { return shared_->done >= target; };
  while (!settled()) {
    const int left = deadline.msLeft();
    if (left == 0) return false;
    if (left < 0) {
      shared_->changed.wait(lock);
    } else {
      shared_->changed.wait_for(lock, std::chrono::milliseconds(left));
    }
  }
  return true;
}

void WriteOutcome::set(const std::string& failure) {
  std::lock_guard lock(mutex_);
  latest_ = failure;
  if (failure.empty()) return;
  if (first_.empty() && !told_) first_ = failure;
}

std::optional<std::string> WriteOutcome::change() {
  std::lock_guard lock(mutex_);
  if (!first_.empty()) {
    told_ = true;
    return std::exchange(first_, {});
  }
  if (told_ && latest_.empty()) {
    told_ = false;
    return std::string();
  }
  return std::nullopt;
}

std::string WriteOutcome::latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

}  // namespace wx
