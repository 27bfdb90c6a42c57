#pragma once
// SourceViewWindowClass (Window.mui, 'SVIE'): the text of a document's
// transfer request in an editor. "Apply changes" puts the edited text back
// as the document's data, so the next display of the document from memory
// shows it; "Close" and the close gadget dispose the window. The window
// holds a second request for the URL (no owner) that keeps the document
// reachable while it is open. A user name and password in the URL are
// never shown.
//
// Methods: MM_SourceViewWindow_Close {id}, MM_SourceViewWindow_Apply {id}.
// Attribute (init): MA_SourceViewWindow_Request, the request shown.
//
// Main task only.

#include "include/UIIds.h"
#include "net/NetRequest.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

// The window's identifier: the four characters SVIE.
constexpr IPTR SOURCEVIEWWINDOW_ID = 0x53564945;

/// Makes and frees the class (start-up and shut-down); FALSE when it
/// cannot be made.
[[nodiscard]] BOOL SourceViewWindow_CreateClass();
void SourceViewWindow_DeleteClass();
[[nodiscard]] MUI_CustomClass *SourceViewWindow_GetClass();

/// Opens a new source view of request (any number, also of one request):
/// 1, or 0 (after a beep for a NULL request) when none could be made.
LONG SourceView_Open(NetRequest *request);

/// The window's parts, for tests: 0 URL field, 1 editor, 2 "Save as",
/// 3 "Apply changes", 4 "Close".
[[nodiscard]] Object *SourceViewWindow_Part(Object *window, ULONG index);

/// The window's own request for the URL (NULL when it could not be
/// opened), for tests.
[[nodiscard]] NetRequest *SourceViewWindow_Request(Object *window);

/// Makes the class and installs it as the source view of the page
/// commands and the browser object. Start-up; FALSE when it cannot be made.
[[nodiscard]] BOOL SourceViewWindow_Install();
