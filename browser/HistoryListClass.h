#pragma once
// HistoryListClass (List.mui): the back/forward list of one browser object,
// with the scroll position last seen on each URL. A visit stays provisional
// (it may be taken back when its transfer fails or turns into a download)
// until the next move; the moves Back, Forward and Go make the owner load
// an entry again. As a list it shows the URLs visited since start-up
// (net/SessionURLs.h, shared by every window) in the location pop-up, and
// it is the script object "History" of its window.
//
// The entry list is guarded by the object's semaphore (taken by Add,
// RestoreSnapshot and dispose; readers such as the history menus hold it
// shared through MA_History_Lock). All methods run in the main task.

#include "browser/PageViewClass.h"
#include "include/BrowserIds.h"
#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

// One visited URL of the back/forward list (MA_History_List is a MinList
// of these, oldest first).
struct BackForwardEntry {
    MinNode bfe_Node;
    STRPTR bfe_URL;  // own copy
    LONG bfe_Left;   // scroll position last stored for the URL, 0 when none
    LONG bfe_Top;
};

// MM_History_Visit, MM_History_AddSessionURL, MM_History_Add {url}.
struct MP_History_URL {
    IPTR MethodID;
    CONST_STRPTR url;
};

// MM_History_Go {index}: index -1 loads the display's active line.
struct MP_History_Go {
    IPTR MethodID;
    SIPTR index;
};

// MM_History_FindDisplayIndex {url, start}: the first display position at
// or after start whose URL equals url (case matters), else -1.
struct MP_History_FindDisplayIndex {
    IPTR MethodID;
    CONST_STRPTR url;
    SIPTR start;
};

// MM_History_InsertDisplay {visited-URL node}.
struct MP_History_InsertDisplay {
    IPTR MethodID;
    APTR node;  // a SessionURLNode
};

// MM_History_RevertVisit {now}: now 0 takes the visit back at the next
// move or visit, 1 at once.
struct MP_History_RevertVisit {
    IPTR MethodID;
    IPTR now;
};

// Script member ids of "History".
constexpr LONG HISTORY_MEMBER_BACK = 217;
constexpr LONG HISTORY_MEMBER_FORWARD = 218;
constexpr LONG HISTORY_MEMBER_GO = 219;

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made.
[[nodiscard]] BOOL HistoryListClass_Create();
void HistoryListClass_Delete();
[[nodiscard]] MUI_CustomClass *HistoryListClass_Get();
