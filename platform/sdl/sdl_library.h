#pragma once
// libSDL2, loaded when the window is first opened rather than with the program: it brings
// some fifty libraries (audio, Wayland, X) that a run in a terminal or without a window
// never needs. Every SDL call of this room goes through a pointer that load_sdl() fills;
// the names below stand for those pointers, so the backend's code reads as plain SDL.
// A call of an SDL function not listed here fails to link, as the program links no SDL.
#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

namespace platform::sdl {

// Loads libSDL2 and finds each function, once; false with why (the library or the function
// missing, as the loader says) when it cannot.
bool load_sdl(std::string& why);

}  // namespace platform::sdl

#define ZARVIK_SDL_FUNCTIONS(X) \
  X(SDL_CreateRGBSurfaceWithFormat) \
  X(SDL_CreateRGBSurfaceWithFormatFrom) \
  X(SDL_CreateWindow) \
  X(SDL_DestroyWindow) \
  X(SDL_FillRect) \
  X(SDL_FreeSurface) \
  X(SDL_GetClipboardText) \
  X(SDL_GetDisplayUsableBounds) \
  X(SDL_GetError) \
  X(SDL_GetMouseState) \
  X(SDL_GetPrimarySelectionText) \
  X(SDL_GetTicks) \
  X(SDL_GetTicks64) \
  X(SDL_GetWindowBordersSize) \
  X(SDL_GetWindowSize) \
  X(SDL_GetWindowSurface) \
  X(SDL_GetWindowWMInfo) \
  X(SDL_HideWindow) \
  X(SDL_Init) \
  X(SDL_LockSurface) \
  X(SDL_MapRGB) \
  X(SDL_PollEvent) \
  X(SDL_PumpEvents) \
  X(SDL_PushEvent) \
  X(SDL_Quit) \
  X(SDL_RegisterEvents) \
  X(SDL_SetClipboardText) \
  X(SDL_SetHint) \
  X(SDL_SetPrimarySelectionText) \
  X(SDL_SetTextInputRect) \
  X(SDL_SetWindowIcon) \
  X(SDL_SetWindowTitle) \
  X(SDL_SetWindowMinimumSize) \
  X(SDL_SetWindowPosition) \
  X(SDL_SetWindowSize) \
  X(SDL_StartTextInput) \
  X(SDL_StopTextInput) \
  X(SDL_UnlockSurface) \
  X(SDL_UpdateWindowSurface) \
  X(SDL_UpperBlit) \
  X(SDL_WaitEventTimeout) \
  X(SDL_free)

#define ZARVIK_SDL_POINTER(name) extern decltype(&::name) zarvik_##name;
ZARVIK_SDL_FUNCTIONS(ZARVIK_SDL_POINTER)
#undef ZARVIK_SDL_POINTER

#ifndef ZARVIK_SDL_LOADER
#define SDL_CreateRGBSurfaceWithFormat zarvik_SDL_CreateRGBSurfaceWithFormat
#define SDL_CreateRGBSurfaceWithFormatFrom zarvik_SDL_CreateRGBSurfaceWithFormatFrom
#define SDL_CreateWindow zarvik_SDL_CreateWindow
#define SDL_DestroyWindow zarvik_SDL_DestroyWindow
#define SDL_FillRect zarvik_SDL_FillRect
#define SDL_FreeSurface zarvik_SDL_FreeSurface
#define SDL_GetClipboardText zarvik_SDL_GetClipboardText
#define SDL_GetDisplayUsableBounds zarvik_SDL_GetDisplayUsableBounds
#define SDL_GetError zarvik_SDL_GetError
#define SDL_GetMouseState zarvik_SDL_GetMouseState
#define SDL_GetPrimarySelectionText zarvik_SDL_GetPrimarySelectionText
#define SDL_GetTicks zarvik_SDL_GetTicks
#define SDL_GetTicks64 zarvik_SDL_GetTicks64
#define SDL_GetWindowBordersSize zarvik_SDL_GetWindowBordersSize
#define SDL_GetWindowSize zarvik_SDL_GetWindowSize
#define SDL_GetWindowSurface zarvik_SDL_GetWindowSurface
#define SDL_GetWindowWMInfo zarvik_SDL_GetWindowWMInfo
#define SDL_HideWindow zarvik_SDL_HideWindow
#define SDL_Init zarvik_SDL_Init
#define SDL_LockSurface zarvik_SDL_LockSurface
#define SDL_MapRGB zarvik_SDL_MapRGB
#define SDL_PollEvent zarvik_SDL_PollEvent
#define SDL_PumpEvents zarvik_SDL_PumpEvents
#define SDL_PushEvent zarvik_SDL_PushEvent
#define SDL_Quit zarvik_SDL_Quit
#define SDL_RegisterEvents zarvik_SDL_RegisterEvents
#define SDL_SetClipboardText zarvik_SDL_SetClipboardText
#define SDL_SetHint zarvik_SDL_SetHint
#define SDL_SetPrimarySelectionText zarvik_SDL_SetPrimarySelectionText
#define SDL_SetTextInputRect zarvik_SDL_SetTextInputRect
#define SDL_SetWindowIcon zarvik_SDL_SetWindowIcon
#define SDL_SetWindowTitle zarvik_SDL_SetWindowTitle
#define SDL_SetWindowMinimumSize zarvik_SDL_SetWindowMinimumSize
#define SDL_SetWindowPosition zarvik_SDL_SetWindowPosition
#define SDL_SetWindowSize zarvik_SDL_SetWindowSize
#define SDL_StartTextInput zarvik_SDL_StartTextInput
#define SDL_StopTextInput zarvik_SDL_StopTextInput
#define SDL_UnlockSurface zarvik_SDL_UnlockSurface
#define SDL_UpdateWindowSurface zarvik_SDL_UpdateWindowSurface
#define SDL_UpperBlit zarvik_SDL_UpperBlit
#define SDL_WaitEventTimeout zarvik_SDL_WaitEventTimeout
#define SDL_free zarvik_SDL_free
#endif
