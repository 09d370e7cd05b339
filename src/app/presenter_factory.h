// Chooses and builds the presenter the options ask for.
#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "present/presenter.h"
#include "screen/console.h"

namespace wx {

// options.display "window", "terminal" or "headless"; empty: the window when a
// display is available and a window opens, otherwise the terminal when standard
// input and output are terminals, otherwise headless. "window" where no display
// is named at all (neither DISPLAY nor WAYLAND_DISPLAY; SDL would draw where
// nobody sees it) falls back the same way, and notice says so. The window is
// titled title (the program's name). It is told whether the set-up answers come
// from a file (options.answersPath or settingsPath). Throws PlatformError when
// the chosen one cannot start.
std::unique_ptr<Presenter> makePresenter(const PlatformOptions& options, const Console& console,
                                         const std::string& title = "wx42", std::string* notice = nullptr);

}  // namespace wx
