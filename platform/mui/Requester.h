#pragma once
// Requesters: a question in a window of its own with a row of buttons,
// modal over the application's other windows until it is answered.
//
// gadgets is the button row: "|" separates buttons, a "*" in front of a
// button makes it the default (Return), "_" marks its shortcut letter.
// The answer is the button's number: 1, 2, ... from the left, the last
// button 0. Escape and the close gadget answer 0 as well. The text is
// format filled from params (MUI_FormatText) and shown through the text
// engine (escapes work; callers strip those of outside texts).
//
// For tests an answer can be scripted: while scripted answers are queued,
// a requester takes the next one without showing a window.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

extern "C" {

// app: the application (NULL: the window's, or a private one); win: the
// window it belongs to, or NULL; flags: 0. Answers the button, or 0 when no
// window could be shown (the question then goes to standard error).
LONG MUI_RequestA(Object *app, Object *win, ULONG flags, CONST_STRPTR title, CONST_STRPTR gadgets,
                  CONST_STRPTR format, const IPTR *params);

// While an application lives, intuition's EasyRequest asks through
// MUI_RequestA (over the toolkit window of the intuition window given, or
// over none), with the text shown literally. Application.mui calls these
// from OM_NEW and OM_DISPOSE; the hook is set while one application lives.
void MUI_EasyRequestHookAdd(Object *app);
void MUI_EasyRequestHookRemove(Object *app);

// The toolkit window that shows an intuition window (NULL: none) and in
// *app the live application it belongs to; when no window of a live
// application shows it, *app is the oldest live application (NULL: none).
// For requesters of other modules that go over the program's windows.
Object *MUI_FindWindowObject(struct Window *window, Object **app);

// Queues an answer for the next requester (tests).
void MUI_ScriptRequestAnswer(LONG answer);
// The text and buttons of the last requester (scripted or shown); the
// strings stay valid until the next requester.
CONST_STRPTR MUI_LastRequestText(void);
CONST_STRPTR MUI_LastRequestGadgets(void);

}  // extern "C"

template <typename... Args>
inline LONG MUI_Request(Object *app, Object *win, ULONG flags, CONST_STRPTR title, CONST_STRPTR gadgets,
                        CONST_STRPTR format, Args... params)
{
    IPTR words[] = {intuition_detail::to_word(params)..., 0};
    return MUI_RequestA(app, win, flags, title, gadgets, format, words);
}
