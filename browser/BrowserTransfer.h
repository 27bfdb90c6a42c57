#pragma once
// The browser object's side of a transfer (BrowserClass.h): the answer of
// the pending request (redirections, failures, the content decision
// between showing a document and handing it to the download manager), the
// switch to a new document, busy and idle, the status line, Stop, Reload,
// page information and source view, and the toolbar's actions. The
// dispatcher of BrowserClass calls these. Main task only.

#include <string>

#include "browser/BrowserClass.h"
#include "net/NetRequest.h"
#include "platform/base/Types.h"
#include "platform/intuition/IClass.h"

// What the content decision does with an answer.
enum BrowserContent : ULONG {
    BROWSER_CONTENT_SHOW = 0,
    BROWSER_CONTENT_DOWNLOAD = 1,
};

/// The decision for a MIME type given the MIME settings' flags word of the
/// type (MIMEACTION_INLINE shows images): text/ is shown, an image/ type
/// only when marked inline, anything else downloaded. Case is ignored.
[[nodiscard]] BrowserContent Browser_DecideContent(CONST_STRPTR mimeType, ULONG mimeFlags);

/// The status text of what is still loading: "Ready." when nothing is,
/// else "Loading page: " with the counts above 0 (images, frames, other
/// objects, singular or plural).
[[nodiscard]] std::string Browser_PendingText(LONG images, LONG frames, LONG objects);

/// A document the browser object makes itself (the error page of a
/// redirection chain that cannot be followed): a request that never goes
/// to the network server, done, of type text/html, holding html. Close it
/// with BrowserTransfer_Close like any other request.
[[nodiscard]] NetRequest *BrowserTransfer_NewLocalDocument(CONST_STRPTR url, const std::string &html);

/// Closes a request of a browser object: NetRequest_Close, or frees a
/// local document. NULL is ignored.
void BrowserTransfer_Close(NetRequest *request);

/// NetRequest_Abort for a network request; nothing for a local document.
void BrowserTransfer_Abort(NetRequest *request);

IPTR BrowserTransfer_Answered(IClass *cl, Object *obj, TransferMsg *msg);
IPTR BrowserTransfer_Progress(IClass *cl, Object *obj, TransferMsg *msg);
IPTR BrowserTransfer_Done(IClass *cl, Object *obj, TransferMsg *msg);
IPTR BrowserTransfer_SetStatus(IClass *cl, Object *obj, MP_Browser_SetStatus *msg);
IPTR BrowserTransfer_PageInfo(IClass *cl, Object *obj);
IPTR BrowserTransfer_ViewSource(IClass *cl, Object *obj);
IPTR BrowserTransfer_SetBusy(IClass *cl, Object *obj, MP_Browser_SetBusy *msg);
IPTR BrowserTransfer_ToolbarAction(IClass *cl, Object *obj, MP_Browser_ToolbarAction *msg);
IPTR BrowserTransfer_Stop(IClass *cl, Object *obj, Msg msg);
IPTR BrowserTransfer_SetButtonState(IClass *cl, Object *obj, MP_Browser_SetButtonState *msg);
IPTR BrowserTransfer_LayoutDone(IClass *cl, Object *obj, Msg msg);
IPTR BrowserTransfer_Reload(IClass *cl, Object *obj);
