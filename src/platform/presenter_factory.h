// Chooses and builds the presenter the options ask for.
#pragma once

#include <memory>

#include "platform/console.h"
#include "platform/options.h"
#include "platform/presenter.h"

namespace wx {

// options.display "window", "terminal" or "headless"; empty: the terminal when
// standard input and output are terminals, headless otherwise. Throws
// PlatformError when the chosen one cannot start.
std::unique_ptr<Presenter> makePresenter(const PlatformOptions& options, const Console& console);

}  // namespace wx
