#include "os/sdl_library.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace wx {
namespace {

// Fills the table's entries in the order given, from the library named soname;
// false where anything is missing.
template <typename Table, std::size_t N>
bool load(const char* soname, Table& table, const char* const (&names)[N]) {
  static_assert(sizeof(Table) == N * sizeof(void*), "one name for each entry of the table");
  // Never closed: SDL keeps threads and handlers of its own while it is loaded.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  void* entries[N];
  for (std::size_t i = 0; i < N; ++i) {
    entries[i] = dlsym(library, names[i]);
    if (!entries[i]) return false;
  }
  static_assert(std::is_trivially_copyable_v<Table>);
  std::memcpy(&table, entries, sizeof table);
  return true;
}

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
    static SdlLibrary table{};
    return load("libSDL2-2.0.so.0", table, kSdlNames) ? &table : nullptr;
  }();
  return library;
}

const XlibLibrary* xlibLibrary() {
  static const XlibLibrary* const library = [] {
    static XlibLibrary table{};
    return load("libX11.so.6", table, kXlibNames) ? &table : nullptr;
  }();
  return library;
}

}  // namespace wx
