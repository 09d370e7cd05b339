#include "present/window_presenter.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "os/deadline.h"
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
    : console_(console), scale_(std::max(1, scale)) {
  // The program's own handlers turn Ctrl-C and SIGTERM into its normal end.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A recorder runs for days; the screen saver may blank the screen meanwhile.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A window among others, not a game: the desktop's compositor stays on.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw PlatformError(std::string("window: ") + SDL_GetError());
  // On X11 a copy through shared memory costs less than a GL context for a
  // picture that changes a few times a second, and works alike under Xvfb.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             frameWidth(console_, scale_), frameHeight(console_, scale_), SDL_WINDOW_SHOWN);
  if (!window_) {
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw PlatformError("window: " + reason);
  }
  if (driver && std::strcmp(driver, "x11") == 0) {
    gPreviousDisplayLossHandler = XSetIOErrorHandler(onDisplayLost);
    watchingDisplay_ = true;
  }
  SDL_StartTextInput();
  start_ = Clock::now();
  try {
    refresh(true);
  } catch (...) {
    shutdown();
    throw;
  }
}

WindowPresenter::~WindowPresenter() { shutdown(); }

void WindowPresenter::shutdown() {
  if (!window_) return;
  SDL_StopTextInput();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (watchingDisplay_) {
    XSetIOErrorHandler(gPreviousDisplayLossHandler);
    watchingDisplay_ = false;
  }
}

void WindowPresenter::throwIfClosed() const {
  if (closed_) throw Interrupted{};
}

void WindowPresenter::pumpEvents(Clock::time_point now) {
  lastPump_ = now;
  if (!window_) return;
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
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
  if (closed_) SDL_HideWindow(window_);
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
    // The text and the graphics screen differ in height, as the monitor's modes did.
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w != width || h != height) SDL_SetWindowSize(window_, width, height);
    repaintAll_ = true;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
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

  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (repaintAll_ && (surface->w > width || surface->h > height)) SDL_FillRect(surface, nullptr, 0);
  const int bytesPerPixel = surface->format->BytesPerPixel;
  for (const SDL_Rect& r : rects) {
    const std::uint32_t* src = &frame_[static_cast<std::size_t>(r.y) * width + r.x];
    auto* dst = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(r.y) * surface->pitch +
                static_cast<std::ptrdiff_t>(r.x) * bytesPerPixel;
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, src, width * 4, surface->format->format, dst, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  const bool updated = repaintAll_ ? SDL_UpdateWindowSurface(window_) == 0
                                   : rects.empty() || SDL_UpdateWindowSurfaceRects(window_, rects.data(),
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
    pumpEvents(Clock::now());
    throwIfClosed();
    if (!keys_.empty()) {
      const std::uint8_t key = keys_.front();
      keys_.pop_front();
      return key;
    }
    waitReadable(-1, kEventWaitMs);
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
    // The window's events come by no descriptor: look at them between slices.
    const int left = deadline.msLeft();
    const int wait = left < 0 ? kEventWaitMs : std::min(left, kEventWaitMs);
    if (waitFdReadable(fd, wait)) return true;
    if (deadline.passed()) return false;
  }
}

}  // namespace wx
