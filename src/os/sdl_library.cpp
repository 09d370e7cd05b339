/*
 * Fills a table of function pointers for SDL2 and another for Xlib on first request, then hands
 * out the same pointer on each later call, a failed load staying nullptr for the rest of the run.
 */
#include "os/sdl_library.h"

#include "os/dynamic_library.h"

namespace wx {
namespace {

// Keep these in the member order of SdlLibrary: loadTable gets only strings and the table, so
// position alone ties a name to its pointer.
constexpr const char* kSdlNames[] = {
    "SDL_SetHint", "SDL_GetError", "SDL_InitSubSystem", "SDL_QuitSubSystem",
    "SDL_GetCurrentVideoDriver", "SDL_GetDisplayUsableBounds", "SDL_CreateWindow", "SDL_DestroyWindow",
    "SDL_HideWindow", "SDL_GetWindowSize", "SDL_SetWindowSize", "SDL_GetWindowDisplayIndex",
    "SDL_SetWindowPosition", "SDL_GetWindowWMInfo", "SDL_GetWindowSurface", "SDL_UpdateWindowSurface",
    "SDL_UpdateWindowSurfaceRects", "SDL_LockSurface", "SDL_UnlockSurface", "SDL_FillRect", "SDL_ConvertPixels",
    "SDL_StartTextInput", "SDL_StopTextInput", "SDL_PumpEvents", "SDL_PeepEvents",
    "SDL_OpenAudioDevice", "SDL_PauseAudioDevice", "SDL_CloseAudioDevice", "SDL_GetQueuedAudioSize",
    "SDL_QueueAudio",
};

constexpr const char* kXlibNames[] = {"XSetIOErrorHandler", "XConnectionNumber", "XEventsQueued"};

}  // namespace

const SdlLibrary* sdlLibrary() {
  // Loaded once, by whichever thread asks first.
  static const SdlLibrary* const library = [] {
    // Static, since the returned pointer must outlive this lambda.
    static SdlLibrary table{};
    return loadTable("libSDL2-2.0.so.0", table, kSdlNames).empty() ? &table : nullptr;
  }();
  return library;
}

const XlibLibrary* xlibLibrary() {
  static const XlibLibrary* const library = [] {
    static XlibLibrary table{};
    // An empty result means success; anything else gives nullptr, so callers never see a partly
    // filled table.
    return loadTable("libX11.so.6", table, kXlibNames).empty() ? &table : nullptr;
  }();
  return library;
}

}  // namespace wx
