#include "os/pace.h"

#include <algorithm>

namespace wx {

Pace::Pace(Waiter& waiter, float setsPerSecond) {
  if (!(setsPerSecond > 0)) return;
  waiter_ = &waiter;
  interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / setsPerSecond));
  next_ = Clock::now();
}

void Pace::beforeSet() {
  if (!waiter_) return;
  for (auto now = Clock::now(); now < next_; now = Clock::now()) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next_ - now).count();
    waiter_->waitReadable(-1, static_cast<int>(ms) + 1);
  }
  // A program held up (a redraw, a slow disk) catches up by at most one set.
  next_ = std::max(next_ + interval_, Clock::now() - interval_);
}

}  // namespace wx
