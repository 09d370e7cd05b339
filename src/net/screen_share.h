// Hands the screen to the network outputs from the main cycle's thread. It sits
// in front of the keyboard, which the program asks for keys many times a second
// in every state (dialog, periods, alarms): when the screen changed, a picture
// of it is taken there, at most twice a second.
#pragma once

#include <chrono>
#include <cstdint>

#include "net/live_data.h"
#include "screen/console.h"
#include "screen/keyboard.h"

namespace wx {

class ScreenShare : public Keyboard {
 public:
  static constexpr std::chrono::milliseconds kInterval{500};

  ScreenShare(Keyboard& keys, const Console& console, LiveData& data) : keys_(keys), console_(console), data_(data) {}

  std::optional<std::uint8_t> pollKey() override {
    // An unpaced test run polls hundreds of thousands of times a second: the
    // clock is read on every eighth poll only.
    if ((++polls_ & 7u) == 0) share();
    return keys_.pollKey();
  }
  std::optional<std::uint8_t> pollWaitingKey() override { return keys_.pollWaitingKey(); }
  std::uint8_t waitKey() override {
    share();
    return keys_.waitKey();
  }
  bool attended() override { return keys_.attended(); }

  // Takes a picture now if the screen changed and the last one is old enough.
  void share();

 private:
  Keyboard& keys_;
  const Console& console_;
  LiveData& data_;
  std::uint64_t sharedRevision_ = ~std::uint64_t{0};
  std::chrono::steady_clock::time_point sharedAt_{};
  unsigned polls_ = 0;
};

}  // namespace wx
