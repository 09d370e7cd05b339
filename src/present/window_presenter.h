// Shows the screen model in an SDL2 window at a whole-number scale and takes
// keys from it. Presenting is cheap when nothing changed, since every poll of
// the keyboard asks for it; every wait keeps the window responsive.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "present/presenter.h"
#include "present/window_frame.h"
#include "screen/console.h"

struct SDL_Window;
struct _XDisplay;

namespace wx {

struct SdlLibrary;

// What the process does when its connection to the display is lost, from inside
// Xlib, where no exception may pass and after which Xlib ends the process
// itself: it should end the program at once. Set before a window opens.
using DisplayLostHandler = void (*)() noexcept;
void setDisplayLostHandler(DisplayLostHandler handler);

class WindowPresenter : public Presenter {
 public:
  // Opens a window titled title at the given scale; at scale 0, the largest up
  // to kLargestFittingScale whose graphics screen fits the usable part of the
  // display. Throws PlatformError when SDL cannot open one (SDL missing, no
  // display, no video driver). While it is open, losing the connection to
  // the X server ends the program at once with status 1 (endProgramNow).
  WindowPresenter(const Console& console, const std::string& title, int scale);
  ~WindowPresenter() override;
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // Both throw Interrupted once the window has been closed.
  std::optional<std::uint8_t> pollKey() override;
  std::uint8_t waitKey() override;
  void refresh(bool force = false) override;
  bool waitReadable(int fd, int timeoutMs) override;
  // Closes the window.
  void shutdown() override;

  // Frames put on the screen so far.
  std::uint64_t framesShown() const { return frames_; }

  // Frames are at least this far apart unless forced.
  static constexpr std::chrono::milliseconds kFrameInterval{16};
  // Blinking colours and the cursor change this often.
  static constexpr std::chrono::milliseconds kBlinkInterval{500};
  // The largest scale chosen when none is given.
  static constexpr int kLargestFittingScale = 2;
  // Where the window's events come by no descriptor (not X11), the longest a
  // wait sleeps without looking at them.
  static constexpr int kEventWaitMs = 16;
  // Polling the keyboard looks at the window's events at most this often.
  static constexpr std::chrono::milliseconds kPumpInterval{4};

 private:
  using Clock = std::chrono::steady_clock;

  int fittingScale() const;
  void pumpEvents(Clock::time_point now);
  int msToNextFrame(Clock::time_point now) const;
  bool sleep(int fd, int timeoutMs);
  void refreshAt(Clock::time_point now, bool force);
  void present(bool blinkOn);
  void throwIfClosed() const;

  const Console& console_;
  const SdlLibrary* sdl_;
  int scale_;
  SDL_Window* window_ = nullptr;
  _XDisplay* xDisplay_ = nullptr;  // the X connection under the window, if X11
  int displayFd_ = -1;             // its descriptor, where the window's events arrive
  bool closed_ = false;       // the user closed the window
  bool watchingDisplay_ = false;  // a lost X connection ends the program through its frame
  bool repaintAll_ = true;    // the window's content is unknown
  bool shownValid_ = false;
  ScreenImage shown_;         // what the window shows
  ScreenImage next_;
  std::vector<std::uint32_t> frame_;  // shown_, scaled, as 0x00RRGGBB
  std::uint64_t shownRevision_ = 0;
  bool shownBlinkOn_ = true;
  bool blinkMatters_ = false;
  std::deque<std::uint8_t> keys_;
  Clock::time_point start_;
  Clock::time_point lastFrame_{};
  Clock::time_point lastPump_{};
  std::uint64_t frames_ = 0;
};

}  // namespace wx
