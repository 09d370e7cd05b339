#include "present/window_presenter.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "os/deadline.h"
#include "os/sdl_library.h"
#include "os/signals.h"
#include "present/window_keys.h"

namespace wx {
namespace {

// Xlib tells of a lost connection to the X server (the server ended, the
// network went) only through its I/O error handler, and ends the process with
// status 1 when the handler returns, without the last copy of the recording.
// The handler is one for the whole process, like a signal's, so it is set
// while a window is open and the previous one put back afterwards.
XIOErrorHandler gPreviousDisplayLossHandler = nullptr;
DisplayLostHandler gDisplayLost = nullptr;

extern "C" int onDisplayLost(Display*) {
  // No exception may pass through Xlib, and no call may go back into it.
  if (gDisplayLost) gDisplayLost();
  return 0;
}

// Pixel rows looked at together for changes: one row of text cells.
int bandHeight(const Console& console) {
  return console.mode() == ScreenMode::Text ? kTextCellHeight : kGraphicsCellHeight;
}

// First and one past the last column where two rows differ; equal rows give an empty range.
void differingColumns(const std::uint8_t* a, const std::uint8_t* b, int width, int& first, int& end) {
  if (std::memcmp(a, b, static_cast<std::size_t>(width)) == 0) return;
  int lo = 0;
  while (a[lo] == b[lo]) ++lo;
  int hi = width;
  while (a[hi - 1] == b[hi - 1]) --hi;
  first = std::min(first, lo);
  end = std::max(end, hi);
}

}  // namespace

void setDisplayLostHandler(DisplayLostHandler handler) { gDisplayLost = handler; }

WindowPresenter::WindowPresenter(const Console& console, const std::string& title, int scale)
    : console_(console), sdl_(sdlLibrary()), scale_(scale) {
  if (!sdl_) throw PlatformError("window: SDL2 (libSDL2-2.0.so.0) cannot be loaded");
  // The program's own handlers turn Ctrl-C and SIGTERM into its normal end.
  sdl_->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A recorder runs for days; the screen saver may blank the screen meanwhile.
  sdl_->setHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A window among others, not a game: the desktop's compositor stays on.
  sdl_->setHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (sdl_->initSubSystem(SDL_INIT_VIDEO) != 0) throw PlatformError(std::string("window: ") + sdl_->getError());
  // On X11 a copy through shared memory costs less than a GL context for a
  // picture that changes a few times a second, and works alike under Xvfb.
  const char* driver = sdl_->getCurrentVideoDriver();
  const bool x11 = driver && std::strcmp(driver, "x11") == 0;
  if (x11) sdl_->setHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (scale_ <= 0) scale_ = fittingScale();
  window_ = sdl_->createWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               frameWidth(console_, scale_), frameHeight(console_, scale_), SDL_WINDOW_SHOWN);
  if (!window_) {
    const std::string reason = sdl_->getError();
    sdl_->quitSubSystem(SDL_INIT_VIDEO);
    throw PlatformError("window: " + reason);
  }
  const XlibLibrary* xlib = x11 ? xlibLibrary() : nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (xlib && sdl_->getWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
    xDisplay_ = info.info.x11.display;
    displayFd_ = xlib->connectionNumber(xDisplay_);
    gPreviousDisplayLossHandler = xlib->setIOErrorHandler(onDisplayLost);
    watchingDisplay_ = true;
  }
  sdl_->startTextInput();
  start_ = Clock::now();
  try {
    refresh(true);
  } catch (...) {
    shutdown();
    throw;
  }
}

int WindowPresenter::fittingScale() const {
  SDL_Rect usable{};
  if (sdl_->getDisplayUsableBounds(0, &usable) != 0) return kLargestFittingScale;
  // The graphics screen is the larger one: the window grows to it.
  int scale = kLargestFittingScale;
  while (scale > 1 && (Console::kWidth * scale > usable.w || Console::kHeight * scale > usable.h)) --scale;
  return scale;
}

WindowPresenter::~WindowPresenter() { shutdown(); }

