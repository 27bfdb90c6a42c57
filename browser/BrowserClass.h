#pragma once
// BrowserClass (Group.mui): the object behind every browser window and
// every frame of a frameset. A top-level object sits in a Window (its
// `window` field is set); a frame has none. Each object owns its page view
// (its first child), its navigation history, at most two transfers (the
// pending one, opened and not yet answered, and the current one, shown),
// its script runtime and the objects of its window's user interface.
//
// The class is split by concern: BrowserClass.cpp (creation, attributes,
// the dispatcher, navigation: MM_Browser_GotoURL and its targets),
// BrowserTransfer.cpp (answers, redirects, the content decision, busy and
// status, stop, reload), BrowserFrames.cpp (frames, status texts, title,
// dependents and closing). The instance data is in browser/BrowserData.h
// for the window's user-interface code (ui/), which answers the window
// methods through the hooks below.
//
// Main task only. Other tasks reach a browser object through the method
// queue; a disposed object forgets its queued calls first.

#include <string>

#include "browser/PageViewClass.h"
#include "document/Layout.h"
#include "document/LinkAreaClass.h"
#include "include/AppIds.h"
#include "include/BrowserIds.h"
#include "include/DocumentIds.h"
#include "net/NetRequest.h"
#include "platform/base/Types.h"
#include "platform/intuition/IClass.h"
#include "platform/mui/MUIClass.h"

// MM_Browser_GotoURL and MM_Browser_FreeGotoStrings {url, referrer,
// target, flags}. The object that finally handles the message frees each
// string it owns (flags GOTOURL_OWNS_*, allocated with AllocVec) exactly
// once; an object that passes it on frees nothing. url may be relative only
// where a sender says so.
using GotoURLMsg = MP_Browser_GotoURL;
// For MethodQueue_ForgetReleasing: a queued GotoURL dropped unrun frees the
// strings it owns.
void Browser_ReleaseQueuedCall(const IPTR *words, LONG count);
constexpr ULONG GOTOURL_RELOAD = 0x02;  // the request opens with its reload bit
constexpr ULONG GOTOURL_OWNS_ALL = GOTOURL_OWNS_URL | GOTOURL_OWNS_REFERRER | GOTOURL_OWNS_TARGET;

// MM_Browser_Fastlink {index}: a negative index loads "about:".
struct MP_Browser_Fastlink {
    IPTR MethodID;
    SIPTR index;
};

// MM_Browser_SetStatus {text}, MM_Browser_TempStatus {text}: the text is
// the caller's (copied).
struct MP_Browser_SetStatus {
    IPTR MethodID;
    CONST_STRPTR text;
};

// MM_Browser_SetBusy {idle}: 0 busy, non-zero idle.
struct MP_Browser_SetBusy {
    IPTR MethodID;
    IPTR idle;
};

// MM_Browser_ToolbarAction {button index}.
struct MP_Browser_ToolbarAction {
    IPTR MethodID;
    IPTR index;
};

// MM_Browser_SetButtonState {command word, enabled}.
struct MP_Browser_SetButtonState {
    IPTR MethodID;
    CONST_STRPTR word;
    IPTR enabled;
};

// MM_Browser_FindFrame {name, &found}: 1 (and *found set) when this object
// or a frame inside it bears the name (case matters).
struct MP_Browser_FindFrame {
    IPTR MethodID;
    CONST_STRPTR name;
    Object **found;
};

// MM_Browser_AddDependent, MM_Browser_RemoveDependent {object}.
struct MP_Browser_Dependent {
    IPTR MethodID;
    Object *object;
};

// MM_Browser_HistoryMenuChoice {history index of the chosen entry}.
struct MP_Browser_HistoryMenuChoice {
    IPTR MethodID;
    IPTR index;
};

// MM_Browser_ForwardCommand {message}: runs it on the pending context-menu
// target, else on this object.
struct MP_Browser_ForwardCommand {
    IPTR MethodID;
    Msg message;
};

/// The pending context-menu target (a page element or page view, or NULL):
/// the next MM_Browser_ForwardCommand runs its message there, then clears
/// it. The context-menu code sets it around the entry it runs.
void Browser_SetContextTarget(Object *target);

// MM_Browser_SetSmoothScroll {on}.
struct MP_Browser_SetSmoothScroll {
    IPTR MethodID;
    IPTR on;
};

// The size of the name buffer: MA_Browser_Name keeps at most 127 characters.
constexpr ULONG BROWSER_NAME_SIZE = 128;

// Frames nest at most this deep; deeper frames load nothing.
constexpr ULONG BROWSER_MAX_FRAME_DEPTH = 8;

// The kinds of link hand-off.
enum BrowserHandOff : ULONG {
    BROWSER_HANDOFF_TELNET = 0,  // the text after "telnet:"
    BROWSER_HANDOFF_MAILTO = 1,  // the text after "mailto:", with the referrer
    BROWSER_HANDOFF_NEWS = 2,    // the text after "news:"
};

