#pragma once
// SSLErrorWindowClass (Window.mui): the certificate error window. One
// window per certificate question (net/CertificateRequest.h): it shows the
// server and the certificate description (with their escape characters
// taken out, so they show as sent) in a scrolled text, and the buttons
// "Accept this time" (answer 1), "Accept and save" (2) and "Reject
// connection" (0); the close gadget answers 0. Each answer is pushed through
// the application as MM_SSLErrorWindow_Answer {answer} (include/UIIds.def);
// the first one closes the window, drops the others, writes the answer,
// replies the request (only drops it when its asker gave up) and disposes
// of the window. A window disposed of without an answer rejects.
//
// MA_SSLErrorWindow_Message (OM_NEW): the CertificateRequest; the window
// holds the port's reference until it answers.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

struct GUIRequest;

// The window's identifier: the four characters CERT.
constexpr IPTR SSLERRORWINDOW_ID = 0x43455254;

/// Makes and frees the class. FALSE when it cannot be made.
[[nodiscard]] BOOL SSLErrorWindow_CreateClass();
void SSLErrorWindow_DeleteClass();
[[nodiscard]] MUI_CustomClass *SSLErrorWindow_GetClass();

/// Makes the class and registers the port's handler of kind
/// GUIREQUEST_CERTIFICATE. FALSE when the class cannot be made (no handler:
/// the port replies such questions at once, which rejects).
/// SSLErrorWindow_Uninstall removes the handler, rejects the questions
/// still open (disposing of their windows) and frees the class.
[[nodiscard]] BOOL SSLErrorWindow_Install();
void SSLErrorWindow_Uninstall();

/// The handler's open: makes, adds and opens a window for the request and
/// takes it over (TRUE). FALSE when the request is not a whole certificate
/// question or no window can be made or shown: its answer is set to reject
/// and the port replies it.
BOOL SSLErrorWindow_Open(GUIRequest *request, APTR userData);

/// Pushes answer 0 to every open window whose asker gave up.
void SSLErrorWindow_RejectAbandoned(APTR userData);

/// The open windows, oldest first: the index-th, NULL past the end.
[[nodiscard]] Object *SSLErrorWindow_OpenWindow(ULONG index);

/// The window's gadgets, for tests: 0 text, 1 Accept this time, 2 Accept
/// and save, 3 Reject connection.
[[nodiscard]] Object *SSLErrorWindow_Part(Object *window, ULONG index);