void WindowPresenter::shutdown() {
  if (!window_) return;
  sdl_->stopTextInput();
  sdl_->destroyWindow(window_);
  window_ = nullptr;
  xDisplay_ = nullptr;
  displayFd_ = -1;
  sdl_->quitSubSystem(SDL_INIT_VIDEO);
  if (watchingDisplay_) {
    xlibLibrary()->setIOErrorHandler(gPreviousDisplayLossHandler);
    watchingDisplay_ = false;
  }
}

void WindowPresenter::throwIfClosed() const {
  if (closed_) throw Interrupted{};
}

void WindowPresenter::pumpEvents(Clock::time_point now) {
  lastPump_ = now;
  if (!window_) return;
  sdl_->pumpEvents();
  SDL_Event e;
  while (sdl_->peepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          closed_ = true;
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   e.window.event == SDL_WINDOWEVENT_RESTORED) {
          repaintAll_ = true;
        }
        break;
      case SDL_KEYDOWN:
        if (auto key = windowSpecialKey(e.key.keysym.sym)) keys_.push_back(*key);
        break;
      case SDL_TEXTINPUT:
        for (std::uint8_t key : windowTextKeys(e.text.text)) keys_.push_back(key);
        break;
      default:
        break;
    }
  }
  // Gone at once; the program ends at its next look at the keyboard or wait.
  if (closed_) sdl_->hideWindow(window_);
}

void WindowPresenter::refresh(bool force) { refreshAt(Clock::now(), force); }

void WindowPresenter::refreshAt(Clock::time_point now, bool force) {
  if (!window_ || closed_) return;
  const bool blinkOn = (now - start_) / kBlinkInterval % 2 == 0;
  const bool changed = repaintAll_ || !shownValid_ || console_.revision() != shownRevision_ ||
                       (blinkMatters_ && blinkOn != shownBlinkOn_);
  if (!changed) return;
  if (!force && now - lastFrame_ < kFrameInterval) return;  // the next poll or wait comes back for it
  lastFrame_ = now;
  present(blinkOn);
}

void WindowPresenter::present(bool blinkOn) {
  const std::uint64_t revision = console_.revision();
  windowImage(console_, blinkOn, next_);
  const int width = frameWidth(console_, scale_);
  const int height = frameHeight(console_, scale_);
  if (!shownValid_ || next_.height != shown_.height) {
    // The text and the graphics screen differ in height: the window follows.
    int w = 0, h = 0;
    sdl_->getWindowSize(window_, &w, &h);
    if (w != width || h != height) {
      sdl_->setWindowSize(window_, width, height);
      // Grown to the graphics screen, it is centred again so that it stays
      // on the screen as a whole.
      if (w < width || h < height) {
        const int display = std::max(0, sdl_->getWindowDisplayIndex(window_));
        sdl_->setWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
      }
    }
    repaintAll_ = true;
  }
  SDL_Surface* surface = sdl_->getWindowSurface(window_);
  if (!surface) return;  // not now (a minimised window on some systems): repaintAll_ stays to try again

  frame_.resize(static_cast<std::size_t>(width) * height);
  std::vector<SDL_Rect> rects;
  const int band = bandHeight(console_);
  for (int y0 = 0; y0 < next_.height; y0 += band) {
    const int y1 = std::min(y0 + band, next_.height);
    int first = next_.width, end = 0;
    if (repaintAll_) {
      first = 0;
      end = next_.width;
    } else {
      for (int y = y0; y < y1; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * next_.width;
        differingColumns(&next_.pixels[at], &shown_.pixels[at], next_.width, first, end);
      }
    }
    if (first >= end) continue;
    scaleRows(next_, scale_, y0, y1, &frame_[static_cast<std::size_t>(y0) * scale_ * width]);
    SDL_Rect r{first * scale_, y0 * scale_, (end - first) * scale_, (y1 - y0) * scale_};
    // A window manager may have given the window another size; show what fits.
    r.w = std::min(r.w, surface->w - r.x);
    r.h = std::min(r.h, surface->h - r.y);
    if (r.w > 0 && r.h > 0) rects.push_back(r);
  }

  if (SDL_MUSTLOCK(surface)) sdl_->lockSurface(surface);
  if (repaintAll_ && (surface->w > width || surface->h > height)) sdl_->fillRect(surface, nullptr, 0);
  const int bytesPerPixel = surface->format->BytesPerPixel;
  for (const SDL_Rect& r : rects) {
    const std::uint32_t* src = &frame_[static_cast<std::size_t>(r.y) * width + r.x];
    auto* dst = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(r.y) * surface->pitch +
                static_cast<std::ptrdiff_t>(r.x) * bytesPerPixel;
    sdl_->convertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, src, width * 4, surface->format->format, dst, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) sdl_->unlockSurface(surface);
  const bool updated = repaintAll_ ? sdl_->updateWindowSurface(window_) == 0
                                   : rects.empty() || sdl_->updateWindowSurfaceRects(window_, rects.data(),
                                                                                    static_cast<int>(rects.size())) == 0;
  if (!updated) return;  // try again with everything
  if (repaintAll_ || !rects.empty()) ++frames_;

  std::swap(shown_, next_);
  shownValid_ = true;
  repaintAll_ = false;
  shownRevision_ = revision;
  shownBlinkOn_ = blinkOn;
  blinkMatters_ = blinkShows(console_);
}

