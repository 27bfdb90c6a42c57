#pragma once
// AuthWindowClass (Window.mui): the password question. It shows the server
// and the realm (literally: they come from the server), the failure line
// when the question is a retry, a user field (not for FTP), a password
// field, "Remember this password?" and the buttons Ok and Cancel. It is the
// window side of net/AuthQuestion.h: AuthWindow_Install registers its open
// and close hooks there, so each new question opens one window and every
// request for the same server and realm waits for its answer.
//
// Ok and Return in the password field push MM_AuthWindow_Done {1}, Cancel
// and the close gadget {0}, each through the application. MM_AuthWindow_Done
// closes the window, answers the question (AuthQuestion_Answer), takes the
// window out of the application and disposes of it; disposing of a window
// that did not answer answers "cancel" (AuthQuestion_Dispose).
//
// Attributes at OM_NEW (include/UIIds.def): MA_AuthWindow_Server and
// MA_AuthWindow_Realm (texts, copied by the text objects),
// MA_AuthWindow_Retry (non-zero: the failure line), MA_AuthWindow_Flags
// (non-zero: an FTP login, password only), MA_AuthWindow_Message (the
// AuthQuestion it answers; the window disposes of it).
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

// The window's identifier: the four characters AUTH.
constexpr IPTR AUTHWINDOW_ID = 0x41555448;

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made.
[[nodiscard]] BOOL AuthWindow_CreateClass();
void AuthWindow_DeleteClass();
[[nodiscard]] MUI_CustomClass *AuthWindow_GetClass();

/// Makes the class and registers the window hooks with the password
/// question (AuthQuestion_SetWindowHooks). FALSE when the class cannot be
/// made (no hooks then: questions are answered "no credentials").
/// AuthWindow_Uninstall removes the hooks and frees the class.
[[nodiscard]] BOOL AuthWindow_Install();
void AuthWindow_Uninstall();

/// The window's gadgets, for tests: 0 server text, 1 realm text, 2 user
/// field (NULL for FTP), 3 password field, 4 remember check mark, 5 failure
/// line (NULL when not a retry), 6 Ok, 7 Cancel. NULL for another index or
/// a NULL window.
[[nodiscard]] Object *AuthWindow_Part(Object *window, ULONG index);
