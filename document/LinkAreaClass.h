#pragma once
// LinkAreaClass (Area.mui): the object behind an A element. It takes no
// room: the text runs of the link carry it as their link object
// (MM_Layout_AddText) and the layout group that holds them draws,
// highlights and hit-tests those runs. The link keeps its URL, target,
// name and title, turns a completed press into navigation or a download,
// runs its onclick, onmouseover and onmouseout handlers, and answers anchor
// searches. A without HREF is a link object too (a named anchor).
//
// It answers the script class "Link" with the properties href (string) and
// the three handlers (functions). Page elements are toolkit areas owned by
// their layout group, and the engine's script objects are not areas, so the
// class answers the property methods itself and MM_JsGetContext 0: it
// belongs to the page tree, not to the collector. Make it with NewObject.
//
// Attributes (init and OM_SET; strings are copied): MA_Layout_Doc,
// MA_Link_Title, MA_Link_Name, MA_Link_Href, MA_Link_Target, MA_Link_Visited
// (visit time, 0 = not visited), MA_Link_Flags (mask 3: save instead of
// open; mask 0x30: open in a new window), MA_Link_URL (used instead of href
// when set), MA_Link_AccessKey (accepted, no effect), MA_JsName (the name
// scripts find it by); MUIA_Pressed TRUE starts a press, FALSE after a
// press activates the link; MUIA_Selected sends MM_Layout_SelectLink to
// the parent. OM_GET answers MA_Layout_Box, MA_Link_Title, MA_Link_Name,
// MA_Link_Href, MA_Link_Target (NULL when none), MA_Link_Visited and
// MA_Link_Flags.
//
// Activation: MM_Link_FireEvent {0 (click)} first; a non-zero answer
// cancels. Then the save flags hand the URL to the download hook, else
// MM_Browser_GotoURL {URL, referrer = the document's base URL, target
// ("_blank" for the new-window flags), flags 4 | 0x8 | 0x10 | 0x20} is
// queued to the document's browser object: the message owns its three
// strings (AllocVec copies, NULL for none), so the navigation never reads
// the link or the document after they are gone.
//
// Main task only.

#include "document/Layout.h"
#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

// MA_Link_Flags.
constexpr ULONG LINK_FLAGS_SAVE = 0x03;
constexpr ULONG LINK_FLAGS_NEWWINDOW = 0x30;

// MM_Link_FireEvent kinds and the event codes they run.
constexpr ULONG LINK_EVENT_CLICK = 0;
constexpr ULONG LINK_EVENT_OVER = 1;
constexpr ULONG LINK_EVENT_OUT = 2;
constexpr ULONG SCRIPT_EVENT_CLICK = 4;
constexpr ULONG SCRIPT_EVENT_MOUSEOVER = 16;
constexpr ULONG SCRIPT_EVENT_MOUSEOUT = 15;

// The flags of a queued MM_Browser_GotoURL: record in the history, and the
// message owns its URL, referrer and target.
constexpr ULONG GOTOURL_HISTORY = 0x04;
constexpr ULONG GOTOURL_OWNS_URL = 0x08;
constexpr ULONG GOTOURL_OWNS_REFERRER = 0x10;
constexpr ULONG GOTOURL_OWNS_TARGET = 0x20;
// Our own: the load comes from the user (a click on a link, the location
// field, a fastlink, a menu, a bookmark): javascript: runs for it and a
// hand-off need not ask first.
constexpr ULONG GOTOURL_USER = 0x40;

// Script member ids of the Link class.
constexpr LONG LINK_MEMBER_HREF = 91;
constexpr LONG LINK_MEMBER_ONCLICK = 119;
constexpr LONG LINK_MEMBER_ONMOUSEOUT = 130;
constexpr LONG LINK_MEMBER_ONMOUSEOVER = 131;

// MM_Link_Key: a raw key code, bit 0x80 set on key up.
struct MP_Link_Key {
    IPTR MethodID;
    IPTR code;
};

// MM_Link_FireEvent: kind (LINK_EVENT_*) and the pointer position.
struct MP_Link_FireEvent {
    IPTR MethodID;
    IPTR kind;
    SIPTR x;
    SIPTR y;
};

// MM_Browser_GotoURL as the link queues it.
struct MP_Browser_GotoURL {
    IPTR MethodID;
    char *url;
    char *referrer;
    char *target;
    IPTR flags;
};

// MM_Browser_RunScriptEvent {event code, handler start position, this
// object}: a non-zero answer cancels the element's default action.
struct MP_Browser_RunScriptEvent {
    IPTR MethodID;
    IPTR code;
    IPTR handler;
    Object *self;
    IPTR unused;
};

struct MP_JsSetProperty;

/// An event handler assigned by a script (MM_JsSetProperty of onclick,
/// onmouseover or onmouseout, whose member is given) into the matching
/// field; FALSE (nothing stored) for a value that is no function. Image
/// map areas keep their handlers this way too.
BOOL LinkArea_StoreHandler(const MP_JsSetProperty *msg, LONG member, LONG *onClick, LONG *onMouseOver,
                           LONG *onMouseOut);

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made.
[[nodiscard]] BOOL LinkAreaClass_Create();
void LinkAreaClass_Delete();
[[nodiscard]] MUI_CustomClass *LinkAreaClass_Get();

/// Where a link with the save flags sends its URL: installed by the
/// download manager (a layer above); without one a save is dropped with an
/// error-log entry. The strings are the caller's.
using LinkDownloadHook = void (*)(const char *url, const char *referrer);
void LinkArea_SetDownloadHook(LinkDownloadHook hook);
/// Saves url through the hook (image-map areas save this way too).
void LinkArea_Download(const char *url, const char *referrer);

/// Queues MM_Browser_GotoURL {url, referrer, target, flags} to browser
/// with copies of the three strings that the message owns (referrer and
/// target may be NULL); flags are added to GOTOURL_HISTORY and the
/// ownership flags. FALSE (nothing queued) without a browser or a URL, or
/// when memory is short. Image maps and images navigate this way too.
BOOL LinkArea_QueueGotoURL(Object *browser, const char *url, const char *referrer, const char *target,
                           ULONG flags);

/// The link's values, for dumps (NULL texts when none).
struct LinkAreaInfo {
    const char *href;
    const char *url;
    const char *target;
    const char *title;
    const char *name;
    ULONG visited;
    ULONG flags;
};
BOOL LinkArea_GetInfo(Object *link, LinkAreaInfo *info);
