#pragma once
// PageViewClass (Virtgroup.mui): the scrolled view of one browser window or
// frame. It owns the HTMLDoc of the document it shows, takes a transfer from
// its browser object (MA_PageView_Browser), feeds the arriving bytes to the
// parser as they come, lays the page out with the two layout passes and
// counts down a META refresh.
//
// The browser object is the view's owner: it gets the group changes that lay
// the page out (MUIM_Group_InitChange/ExitChange), the title, the history
// positions, MM_Browser_LayoutDone, the script events and the refresh's
// MM_Browser_GotoURL or MM_Browser_Reload.
//
// Main task only.

#include "document/PageCommands.h"
#include "include/BrowserIds.h"
#include "net/NetRequest.h"
#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

struct HTMLDoc;

// MM_PageView_SetSource: shows the transfer (NULL: empties the view).
struct MP_PageView_SetSource {
    IPTR MethodID;
    NetRequest *request;
};

// MM_Browser_SetTitle {title}: the document's title, once per document.
struct MP_Browser_SetTitle {
    IPTR MethodID;
    CONST_STRPTR title;
};

// MM_History_StorePosition {url, left, top}: the scroll position a document
// had when it was left.
struct MP_History_StorePosition {
    IPTR MethodID;
    CONST_STRPTR url;
    SIPTR left;
    SIPTR top;
};

// MM_History_GetPosition {url, &left, &top}: non-zero (and both written)
// when a position is stored for url.
struct MP_History_GetPosition {
    IPTR MethodID;
    CONST_STRPTR url;
    LONG *left;
    LONG *top;
};

// MM_Browser_TempStatus {text}: a passing status text (a link's URL under
// the pointer); MM_Browser_RestoreStatus {} puts the last real one back.
struct MP_Browser_TempStatus {
    IPTR MethodID;
    CONST_STRPTR text;
};

// What a raw key does in a page view (the key table): a toolkit key sent to
// the scroll group, a step in the history, a wheel scroll, or nothing.
enum class PageViewKey { None, MuiKey, Back, Forward, WheelUp, WheelDown };
[[nodiscard]] PageViewKey PageView_KeyAction(UWORD code, UWORD qualifier, LONG *muikey);

// The wheel's step for a view of that inner height and the qualifier.
[[nodiscard]] LONG PageView_WheelStep(LONG innerHeight, UWORD qualifier);

// The feeding throttle: while the transfer runs, once more than the first
// bytes are parsed, nothing is parsed until more than the step has arrived.
constexpr ULONG PAGEVIEW_FEED_FIRST = 1024;
constexpr ULONG PAGEVIEW_FEED_STEP = 0x3fff;

// The refresh countdown's timer period.
constexpr ULONG PAGEVIEW_REFRESH_MILLIS = 1000;

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made. Needs FillerClass.
[[nodiscard]] BOOL PageViewClass_Create();
void PageViewClass_Delete();
[[nodiscard]] MUI_CustomClass *PageViewClass_Get();

/// The document the view shows now, or NULL.
[[nodiscard]] HTMLDoc *PageView_GetDocument(Object *view);

/// The virtual size the last layout computed.
void PageView_GetVirtualSize(Object *view, LONG *width, LONG *height);
