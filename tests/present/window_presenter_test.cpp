/*
 * Holds the window's picture, keys and timing against the console's screen model. Picture tests
 * build a whole frame from windowImage and scaleRows and compare it pixel by pixel with the scaled
 * snapshot; key tests map SDL keys and UTF-8 text to code page 437 bytes. The window tests run a
 * real WindowPresenter on SDL's offscreen driver: the fixture sets the environment before the
 * presenter is opened, a test then changes the console or queues SDL events, and reads the result
 * from the window's surface or the presenter's poll and wait calls.
 */
#include "present/window_presenter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "present/headless_presenter.h"
#include "present/snapshot.h"
#include "present/terminal_presenter.h"
#include "present/window_keys.h"
#include "support/environment.h"

namespace wx {
namespace {

using namespace std::chrono_literals;

// Packs a palette colour as 0x00RRGGBB, the same layout windowPixels() converts to, so the two can
// be compared as numbers.
std::uint32_t rgb(int colour) {
  const Rgb c = kVgaPalette[static_cast<std::size_t>(colour)];
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

// The snapshot's picture scaled up pixel by pixel.
std::vector<std::uint32_t> scaledSnapshot(const Console& console, int scale) {
  const ScreenImage image = snapshotImage(console);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(image.width) * scale * image.height * scale);
  // Works without scaleRows, so it can serve as a check on it. Integer division finds the source
  // pixel: at scale 3, x 0 to 2 read column 0 and x 3 to 5 read column 1.
  for (int y = 0; y < image.height * scale; ++y)
    for (int x = 0; x < image.width * scale; ++x)
      out[static_cast<std::size_t>(y) * image.width * scale + x] =
          rgb(image.pixels[static_cast<std::size_t>(y / scale) * image.width + x / scale]);
  return out;
}

// The whole window's picture in one piece.
std::vector<std::uint32_t> render(const Console& console, int scale, bool blinkOn) {
  // The buffer's size comes from frameWidth and frameHeight, but scaleRows fills it through a bare
  // pointer from the image and the scale, so the two must agree.
  std::vector<std::uint32_t> out(static_cast<std::size_t>(frameWidth(console, scale)) *
                                 frameHeight(console, scale));
  ScreenImage image;
  windowImage(console, blinkOn, image);
  scaleRows(image, scale, 0, image.height, out.data());
  return out;
}

// Colour of the window pixel at screen pixel (x, y) of the unscaled picture.
std::uint32_t at(const std::vector<std::uint32_t>& frame, const Console& console, int scale, int x, int y) {
  // Reads the top left pixel of the scale x scale block that stands for one screen pixel.
  return frame[static_cast<std::size_t>(y * scale) * frameWidth(console, scale) + x * scale];
}

// A text screen with colours on colours, blinking cells, code page 437 letters and a scrolled row.
void fillTextScreen(Console& c) {
  c.setColour(12, 1);
  c.print("Erfassung von Meteodaten f\x81r CONRAD");
  c.newLine();
  // Adding 16 to a foreground colour makes it blink; the colour itself stays 14.
  c.setColour(16 + 14, 1);  // blinking yellow on blue
  c.locate(10, 53);
  c.print("Anemometer 0,1,2 (0)    :");
  c.setColour(0, 15);
  // Eleven characters from column 70 end exactly in column 80, the last cell of the screen.
  c.locate(25, 70);
  c.print("\xDB\xB0\xB1\xB2 H\x94he \x84");
}

void fillGraphicsScreen(Console& c) {
  c.graphicsScreen();
  c.line(0, 0, 639, 479, 14);
  c.circle(610, 444, 29, 11);
  c.fillBox(100, 100, 160, 140, 4);
  c.setColour(13);
  c.locate(57, 61);
  c.print("0.25 \xF8");
  c.setColour(16 + 10);  // no blinking on the graphics screen
  c.locate(1, 1);
  c.print("live");
}

// ---- The picture -----------------------------------------------------------

TEST(WindowFrame, EqualsTheScreenModelScaled) {
  for (bool graphics : {false, true}) {
    Console console;
    if (graphics) {
      fillGraphicsScreen(console);
    } else {
      fillTextScreen(console);
    }
    for (int scale : {1, 2, 3}) {
      EXPECT_EQ(frameWidth(console, scale), 640 * scale);
      // Text has 25 rows of 16 pixels, graphics 60 rows of 8, hence 400 and 480.
      EXPECT_EQ(frameHeight(console, scale), (graphics ? 480 : 400) * scale);
      // In the visible half of the blink cycle the window shows what the snapshot shows.
      EXPECT_TRUE(render(console, scale, true) == scaledSnapshot(console, scale))
          << (graphics ? "graphics" : "text") << " at scale " << scale;
    }
  }
}

TEST(WindowFrame, BlinkingTextShowsOnlyItsBackgroundInTheDarkHalf) {
  Console console;
  fillTextScreen(console);
  const auto on = render(console, 2, true);
  const auto off = render(console, 2, false);
  int differing = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Cells are 8 x 16 pixels and count from 1: pixel (416, 144) belongs to row 10, column 53,
      // where the blinking prompt starts.
      const TextCell& cell = console.cell(y / 16 + 1, x / 8 + 1);
      const std::uint32_t shown = at(off, console, 2, x, y);
      if (cell.blink) {
        ASSERT_EQ(shown, rgb(cell.bg)) << x << "," << y;
        // Counts the pixels that the dark half hides. Without the count the test would also pass
        // if the prompt were dark in both halves.
        differing += at(on, console, 2, x, y) != shown;
      } else {
        ASSERT_EQ(shown, at(on, console, 2, x, y)) << x << "," << y;
      }
    }
  }
  EXPECT_GT(differing, 100);  // the blinking prompt is lit in the other half
  EXPECT_TRUE(blinkShows(console));
  // On the graphics screen colours do not blink.
  Console graphics;
  // The screen holds text printed in colour 16 + 10, so this shows that such a colour has no
  // blinking effect in graphics.
  fillGraphicsScreen(graphics);
  EXPECT_FALSE(blinkShows(graphics));
  EXPECT_TRUE(render(graphics, 1, false) == render(graphics, 1, true));
}

