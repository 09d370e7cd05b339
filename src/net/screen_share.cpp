/*
 * Takes a picture of the console when its revision has changed and hands it to the live data.
 */
#include "net/screen_share.h"

#include <memory>

#include "present/snapshot.h"

namespace wx {

void ScreenShare::share() {
  if (console_.revision() == sharedRevision_) return;
  const auto now = std::chrono::steady_clock::now();
  // sharedRevision_ stays as it was, so a later call still sees the change.
  if (now - sharedAt_ < kInterval) return;
  sharedAt_ = now;
  sharedRevision_ = console_.revision();
  data_.setScreen(std::make_shared<const ScreenImage>(snapshotImage(console_)));
}

}  // namespace wx
