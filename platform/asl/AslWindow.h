#pragma once
// The requester window: shows a file session (drawer field, one list of
// drawers and files, pattern field when patterns are shown, file field
// unless drawers only, OK, Volumes, Parent, Cancel) and runs its own input
// rounds until it is answered. Internal to AslRequest.cpp, and to tests
// through AslWindow_SetOpenedHook. Main task only.

#include "platform/asl/AslRequest.h"
#include "platform/intuition/Object.h"

// TRUE on OK (the session holds the answer), FALSE on Cancel, the close
// gadget, or when the window cannot open.
bool AslWindow_RunFile(AslSession *session, CONST_STRPTR title, bool drawersOnly, bool doPatterns);

// The font window: family list, size list, a sample line, OK and Cancel.
bool AslWindow_RunFont(AslSession *session, CONST_STRPTR title);

// Tests: called once the window is open, with its private application and
// the window (NULL: none).
using AslWindowOpened = void (*)(Object *app, Object *window, APTR data);
void AslWindow_SetOpenedHook(AslWindowOpened hook, APTR data);

// Return ids the window's gadgets send (tests send them too).
constexpr IPTR ASLWIN_OK = 1;
constexpr IPTR ASLWIN_CANCEL = 2;
constexpr IPTR ASLWIN_PARENT = 3;
constexpr IPTR ASLWIN_VOLUMES = 4;
constexpr IPTR ASLWIN_CHOOSE = 5;
constexpr IPTR ASLWIN_DRAWER = 6;
constexpr IPTR ASLWIN_PATTERN = 7;
constexpr IPTR ASLWIN_FONT = 8;  // the family or size list changed