// What the layers above install (start-up): the window registry, the link
// hand-off, the download manager and the window's user interface. Every
// entry may be NULL; what each does without one is said beside it.
struct BrowserHooks {
    // WindowList_FindByName (mode 0): a registered window or frame of that
    // name. Without it only this window's own frames are found.
    Object *(*findWindowByName)(CONST_STRPTR name);
    // WindowList_Retitle with the page title. Without it the title is only kept.
    void (*retitle)(Object *browser, CONST_STRPTR title);
    // MM_Browser_Activated: the active browser object and the active
    // top-level one. Without it only this class's globals change.
    void (*activated)(Object *browser, Object *top);
    // The browser object goes: clear whatever points at it.
    void (*forget)(Object *browser);
    // telnet:, mailto:, news:. fromUser is FALSE for loads the user did not
    // ask for (refresh, frames, scripts, redirects), which must ask first.
    // Without it the hand-off fails with an error-log entry.
    // byForm: a form's submission sent the link (a mailto: form's fields or
    // stored body are the message's text only then).
    BOOL (*handOff)(ULONG kind, CONST_STRPTR text, CONST_STRPTR referrer, Object *browser, BOOL fromUser,
                    BOOL byForm);
    // Hands a document to the download manager, which fetches it again with
    // its own request (requestFlags: NETREQF_FORM when it was a form's).
    // Without it the document is dropped with an error-log entry; nothing
    // is saved.
    BOOL (*download)(CONST_STRPTR url, CONST_STRPTR referrer, ULONG requestFlags);
    // The window methods (MM_Browser_BuildWindow, BuildToolbar,
    // BuildLogoButton, BuildFastlinks, BuildWindowTabs, RefreshWindowTabs,
    // ShowInWindow, BuildHistoryMenus, ApplySettings): answers the method.
    // Without it MM_Browser_BuildWindow puts the object into a hidden
    // window of its own (tests, and the program until the window exists)
    // and the others answer 0. In single-window mode Browser_Open sends
    // MM_Browser_BuildWindowTabs here once with the new object; the window
    // code passes it to every window.
    IPTR (*windowMethod)(IClass *cl, Object *browser, Msg msg);
    // Registers a hidden window made without windowMethod (number, title).
    void (*registerWindow)(Object *browser, Object *window);
    // Runs a toolbar button's action with the page URL. Without it nothing
    // runs (error-log entry).
    void (*runAction)(ULONG type, CONST_STRPTR command, CONST_STRPTR url);
    // The URL of the bookmark whose alias is word (case ignored): TRUE and
    // *url set when there is one. Without it a typed word is a host name.
    BOOL (*findBookmarkAlias)(CONST_STRPTR word, std::string *url);
    // Page information and source view of a request; without them the
    // commands beep.
    void (*pageInfo)(CONST_STRPTR url);
    void (*viewSource)(NetRequest *request);
    // Adds a bookmark (the location text, the title); without it a beep.
    void (*addBookmark)(CONST_STRPTR url, CONST_STRPTR title);
};

/// Installs the hooks (copied); NULL removes them all. Main task.
void Browser_SetHooks(const BrowserHooks *hooks);
[[nodiscard]] const BrowserHooks *Browser_Hooks();

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made. Needs PageViewClass and HistoryListClass (made here as well).
[[nodiscard]] BOOL BrowserClass_Create();
void BrowserClass_Delete();
[[nodiscard]] MUI_CustomClass *BrowserClass_Get();

/// A new browser object named name: with a window (MM_Browser_BuildWindow)
/// unless noWindow is set, loading url (recorded in the history; reload
/// with the reload switch). NULL (after a beep) when it cannot be made.
/// opener is accepted and not used. The strings are the caller's.
[[nodiscard]] Object *Browser_Open(CONST_STRPTR name, CONST_STRPTR url, CONST_STRPTR referrer, Object *opener,
                                   BOOL noWindow, BOOL reload);

/// The active browser object, the active top-level one (set by
/// MM_Browser_Activated, cleared when they go), and the first browser
/// object Browser_Open made (never cleared).
[[nodiscard]] Object *Browser_ActiveObject();
[[nodiscard]] Object *Browser_ActiveTop();
[[nodiscard]] Object *Browser_MainWindow();

/// TRUE for an object of BrowserClass.
[[nodiscard]] BOOL Browser_IsBrowser(Object *obj);

/// TRUE while obj is a browser object that has not been disposed (openers
/// and dependents are held as plain pointers and checked with it).
[[nodiscard]] BOOL Browser_IsAlive(Object *obj);

/// The outermost browser object among obj and its parents (obj itself when
/// it has none).
[[nodiscard]] Object *Browser_Top(Object *obj);

/// The full URL of the document: the current request's, else the pending
/// one's, else the base URL. Valid until the object's requests change.
[[nodiscard]] CONST_STRPTR Browser_DocumentURL(Object *obj);
