#pragma once
// The requester window: shows a file session (drawer field, one list of
// drawers and files, pattern field when patterns are shown, file field
// unless drawers only, OK, Volumes, Parent, Cancel) and runs input rounds
// until it is answered.
//
// The window joins the program's application (that of parent, a toolkit
// window, or else of the active window, or the oldest live one) as its
// modal window: the other windows take no input meanwhile, and return ids
// the program's objects send wait, in order, until the requester is gone.
// It opens centred over parent (or the active window). Without a live
// application it runs in a private one. A break signal (Ctrl-C) cancels it
// and stays set for the program's loop. Internal to AslRequest.cpp, and to
// tests through AslWindow_SetOpenedHook. Main task only.

#include "platform/asl/AslRequest.h"
#include "platform/intuition/Object.h"

// TRUE on OK (the session holds the answer), FALSE on Cancel, the close
// gadget, or when the window cannot open.
bool AslWindow_RunFile(AslSession *session, CONST_STRPTR title, bool drawersOnly, bool doPatterns, Object *parent);

// The font window: family list, size list, a sample line, OK and Cancel.
bool AslWindow_RunFont(AslSession *session, CONST_STRPTR title, Object *parent);

// Tests: called once the window is open, with the application it runs in
// and the window.
using AslWindowOpened = void (*)(Object *app, Object *window, APTR data);
void AslWindow_SetOpenedHook(AslWindowOpened hook, APTR data);

// Return ids the window's gadgets send (tests send them too); far from
// the program's own ids, which share the application's queue meanwhile.
constexpr IPTR ASLWIN_BASE = 0x7E5A5300;
constexpr IPTR ASLWIN_OK = ASLWIN_BASE + 1;
constexpr IPTR ASLWIN_CANCEL = ASLWIN_BASE + 2;
constexpr IPTR ASLWIN_PARENT = ASLWIN_BASE + 3;
constexpr IPTR ASLWIN_VOLUMES = ASLWIN_BASE + 4;
constexpr IPTR ASLWIN_CHOOSE = ASLWIN_BASE + 5;
constexpr IPTR ASLWIN_DRAWER = ASLWIN_BASE + 6;
constexpr IPTR ASLWIN_PATTERN = ASLWIN_BASE + 7;
constexpr IPTR ASLWIN_FONT = ASLWIN_BASE + 8;  // the family or size list changed
