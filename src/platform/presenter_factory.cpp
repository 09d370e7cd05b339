#include "platform/presenter_factory.h"

#include <unistd.h>

#include "platform/errors.h"
#include "platform/headless_presenter.h"
#include "platform/terminal_presenter.h"

namespace wx {

std::unique_ptr<Presenter> makePresenter(const PlatformOptions& options, const Console& console) {
  std::string display = options.display;
  if (display.empty()) {
    // The window presenter, once it exists, becomes the choice when a display is
    // available (DISPLAY or WAYLAND_DISPLAY set).
    display = isatty(0) && isatty(1) ? "terminal" : "headless";
  }
  if (display == "window") {
    // The SDL window presenter plugs in here.
    throw PlatformError("--display window: the window presenter is not built yet");
  }
  if (display == "terminal") return std::make_unique<TerminalPresenter>(console);
  if (display == "headless") return std::make_unique<HeadlessPresenter>();
  throw PlatformError("--display " + display + ": no such presenter");
}

}  // namespace wx