std::optional<std::uint8_t> WindowPresenter::pollKey() {
  throwIfStopRequested();
  throwIfClosed();
  const auto now = Clock::now();
  // Every byte read polls the keyboard: looking at the window's events each
  // time would cost more than the reading.
  if (now - lastPump_ >= kPumpInterval) pumpEvents(now);
  throwIfClosed();
  refreshAt(now, false);
  if (keys_.empty()) return std::nullopt;
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

std::uint8_t WindowPresenter::waitKey() {
  for (;;) {
    throwIfStopRequested();
    throwIfClosed();
    const auto now = Clock::now();
    pumpEvents(now);
    throwIfClosed();
    if (!keys_.empty()) {
      const std::uint8_t key = keys_.front();
      keys_.pop_front();
      return key;
    }
    refreshAt(now, false);
    sleep(-1, -1);
  }
}

bool WindowPresenter::waitReadable(int fd, int timeoutMs) {
  const Deadline deadline(timeoutMs);
  for (;;) {
    throwIfClosed();
    const auto now = Clock::now();
    pumpEvents(now);
    throwIfClosed();
    refreshAt(now, false);
    if (sleep(fd, deadline.msLeft())) return true;
    if (deadline.passed()) return false;
  }
}

// Until the window has to be drawn again: the frame put off by the frame
// cap, or the next change of the blink phase; -1: nothing to draw.
int WindowPresenter::msToNextFrame(Clock::time_point now) const {
  using std::chrono::ceil;
  using std::chrono::milliseconds;
  if (!window_ || closed_) return -1;
  if (repaintAll_ || !shownValid_ || console_.revision() != shownRevision_) {
    return static_cast<int>(std::max<milliseconds::rep>(0, ceil<milliseconds>(lastFrame_ + kFrameInterval - now).count()));
  }
  if (!blinkMatters_) return -1;
  const auto phases = (now - start_) / kBlinkInterval + 1;
  return static_cast<int>(std::max<milliseconds::rep>(0, ceil<milliseconds>(start_ + phases * kBlinkInterval - now).count()));
}

// Sleeps until fd is readable, the window has news, the window must be drawn
// or timeoutMs (-1: no limit) has passed. Returns whether fd is readable.
bool WindowPresenter::sleep(int fd, int timeoutMs) {
  int wait = msToNextFrame(Clock::now());
  if (timeoutMs >= 0 && (wait < 0 || timeoutMs < wait)) wait = timeoutMs;
  // Events already read from the connection, or put into SDL's queue by SDL
  // itself, would not wake the poll below.
  if (window_ && sdl_->peepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) wait = 0;
  if (displayFd_ < 0) {
    // Events come by no descriptor: look at them between slices.
    if (window_ && (wait < 0 || wait > kEventWaitMs)) wait = kEventWaitMs;
    return waitFdReadable(fd, wait);
  }
  if (xlibLibrary()->eventsQueued(xDisplay_, QueuedAlready) > 0) wait = 0;
  return waitFdsReadable(fd, displayFd_, wait).first;
}

}  // namespace wx