// The underline blinks too, so the picture of the dark half serves as the picture without a
// cursor, and the lit half may differ from it in the underlined pixels alone.
TEST(WindowFrame, CursorUnderlinesWhereInputGoes) {
  struct Case {
    bool graphics;
    int row, column;     // where the console's cursor stands
    int cellRow, cellColumn;  // where the underline shows
  };
  const std::vector<Case> cases = {
      {false, 3, 20, 3, 20},
      {false, 5, 81, 6, 1},     // past the last column: the start of the next row
      {false, 25, 81, 25, 80},  // ... unless that would scroll
      {true, 60, 1, 60, 1},
  };
  for (const Case& c : cases) {
    Console console;
    if (c.graphics) console.graphicsScreen();
    console.setColour(14, 0);
    console.locate(static_cast<float>(c.row), std::min(c.column, 80));
    // Column 81 is reached by printing into column 80: the cursor then stands past the end of the
    // row until something more is printed.
    if (c.column > 80) console.print("x");
    console.showCursor(true);
    EXPECT_TRUE(blinkShows(console));
    const auto on = render(console, 1, true);
    const auto off = render(console, 1, false);
    const int cellHeight = c.graphics ? 8 : 16;
    // The underline covers pixel rows 13 and 14 of a 16-row text cell, but just the last row, 7,
    // of an 8-row graphics cell. The end is exclusive.
    const int first = c.graphics ? 7 : 13, end = c.graphics ? 8 : 15;
    for (int y = 0; y < frameHeight(console, 1); ++y) {
      for (int x = 0; x < 640; ++x) {
        const bool underline = x / 8 + 1 == c.cellColumn && y / cellHeight + 1 == c.cellRow &&
                               y % cellHeight >= first && y % cellHeight < end;
        if (underline) {
          ASSERT_EQ(at(on, console, 1, x, y), rgb(14)) << c.row << "," << c.column;
        } else {
          ASSERT_EQ(at(on, console, 1, x, y), at(off, console, 1, x, y)) << x << "," << y;
        }
      }
    }
    console.showCursor(false);
    // With the cursor hidden the lit half must equal the earlier dark half, so no trace of the
    // underline is left.
    EXPECT_TRUE(render(console, 1, true) == off);
  }
}

