#pragma once
// The instance data of BrowserClass, for the class's own files and for the
// window's user-interface code (ui/), which builds and fills the window
// fields. Main task only.

#include <string>
#include <vector>

#include "browser/BrowserClass.h"
#include "document/Layout.h"
#include "net/NetRequest.h"
#include "platform/base/List.h"
#include "platform/base/Types.h"

struct JSRuntime;
struct BrowserScriptState;

// One toolbar button as the browser object keeps it: its action and the
// disabled state it last set.
struct BrowserToolbarButton {
    ULONG actionType;     // 11 internal command, ...
    std::string command;  // the command text
    BOOL disabled;
};

// The objects of a window's user interface (built by the window code;
// NULL when absent, always NULL in a frame).
struct BrowserWindowParts {
    Object *toolbar;           // the SpeedBar of the navigation panel
    std::vector<BrowserToolbarButton> buttons;
    Object *transferAnim;      // MA_TransferAnim_Running
    Object *historyPopup;      // the location field's pop-up (holds the history list)
    Object *secureIndicator;   // page group: 0 plain, 1 secure
    Object *sourceIndicator;   // page group: NetRequest_GetSourceKind
    Object *fastlinks;
    Object *clock;
    Object *tabRow;            // single-window mode: the first child of the object
    APTR extra;                // free for the window code
};

// A window closed together with this one.
struct BrowserDependent {
    MinNode bd_Node;
    Object *bd_Object;
};

struct BrowserData {
    LayoutBox box;                  // a frame answers the layout passes with it
    char name[BROWSER_NAME_SIZE];   // compared case-sensitively with targets
    Object *pageView;               // first child, made in OM_NEW
    Object *scrollGroup;            // NULL unless the window code made one
    Object *self;
    Object *window;                 // the Window of a top-level object; NULL for a frame
    BrowserWindowParts parts;
    Object *locationField;          // NULL for frames and windows without it
    Object *history;                // HistoryListClass; always disposed by this object
    Object *statusText;
    Object *transferGauge;          // progress display of the requests
    std::string lastStatus;
    std::string title;              // "Empty" at creation
    JSRuntime *runtime;             // NULL until needed
    Object *framesArray;            // script objects of the window (made on demand)
    Object *locationObject;
    LONG scriptCounters[3];
    LONG generation;                // the collector's, -1 at creation
    std::string baseURL;
    LONG documentShown;
    LONG noToolbar, noLocation, noFastlinks, noStatus;
    LONG windowWidth, windowHeight, windowLeft, windowTop;  // window.open's, -1 not given
    LONG fullScreen;
    LONG scrollbars, resizable;
    Object *opener;
    MinList dependents;             // BrowserDependent
    LONG scriptOpened, dependent;
    LONG geometry[4];
    LONG fixedWidth;
    NetRequest *pending;            // opened, not yet shown
    NetRequest *current;            // the shown document's
    LONG scrolling;                 // 0 auto, 1 yes, 2 no
    LONG frameBorder;               // 1 top, 2 left, 4 bottom, 8 right
    LONG leftMargin, rightMargin, topMargin, bottomMargin;
    APTR imageHandle;
    // Our own:
    ULONG redirects;                // hops followed in the pending chain
    ULONG pendingFlags;             // the NetRequest flags of the pending chain
    Object *ownWindow;              // the hidden window made without the window code
    bool rooted;                    // kept from the collector (new, or with a parent)
    BrowserScriptState *scriptState;  // the window object's (BrowserScript.h); NULL until needed
};

/// The instance data of a browser object (NULL for other objects).
[[nodiscard]] BrowserData *Browser_Data(Object *obj);

/// The nearest browser object among obj's parents, or NULL.
[[nodiscard]] Object *Browser_Parent(Object *obj);

/// Puts text (NULL: "") into the location field, when there is one,
/// without notification.
void Browser_SetLocation(BrowserData *data, CONST_STRPTR text);

/// TRUE when text begins with prefix, case ignored.
[[nodiscard]] BOOL Browser_HasPrefix(CONST_STRPTR text, const char *prefix);
