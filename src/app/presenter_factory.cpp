/*
 * Settles which presenter to build from the display option, the environment and the standard
 * streams. An empty option tries a window first and, failing that, is resolved to a word by
 * looking at standard input and output. That word, or the one given, then picks the class in one
 * chain of tests at the end. makePresenter wraps the choice and passes on one more setting before
 * handing the object out.
 */
#include "app/presenter_factory.h"

#include <unistd.h>

#include <cstdlib>

#include "base/errors.h"
#include "present/headless_presenter.h"
#include "present/terminal_presenter.h"
#include "present/window_presenter.h"

namespace wx {
namespace {

bool displayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    // A variable set to the empty string counts as not set.
    if (value && *value) return true;
  }
  return false;
}

// Both ends must be terminals: with output piped to a file, isatty(1) is 0 and the answer is
// "headless".
std::string withoutWindow() { return isatty(0) && isatty(1) ? "terminal" : "headless"; }

std::unique_ptr<Presenter> choosePresenter(const PlatformOptions& options, const Console& console,
                                           const std::string& title, std::string* notice) {
  std::string display = options.display;
  if (display.empty()) {
    if (displayAvailable()) {
      try {
        // Only here is a PlatformError from the window swallowed; with "window" given explicitly,
        // the same failure below reaches the caller.
        return std::make_unique<WindowPresenter>(console, title, options.scale);
      } catch (const PlatformError&) {
        // A display that cannot be reached leaves the terminal or nothing.
      }
    }
    display = withoutWindow();
  } else if (display == "window" && !displayAvailable()) {
    // Overwriting display lets the tests below build the replacement, whether or not the caller
    // passed a notice to fill.
    display = withoutWindow();
    if (notice) {
      const std::string instead = display == "terminal" ? "the screen in the terminal" : "nothing (headless)";
      *notice = "--display window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); showing " + instead +
                " instead";
    }
  }
  if (display == "window") return std::make_unique<WindowPresenter>(console, title, options.scale);
  if (display == "terminal") return std::make_unique<TerminalPresenter>(console);
  if (display == "headless") return std::make_unique<HeadlessPresenter>();
  throw PlatformError("--display " + display + ": no such presenter");
}

}  // namespace

std::unique_ptr<Presenter> makePresenter(const PlatformOptions& options, const Console& console,
                                         const std::string& title, std::string* notice) {
  std::unique_ptr<Presenter> presenter = choosePresenter(options, console, title, notice);
  presenter->setAnswersFromFile(!options.answersPath.empty() || !options.settingsPath.empty());
  return presenter;
}

}  // namespace wx
