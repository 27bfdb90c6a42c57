#pragma once
// The download window's instance data and the functions its two files
// share (ui/DownloadWindowClass.cpp: the window, the list and the entries;
// ui/DownloadWindowTransfer.cpp: the transfers, the tick and the answers).
// Main task only.

#include <string>
#include <vector>

#include "platform/intuition/IClass.h"
#include "platform/mui/ApplicationClass.h"
#include "ui/DownloadEntry.h"
#include "ui/DownloadWindowClass.h"

struct DownloadWindowState {
    std::string lastSaveDrawer, lastViewerDrawer, lastViewerFile;  // "" until chosen
    std::vector<DownloadEntry *> entries;                           // in the order they were added
    MUI_InputHandlerNode tick{};
    bool tickInstalled = false;
};

struct DownloadWindowData {
    Object *retryButton;
    Object *cleanupButton;
    Object *abortButton;
    Object *listview;
    Object *list;
    Object *drawerField;
    // The queued requester's slot (NULL when none is open; the requester
    // clears it when it goes). It lives outside the instance, since the
    // application may dispose the requester after this window.
    Object **requester;
    LONG viewCounter;   // temporary view files made so far
    LONG serialCounter;
    DownloadWindowState *state;
};

[[nodiscard]] DownloadWindowData *DownloadWindow_Data(Object *obj);

// The methods of one file the other calls (named after their methods).
void DownloadWindow_SetState(Object *obj, DownloadEntry *entry, ULONG state);
void DownloadWindow_RedrawEntry(Object *obj, DownloadEntry *entry);
void DownloadWindow_RemoveEntry(Object *obj, DownloadEntry *entry);
void DownloadWindow_CopyURLs(DownloadEntry *entry);
void DownloadWindow_FreeRequest(DownloadEntry *entry);
void DownloadWindow_FreeURLs(DownloadEntry *entry);
[[nodiscard]] BOOL DownloadWindow_SetFile(DownloadEntry *entry, CONST_STRPTR drawer, CONST_STRPTR name);
[[nodiscard]] BOOL DownloadWindow_ChooseFile(Object *obj, DownloadEntry *entry, CONST_STRPTR name);
[[nodiscard]] BOOL DownloadWindow_SetViewer(DownloadEntry *entry, CONST_STRPTR drawer, CONST_STRPTR name);
[[nodiscard]] BOOL DownloadWindow_ChooseViewer(Object *obj, DownloadEntry *entry);
void DownloadWindow_StartViewer(Object *obj, DownloadEntry *entry);
/// The target drawer: the field's text, else PREF_DOWNLOAD_DIR ("RAM:").
[[nodiscard]] std::string DownloadWindow_Dir(Object *obj);
/// Opens the entry's request (the URL and referrer copies, or url and
/// referrer given); TRUE when it opened.
[[nodiscard]] BOOL DownloadWindow_OpenRequest(Object *obj, DownloadEntry *entry, CONST_STRPTR url,
                                              CONST_STRPTR referrer);
/// Opens the request again from the copies; opens the window when it is
/// closed.
void DownloadWindow_Reopen(Object *obj, DownloadEntry *entry);
/// The entry of a serial number, or NULL.
[[nodiscard]] DownloadEntry *DownloadWindow_BySerial(Object *obj, LONG serial);
/// A new temporary view file in the cache drawer for the entry; FALSE
/// when the path cannot be set.
[[nodiscard]] BOOL DownloadWindow_ViewTarget(Object *obj, DownloadEntry *entry);
/// The entry's target, renamed ("name-1.ext" ...) when another download
/// in the list holds the same path.
[[nodiscard]] std::string DownloadWindow_UniqueTarget(DownloadEntry *entry);
/// Closes the window when the list is empty and autoclose is on.
void DownloadWindow_AutoClose(Object *obj);

// ui/DownloadWindowTransfer.cpp.
IPTR DownloadWindow_TransferAnswered(Object *obj, const struct TransferMsg *msg);
IPTR DownloadWindow_TransferProgress(Object *obj, const struct TransferMsg *msg);
IPTR DownloadWindow_TransferDone(Object *obj, const struct TransferMsg *msg);
IPTR DownloadWindow_Tick(Object *obj);
IPTR DownloadWindow_FileAnswer(Object *obj, IPTR button, IPTR serial);
IPTR DownloadWindow_ExistsAnswer(Object *obj, IPTR button, IPTR serial);
IPTR DownloadWindow_Retry(Object *obj, IPTR position);
