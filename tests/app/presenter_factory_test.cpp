// Which presenter the program gets from its options and its surroundings.
#include "app/presenter_factory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/errors.h"
#include "present/headless_presenter.h"
#include "present/window_presenter.h"
#include "support/environment.h"

namespace wx {
namespace {

TEST(PresenterFactory, WindowIsTheChoiceWhereADisplayIsAvailable) {
  Environment env;
  env.set("SDL_VIDEODRIVER", "offscreen");
  env.set("SDL_FRAMEBUFFER_ACCELERATION", "0");
  Console console;
  PlatformOptions options;
  env.set("WAYLAND_DISPLAY", nullptr);
  env.set("DISPLAY", ":77");
  auto chosen = makePresenter(options, console, "wxtest");
  EXPECT_NE(dynamic_cast<WindowPresenter*>(chosen.get()), nullptr);
  chosen.reset();

  if (isatty(0) && isatty(1)) GTEST_SKIP() << "the fallback would take over this terminal";
  env.set("SDL_VIDEODRIVER", "none");  // a display that cannot be reached
  chosen = makePresenter(options, console, "wxtest");
  EXPECT_NE(dynamic_cast<HeadlessPresenter*>(chosen.get()), nullptr);
  env.set("SDL_VIDEODRIVER", "offscreen");
  env.set("DISPLAY", nullptr);
  chosen = makePresenter(options, console, "wxtest");
  EXPECT_NE(dynamic_cast<HeadlessPresenter*>(chosen.get()), nullptr);

  // Asked for by name where a display is named but cannot be reached: an error.
  env.set("DISPLAY", ":77");
  env.set("SDL_VIDEODRIVER", "none");
  options.display = "window";
  try {
    makePresenter(options, console, "wxtest");
    ADD_FAILURE() << "a window without a video driver";
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("window: ", 0), 0u) << e.what();
  }
}

// Asked for a window where no display is named, SDL would open one nobody
// sees and wait there; instead it is the terminal or headless, and said so.
TEST(PresenterFactory, AWindowWithoutADisplayFallsBackAndSaysSo) {
  if (isatty(0) && isatty(1)) GTEST_SKIP() << "the fallback would take over this terminal";
  Environment env;
  env.set("DISPLAY", nullptr);
  env.set("WAYLAND_DISPLAY", "");
  env.set("SDL_VIDEODRIVER", "offscreen");  // what SDL would pick by itself
  Console console;
  PlatformOptions options;
  options.display = "window";
  std::string notice;
  auto chosen = makePresenter(options, console, "wxtest", &notice);
  EXPECT_NE(dynamic_cast<HeadlessPresenter*>(chosen.get()), nullptr);
  EXPECT_EQ(notice,
            "--display window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); showing nothing (headless) "
            "instead");

  notice.clear();
  options.display = "headless";
  chosen = makePresenter(options, console, "wxtest", &notice);
  EXPECT_EQ(notice, "");
}

}  // namespace
}  // namespace wx
