#include "os/pace.h"

#include <algorithm>

namespace wx {

Pace::Pace(Waiter& waiter, float setsPerSecond, std::function<Clock::time_point()> now) {
  if (!(setsPerSecond > 0)) return;
  waiter_ = &waiter;
  now_ = std::move(now);
  interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / setsPerSecond));
  catchUp_ = std::max<Clock::duration>(interval_, kCatchUp);
  next_ = now_();
}

void Pace::beforeSet() {
  if (!waiter_) return;
  // The waiter counts in whole milliseconds: a set whose turn is less than one
  // away goes now. Rounding the wait up instead would make every set late and
  // the rate fall short (at 1000 a second, 885); going early keeps the turns
  // where they are, so the rate is the one asked for, in bursts above 1000.
  auto now = now_();
  for (auto left = next_ - now; left >= std::chrono::milliseconds(1); left = next_ - now) {
    waiter_->waitReadable(-1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
    now = now_();
  }
  // A program held up (a redraw, a slow disk) catches up for a moment's worth
  // of sets at most, then goes on from now.
  next_ = std::max(next_ + interval_, now - catchUp_);
}

}  // namespace wx
