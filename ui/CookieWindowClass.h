#pragma once
// CookieWindowClass (Window.mui): the cookie question. It shows the text of
// CookieRequest_BuildText (the server's and the cookie's texts with their
// escape codes taken out, so they show as sent) and the buttons Allow and
// Reject; the close gadget rejects. Each answer is pushed through the
// application as MM_CookieWindow_Answer {answer} (include/UIIds.def), which
// closes the window, answers the request (CookieRequest_AnswerGUIRequest),
// takes the window out of the application and disposes of it. A window
// disposed of without an answer rejects.
//
// It is the window side of the GUI request kind GUIREQUEST_COOKIE:
// CookieWindow_Install registers both halves of net/CookieRequest.h (the ask
// hook through the GUI request port and the port's handler).
//
// MA_CookieWindow_Message (OM_NEW): the kind-1 GUI request (its wrapper)
// the window answers; the window holds it until then.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

struct GUIRequest;

// The window's identifier: the four characters COOK.
constexpr IPTR COOKIEWINDOW_ID = 0x434F4F4B;

/// Makes and frees the class. FALSE when it cannot be made.
[[nodiscard]] BOOL CookieWindow_CreateClass();
void CookieWindow_DeleteClass();
[[nodiscard]] MUI_CustomClass *CookieWindow_GetClass();

/// Makes the class and registers the cookie question's ask hook and the
/// port's handler for GUIREQUEST_COOKIE. FALSE when the class cannot be
/// made (nothing registered: questions are rejected at once).
/// CookieWindow_Uninstall removes both, rejects the questions still open
/// (their windows are disposed of) and frees the class.
[[nodiscard]] BOOL CookieWindow_Install();
void CookieWindow_Uninstall();

/// Opens a question window for a kind-1 request and takes it over. When no
/// window can be made or shown, or the asker gave up, the request is
/// answered "reject" at once. Always TRUE (the request is taken either
/// way), as the port's handler must for this kind.
BOOL CookieWindow_Open(GUIRequest *request, APTR userData);

/// Pushes "reject" to every open question window whose asker gave up.
void CookieWindow_RejectAbandoned(APTR userData);

/// The open question windows, oldest first: the index-th, NULL past the end.
[[nodiscard]] Object *CookieWindow_OpenWindow(ULONG index);

/// The window's gadgets, for tests: 0 question text, 1 Allow, 2 Reject.
[[nodiscard]] Object *CookieWindow_Part(Object *window, ULONG index);
