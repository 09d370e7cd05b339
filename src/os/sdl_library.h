// SDL2 and Xlib, loaded when a window or a sound first needs them rather than
// when the program starts: the headless and terminal presenters never use
// them, and loading SDL (with the fifty libraries it pulls in) would cost
// several times what the rest of the start-up does. The headers give the
// types; each function we call is looked up once into a table.
#pragma once

#include <SDL.h>

// As SDL_syswm.h and Xlib.h declare them; those headers themselves stay out,
// Xlib's macros (None, Status, ...) clash with too much.
struct SDL_SysWMinfo;
struct _XDisplay;

namespace wx {

struct SdlLibrary {
  decltype(&SDL_SetHint) setHint;
  decltype(&SDL_GetError) getError;
  decltype(&SDL_InitSubSystem) initSubSystem;
  decltype(&SDL_QuitSubSystem) quitSubSystem;
  // Video
  decltype(&SDL_GetCurrentVideoDriver) getCurrentVideoDriver;
  decltype(&SDL_GetDisplayUsableBounds) getDisplayUsableBounds;
  decltype(&SDL_CreateWindow) createWindow;
  decltype(&SDL_DestroyWindow) destroyWindow;
  decltype(&SDL_HideWindow) hideWindow;
  decltype(&SDL_GetWindowSize) getWindowSize;
  decltype(&SDL_SetWindowSize) setWindowSize;
  decltype(&SDL_GetWindowDisplayIndex) getWindowDisplayIndex;
  decltype(&SDL_SetWindowPosition) setWindowPosition;
  SDL_bool (*getWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*);
  decltype(&SDL_GetWindowSurface) getWindowSurface;
  decltype(&SDL_UpdateWindowSurface) updateWindowSurface;
  decltype(&SDL_UpdateWindowSurfaceRects) updateWindowSurfaceRects;
  decltype(&SDL_LockSurface) lockSurface;
  decltype(&SDL_UnlockSurface) unlockSurface;
  decltype(&SDL_FillRect) fillRect;
  decltype(&SDL_ConvertPixels) convertPixels;
  decltype(&SDL_StartTextInput) startTextInput;
  decltype(&SDL_StopTextInput) stopTextInput;
  decltype(&SDL_PumpEvents) pumpEvents;
  decltype(&SDL_PeepEvents) peepEvents;
  // Audio
  decltype(&SDL_OpenAudioDevice) openAudioDevice;
  decltype(&SDL_PauseAudioDevice) pauseAudioDevice;
  decltype(&SDL_CloseAudioDevice) closeAudioDevice;
  decltype(&SDL_GetQueuedAudioSize) getQueuedAudioSize;
  decltype(&SDL_QueueAudio) queueAudio;
};

// SDL2's functions, loaded on the first call; nullptr where the library or one
// of the functions is missing (then there is no window and no sound).
const SdlLibrary* sdlLibrary();

struct XlibLibrary {
  using IOErrorHandler = int (*)(_XDisplay*);
  IOErrorHandler (*setIOErrorHandler)(IOErrorHandler);
  int (*connectionNumber)(_XDisplay*);
  int (*eventsQueued)(_XDisplay*, int mode);
};

// Xlib's functions, loaded on the first call; nullptr where it is missing.
const XlibLibrary* xlibLibrary();

}  // namespace wx