// ---- Keys --------------------------------------------------------------------

TEST(WindowKeys, SpecialKeysForLineInputOnly) {
  struct Case {
    SDL_Keycode key;
    std::optional<std::uint8_t> expected;
  };
  const std::vector<Case> cases = {
      {SDLK_ESCAPE, 27},     {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13},     {SDLK_BACKSPACE, 8},
      {SDLK_TAB, {}},        {SDLK_F1, {}},     {SDLK_LEFT, {}},         {SDLK_DELETE, {}},
      {SDLK_LSHIFT, {}},     {SDLK_HOME, {}},   {SDLK_a, {}},  // letters come as text
      {SDLK_KP_PLUS, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(windowSpecialKey(c.key), c.expected) << SDL_GetKeyName(c.key);
}

// Each character of the code page becomes one byte, the others are left out. A lead byte without
// its continuation is dropped alone: \xE4 announces two more bytes, yet the x behind it still
// comes through.
TEST(WindowKeys, TypedTextBecomesCodePage437Keys) {
  struct Case {
    const char* utf8;
    std::vector<std::uint8_t> expected;
  };
  const std::vector<Case> cases = {
      {"g", {'g'}},
      {"S", {'S'}},
      {"+", {'+'}},
      {"-", {'-'}},
      {"4", {'4'}},
      {"?", {'?'}},
      {"\xC3\xA4", {0x84}},              // ä
      {"\xC3\x84\xC3\x9F", {0x8E, 0xE1}},  // Äß
      {"\xC2\xB0", {0xF8}},              // °
      {"\xE2\x82\xAC", {}},              // € is not in the code page
      {"a\xE2\x82\xAC" "b", {'a', 'b'}},
      {"\x01", {}},                      // control characters are not text
      {"\xE2\x98\xBA", {}},              // ☺ stands for 0x01 in the code page
      // What is no UTF-8 types nothing, and spoils nothing after it.
      {"\xE4x", {'x'}},
      {"\xC3x\xC3", {'x'}},
      {"\xC0\xB1", {}},                  // an overlong "1"
      {"\x80\xBFy", {'y'}},
  };
  for (const Case& c : cases) EXPECT_EQ(windowTextKeys(c.utf8), c.expected) << c.utf8;
}

// ---- The window, on SDL's offscreen video driver -----------------------------

class WindowPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads the driver's name when its video part starts, so this has to come before open().
    // The offscreen driver needs no display.
    env.set("SDL_VIDEODRIVER", "offscreen");
    // Keeps SDL from drawing the window surface through 3D acceleration, so the tests need no
    // graphics hardware.
    env.set("SDL_FRAMEBUFFER_ACCELERATION", "0");
  }

  std::unique_ptr<WindowPresenter> open(int scale = 2) {
    auto p = std::make_unique<WindowPresenter>(console, "wxtest", scale);
    // Looks for the window by its title among SDL's ids 1 to 999. The search runs only while
    // window is null, so a test that opens a second presenter must reset the pointer first; it
    // stays null if nothing matches.
    for (Uint32 id = 1; id < 1000 && !window; ++id) {
      SDL_Window* w = SDL_GetWindowFromID(id);
      if (w && std::strcmp(SDL_GetWindowTitle(w), "wxtest") == 0) window = w;
    }
    return p;
  }

  // The window's pixels as 0x00RRGGBB.
  std::vector<std::uint32_t> windowPixels() {
    // Fetched anew on every call, since SDL invalidates a window's surface when the window is
    // resized.
    SDL_Surface* s = SDL_GetWindowSurface(window);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(s->w) * s->h);
    // The source keeps the surface's own pitch, which may be wider than its pixels; the result is
    // packed at four bytes a pixel.
    SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGB888, out.data(),
                      s->w * 4);
    return out;
  }

  static void push(const SDL_Event& e) {
    // SDL_PushEvent takes a pointer to a non-const event and copies it into the queue, so a local
    // copy is enough.
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
  }
  static void pushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    push(e);
  }
  static void pushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event starts zeroed and its last byte is left alone, so the text stays terminated. A
    // longer text would be cut, perhaps inside a UTF-8 character.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    push(e);
  }
  static void pushClose() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    push(e);
  }

  Environment env;
  // Outlives the presenters, which follow it and are locals of the test bodies.
  Console console;
  SDL_Window* window = nullptr;
};

