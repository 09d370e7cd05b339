#include "os/sdl_library.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Last: Xlib's macros (None) would clash with gtest's names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace wx {
namespace {

template <typename F>
std::pair<const void*, const void*> entry(F loaded, F linked) {
  return {reinterpret_cast<const void*>(loaded), reinterpret_cast<const void*>(linked)};
}

// This test links SDL2 and Xlib itself: every entry of the tables must be the
// very function its type says, or a call through it goes astray.
TEST(SdlLibrary, EachEntryIsTheFunctionOfItsName) {
  const SdlLibrary* sdl = sdlLibrary();
  ASSERT_NE(sdl, nullptr);
  EXPECT_EQ(sdlLibrary(), sdl);  // loaded once
  const std::vector<std::pair<const void*, const void*>> sdlEntries = {
      entry(sdl->setHint, &SDL_SetHint),
      entry(sdl->getError, &SDL_GetError),
      entry(sdl->initSubSystem, &SDL_InitSubSystem),
      entry(sdl->quitSubSystem, &SDL_QuitSubSystem),
      entry(sdl->getCurrentVideoDriver, &SDL_GetCurrentVideoDriver),
      entry(sdl->getDisplayUsableBounds, &SDL_GetDisplayUsableBounds),
      entry(sdl->createWindow, &SDL_CreateWindow),
      entry(sdl->destroyWindow, &SDL_DestroyWindow),
      entry(sdl->hideWindow, &SDL_HideWindow),
      entry(sdl->getWindowSize, &SDL_GetWindowSize),
      entry(sdl->setWindowSize, &SDL_SetWindowSize),
      entry(sdl->getWindowDisplayIndex, &SDL_GetWindowDisplayIndex),
      entry(sdl->setWindowPosition, &SDL_SetWindowPosition),
      entry(sdl->getWindowWMInfo, &SDL_GetWindowWMInfo),
      entry(sdl->getWindowSurface, &SDL_GetWindowSurface),
      entry(sdl->updateWindowSurface, &SDL_UpdateWindowSurface),
      entry(sdl->updateWindowSurfaceRects, &SDL_UpdateWindowSurfaceRects),
      entry(sdl->lockSurface, &SDL_LockSurface),
      entry(sdl->unlockSurface, &SDL_UnlockSurface),
      entry(sdl->fillRect, &SDL_FillRect),
      entry(sdl->convertPixels, &SDL_ConvertPixels),
      entry(sdl->startTextInput, &SDL_StartTextInput),
      entry(sdl->stopTextInput, &SDL_StopTextInput),
      entry(sdl->pumpEvents, &SDL_PumpEvents),
      entry(sdl->peepEvents, &SDL_PeepEvents),
      entry(sdl->openAudioDevice, &SDL_OpenAudioDevice),
      entry(sdl->pauseAudioDevice, &SDL_PauseAudioDevice),
      entry(sdl->closeAudioDevice, &SDL_CloseAudioDevice),
      entry(sdl->getQueuedAudioSize, &SDL_GetQueuedAudioSize),
      entry(sdl->queueAudio, &SDL_QueueAudio),
  };
  for (std::size_t i = 0; i < sdlEntries.size(); ++i) EXPECT_EQ(sdlEntries[i].first, sdlEntries[i].second) << i;

  const XlibLibrary* xlib = xlibLibrary();
  ASSERT_NE(xlib, nullptr);
  const std::vector<std::pair<const void*, const void*>> xlibEntries = {
      entry(xlib->setIOErrorHandler, &XSetIOErrorHandler),
      entry(xlib->connectionNumber, &XConnectionNumber),
      entry(xlib->eventsQueued, &XEventsQueued),
  };
  for (std::size_t i = 0; i < xlibEntries.size(); ++i) EXPECT_EQ(xlibEntries[i].first, xlibEntries[i].second) << i;
}

}  // namespace
}  // namespace wx
