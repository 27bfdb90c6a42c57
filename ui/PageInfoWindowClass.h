#pragma once
// PageInfoWindowClass (Window.mui): what is known of a document outside the
// page view. For an "http:" URL the window fetches the URL with a request
// of its own and fills URL, Server, MIME type, Source and Size from its
// three transfer notifications; for a "mailto:" URL it shows the address,
// subject and body the URL carries. At most one window per URL (byte for
// byte): asking again brings the open one to the front. A user name and
// password in the URL are never shown.
//
// Methods: MM_PageInfoWindow_Close {id} (pushed by the close gadget:
// closes the request, leaves the application, disposes the window),
// MM_PageInfoWindow_Update {id, done} (Source and Size from the request),
// and the transfer notifications. Attributes (init): MA_PageInfoWindow_URL,
// MA_PageInfoWindow_MailForm, MA_PageInfoWindow_Option (an empty "SSL"
// page beside the rows; nothing passes it).
//
// Main task only; the notifications come through the method queue.

#include <string>

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

struct MP_PageInfoWindow_Update {
    IPTR MethodID;
    IPTR done;
};

/// Makes and frees the class (start-up and shut-down); FALSE when it
/// cannot be made. The list of open windows is ready with the class.
[[nodiscard]] BOOL PageInfoWindow_CreateClass();
void PageInfoWindow_DeleteClass();
[[nodiscard]] MUI_CustomClass *PageInfoWindow_GetClass();

/// Makes the class and installs it as the page information of the page
/// commands and the browser object. Start-up; FALSE when it cannot be made.
[[nodiscard]] BOOL PageInfoWindow_Install();

/// Opens the window of url ("http:/" or "mailto:", case ignored): 0 after
/// a beep for any other URL, else 1 (also when no new window came, after a
/// beep: one was open already or it could not be made).
LONG PageInfoWindow_Open(CONST_STRPTR url);

/// The open page information window whose URL is exactly url, or NULL.
[[nodiscard]] Object *PageInfoWindow_Find(CONST_STRPTR url);

/// The window's fields, for tests: 0 URL, 1 server, 2 MIME type, 3 source,
/// 4 size, 5 address, 6 subject, 7 body (NULL when its layout has none).
[[nodiscard]] Object *PageInfoWindow_Part(Object *window, ULONG index);

/// url as these windows show it: without the user name and password of
/// its authority ("http://u:p@host/" gives "http://host/"). Any task.
[[nodiscard]] std::string PageInfoWindow_HideLogin(CONST_STRPTR url);