TEST_F(WindowPresenterTest, TitledWindowFollowsTheScreenAndShowsExactlyTheModel) {
  auto p = open(2);
  ASSERT_NE(window, nullptr);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  // The console starts on the text screen: 640 x 400 pixels at scale 2.
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 800);

  // Step by step, each frame showing only what changed, the window stays equal
  // to a whole new picture of the model.
  const std::vector<std::function<void()>> steps = {
      [&] { fillTextScreen(console); },
      [&] { console.graphicsScreen(); },
      [&] { fillGraphicsScreen(console); },
      [&] { console.line(0, 396, 0, 200, 15); },
      [&] {
        console.locate(1, 8);
        console.print("  12.3  45.6");
      },
      [&] { console.fillBox(600, 420, 639, 479, 0); },
      [&] { console.textScreen(); },
      [&] { console.print("NEUSTART ENTER"); },
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Each step builds on the screen the last one left, so a changed area that was not redrawn
    // shows up as a difference.
    steps[i]();
    p->refresh(true);
    SDL_GetWindowSize(window, &w, &h);
    // The height follows the screen mode, 800 for text and 960 for graphics, and must be right
    // before the pixels are worth comparing.
    ASSERT_EQ(h, frameHeight(console, 2)) << "step " << i;
    // Compared with the lit half, which matters for the first step: its prompt blinks.
    EXPECT_TRUE(windowPixels() == render(console, 2, true)) << "step " << i;
  }
}

TEST_F(WindowPresenterTest, WithoutAScaleTheWindowFitsTheScreenAndStaysCentredAsItGrows) {
  SDL_Rect usable{};
  auto p = open(0);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable), 0);
  // The largest scale up to 2 at which the graphics screen fits.
  const int scale = 640 * 2 <= usable.w && 480 * 2 <= usable.h ? 2 : 1;
  ASSERT_EQ(scale, 1) << "the offscreen display is expected smaller than 1280 x 960";
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 640 * scale);
  EXPECT_EQ(h, 400 * scale);

  // The window opened for the text screen, so this makes it 80 pixels higher at scale 1 and it has
  // to move up to stay centred.
  console.graphicsScreen();
  p->refresh(true);
  int x = 0, y = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GetWindowPosition(window, &x, &y);
  EXPECT_EQ(h, 480 * scale);
  // With a usable area of 1024 x 768 at the origin, for example, x would be 192 and y 144.
  EXPECT_EQ(x, usable.x + (usable.w - w) / 2);
  EXPECT_EQ(y, usable.y + (usable.h - h) / 2);
}

