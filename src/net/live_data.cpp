#include "net/live_data.h"

namespace wx {

LiveData::LiveData() : channels_(std::make_shared<ReportChannels>()) {}

void LiveData::startRun(ReportChannels channels) {
  auto shared = std::make_shared<const ReportChannels>(std::move(channels));
  std::lock_guard<std::mutex> lock(mutex_);
  channels_ = std::move(shared);
  // Readers that hold the old blocks keep them; this run starts new ones.
  blocks_.clear();
  count_ = 0;
  json_.reset();
  ++periodVersion_;
}

void LiveData::addPeriod(StoredPeriod period, std::string json) {
  auto shared = std::make_shared<const std::string>(std::move(json));
  std::shared_ptr<Block> fresh;
  if (count_ % kBlockSize == 0) fresh = std::make_shared<Block>();  // allocated outside the lock
  // Only this thread writes, and it writes the slot past count_, which no
  // reader looks at until the count below says so.
  Block& block = fresh ? *fresh : *blocks_.back();
  block[count_ % kBlockSize] = std::move(period);
  std::lock_guard<std::mutex> lock(mutex_);
  if (fresh) blocks_.push_back(std::move(fresh));
  ++count_;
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

LiveData::Periods LiveData::periods() const {
  Periods p;
  std::lock_guard<std::mutex> lock(mutex_);
  p.channels = channels_;
  p.blocks.assign(blocks_.begin(), blocks_.end());
  p.count = count_;
  return p;
}

LiveData::Screen LiveData::screen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {screen_, screenVersion_};
}

}  // namespace wx
