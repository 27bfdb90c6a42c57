#pragma once
// SDL2 and Xlib, loaded when the SDL back end starts rather than linked:
// a headless run (the tests, the command-line tools, a page rendered
// off-screen) then never maps SDL's fifty-odd audio, Wayland and X
// libraries. The calls go through SdlLibrary_Get()->name(...).
//
// Main task only (the back end's thread).

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/library/SystemLibrary.h"

#define TREVANE_SDL_FUNCTIONS(F)                                                                                  \
    F(SDL_ConvertPixels) F(SDL_CreateSystemCursor) F(SDL_CreateWindow) F(SDL_DestroyWindow) F(SDL_FreeCursor)     \
    F(SDL_GetClipboardText) F(SDL_GetDesktopDisplayMode) F(SDL_GetModState) F(SDL_GetMouseFocus)                  \
    F(SDL_GetMouseState) F(SDL_GetWindowID) F(SDL_GetWindowSurface) F(SDL_GetWindowWMInfo) F(SDL_HasClipboardText) \
    F(SDL_HasEvents) F(SDL_HideWindow) F(SDL_Init) F(SDL_LockSurface) F(SDL_PollEvent) F(SDL_PumpEvents)          \
    F(SDL_Quit) F(SDL_RaiseWindow) F(SDL_SetClipboardText) F(SDL_SetCursor) F(SDL_SetHint)                        \
    F(SDL_SetWindowInputFocus) F(SDL_SetWindowPosition) F(SDL_SetWindowSize) F(SDL_SetWindowTitle)                \
    F(SDL_ShowWindow) F(SDL_StartTextInput) F(SDL_UnlockSurface) F(SDL_UpdateWindowSurfaceRects) F(SDL_free)

#define TREVANE_X11_FUNCTIONS(F) F(XBell) F(XFlush) F(XGetImage) F(XLowerWindow) F(XSetErrorHandler) F(XSync)

struct SdlLibrary {
    TREVANE_SDL_FUNCTIONS(SYSTEMLIBRARY_MEMBER)
    TREVANE_X11_FUNCTIONS(SYSTEMLIBRARY_MEMBER)
};

// Loads both libraries on the first call; NULL when either is missing or
// lacks a function (the message went to standard error). The libraries stay
// loaded: SDL cannot be loaded a second time once quit.
const SdlLibrary *SdlLibrary_Get();