TEST_F(WindowPresenterTest, PresentsOnlyChangesAndAtMostSixtyFramesASecond) {
  auto p = open(1);
  const std::uint64_t first = p->framesShown();
  // Opening the window already shows one frame, so later counts are taken relative to it.
  EXPECT_EQ(first, 1u);
  for (int i = 0; i < 100; ++i) p->refresh(true);
  EXPECT_EQ(p->framesShown(), first);  // nothing changed, nothing shown

  console.graphicsScreen();
  const auto start = std::chrono::steady_clock::now();
  int polls = 0;
  while (std::chrono::steady_clock::now() - start < 300ms) {
    // A further pixel before each poll keeps something new to show; the remainder keeps x on the
    // screen.
    console.point(static_cast<float>(polls % 640), 10, 15);
    EXPECT_EQ(p->pollKey(), std::nullopt);
    ++polls;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const auto frames = p->framesShown() - first;
  EXPECT_GE(frames, 2u);
  // At a sixtieth of a second a frame, 300 ms hold 18 intervals, and one more frame is allowed
  // because the first need not wait for an interval to pass.
  EXPECT_LE(frames, static_cast<std::uint64_t>(elapsed / WindowPresenter::kFrameInterval) + 1) << polls;
  EXPECT_GT(polls, 100 * static_cast<int>(frames));  // polling does not wait for frames
}

TEST_F(WindowPresenterTest, BlinkingColoursChangeTwiceASecondOnlyWhileShown) {
  auto p = open(1);
  // With -1 there is no descriptor to watch: the call just lets 1.1 seconds pass while the
  // presenter goes on working. A screen without blinking must show no new frame in that time.
  p->waitReadable(-1, 1100);
  const std::uint64_t still = p->framesShown();
  EXPECT_EQ(still, 1u);
  console.setColour(16 + 15);
  console.print("blink");
  p->waitReadable(-1, 1100);
  // The change itself, then at least two changes of the blink phase.
  EXPECT_GE(p->framesShown() - still, 3u);
  // 1100 ms contain two or three half-second changes, so with the printing itself three or four
  // frames are expected; five leaves room for one more.
  EXPECT_LE(p->framesShown() - still, 5u);
}

TEST_F(WindowPresenterTest, KeysComeInTheOrderTyped) {
  auto p = open();
  pushText("j");
  pushKey(SDLK_RETURN);
  pushKey(SDLK_F1);        // nothing
  pushKey(SDLK_LSHIFT);    // nothing
  pushText("\xC3\xA4+");   // ä+
  pushKey(SDLK_BACKSPACE);
  pushKey(SDLK_ESCAPE);
  std::vector<int> keys;
  while (auto k = p->pollKey()) keys.push_back(*k);
  // Events arrive at the pace of the polls: wait for the rest.
  for (int i = 0; i < 50 && keys.size() < 6; ++i) {
    // Waits at most 50 times 5 ms and stops as soon as the six expected keys are there.
    p->waitReadable(-1, 5);
    while (auto k = p->pollKey()) keys.push_back(*k);
  }
  // One text event can give several keys: "ä+" becomes 0x84 and '+'. F1 and Shift leave no gap in
  // the order.
  EXPECT_EQ(keys, (std::vector<int>{'j', 13, 0x84, '+', 8, 27}));
  pushText("g");
  EXPECT_EQ(p->waitKey(), 'g');
}

TEST_F(WindowPresenterTest, WaitingWatchesTheDescriptorAndKeepsKeys) {
  auto p = open();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto start = std::chrono::steady_clock::now();
  // Nothing has been written to the pipe, so the call must use up its whole time and report false.
  EXPECT_FALSE(p->waitReadable(fds[0], 60));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
  pushText("z");
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  start = std::chrono::steady_clock::now();
  // The time limit of -1 means no limit, so the answer has to come from the byte in the pipe. The
  // "z" queued before it must be neither taken for readable data nor lost: waitKey() still gets
  // it.
  EXPECT_TRUE(p->waitReadable(fds[0], -1));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  EXPECT_EQ(p->waitKey(), 'z');
  close(fds[0]);
  close(fds[1]);
}

TEST_F(WindowPresenterTest, ClosingTheWindowEndsLikeCtrlC) {
  for (bool quit : {false, true}) {
    auto p = open();
    if (quit) {
      SDL_Event e{};
      e.type = SDL_QUIT;
      push(e);
    } else {
      pushClose();
    }
    // Whichever way the program looks next, it learns that the window is gone.
    EXPECT_THROW(p->waitReadable(-1, 50), Interrupted);
    EXPECT_THROW(p->pollKey(), Interrupted);
    EXPECT_THROW(p->waitKey(), Interrupted);
    p->shutdown();
    // A second shutdown must do no harm, and the destructor still follows at the end of the loop
    // body.
    p->shutdown();
    // The pointer belongs to the window that is now gone; null makes the next open() search again.
    window = nullptr;
  }
}

}  // namespace
}  // namespace wx
