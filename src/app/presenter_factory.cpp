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
    if (value && *value) return true;
  }
  return false;
}

std::unique_ptr<Presenter> choosePresenter(const PlatformOptions& options, const Console& console,
                                           const std::string& title) {
  std::string display = options.display;
  if (display.empty()) {
    if (displayAvailable()) {
      try {
        return std::make_unique<WindowPresenter>(console, title, options.scale);
      } catch (const PlatformError&) {
        // A display that cannot be reached leaves the terminal or nothing.
      }
    }
    display = isatty(0) && isatty(1) ? "terminal" : "headless";
  }
  if (display == "window") return std::make_unique<WindowPresenter>(console, title, options.scale);
  if (display == "terminal") return std::make_unique<TerminalPresenter>(console);
  if (display == "headless") return std::make_unique<HeadlessPresenter>();
  throw PlatformError("--display " + display + ": no such presenter");
}

}  // namespace

std::unique_ptr<Presenter> makePresenter(const PlatformOptions& options, const Console& console,
                                         const std::string& title) {
  std::unique_ptr<Presenter> presenter = choosePresenter(options, console, title);
  presenter->setAnswersFromFile(!options.answersPath.empty() || !options.settingsPath.empty());
  return presenter;
}

}  // namespace wx
