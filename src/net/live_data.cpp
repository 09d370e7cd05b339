/*
 * Keeps the newest period text and screen behind one mutex and hands each out together with its
 * version number, so a reader never pairs one value with another's number.
 */
#include "net/live_data.h"

namespace wx {

void LiveData::startRun() {
  std::lock_guard<std::mutex> lock(mutex_);
  json_.reset();
  // Counted on, not reset: after version 7 a new run stands at 8 without text, and its first
  // period gets 9.
  ++periodVersion_;
}

void LiveData::setPeriod(std::string json) {
  auto shared = std::make_shared<const std::string>(std::move(json));  // made outside the lock
  std::lock_guard<std::mutex> lock(mutex_);
  json_ = std::move(shared);
  ++periodVersion_;
}

void LiveData::setScreen(std::shared_ptr<const ScreenImage> image) {
  std::lock_guard<std::mutex> lock(mutex_);
  screen_ = std::move(image);
  ++screenVersion_;
}

LiveData::Current LiveData::current() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {json_, periodVersion_};
}

LiveData::Screen LiveData::screen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {screen_, screenVersion_};
}

}  // namespace wx
