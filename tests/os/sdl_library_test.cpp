/*
 * Fetches the SDL and Xlib function tables through sdlLibrary() and xlibLibrary() and pairs their
 * pointers with the addresses of the functions linked into the test program. Each library's pairs
 * go as one list to expectEachEntryLinked(), which does the comparing. A table pointer is read
 * only after its check for null.
 */
#include "os/sdl_library.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/library_table.h"

// Last: Xlib's macros (None) would clash with gtest's names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace wx {
namespace {

using test::entry;

// This test links SDL2 and Xlib itself: every entry of the tables must be the
// very function its type says, or a call through it goes astray.
TEST(SdlLibrary, EachEntryIsTheFunctionOfItsName) {
  const SdlLibrary* sdl = sdlLibrary();
  // ASSERT, not EXPECT: the list below reads members through this pointer, so a failed load has to
  // end the test here.
  ASSERT_NE(sdl, nullptr);
  EXPECT_EQ(sdlLibrary(), sdl);  // loaded once
  // The pairs are written out by hand, so a pointer added to the table is compared only when a
  // line for it is added here too.
  const std::vector<test::TableEntry> sdlEntries = {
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
  test::expectEachEntryLinked(sdlEntries);

  // Xlib has a table and a loader of its own; that SDL loaded says nothing about this one, so it
  // gets its own check before its members are read.
  const XlibLibrary* xlib = xlibLibrary();
  ASSERT_NE(xlib, nullptr);
  const std::vector<test::TableEntry> xlibEntries = {
      entry(xlib->setIOErrorHandler, &XSetIOErrorHandler),
      entry(xlib->connectionNumber, &XConnectionNumber),
      entry(xlib->eventsQueued, &XEventsQueued),
  };
  test::expectEachEntryLinked(xlibEntries);
}

}  // namespace
}  // namespace wx
