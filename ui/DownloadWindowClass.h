#pragma once
// DownloadWindowClass (Window.mui, 'DLWN'): the download manager. One window,
// made by the first Download_Add or Download_OpenWindow and kept until the
// application goes (its close gadget only hides it). Every download is a
// DownloadEntry (ui/DownloadEntry.h) owning one transfer request whose owner
// is the window, so the network server reports to the window through the
// method queue (MM_Transfer_Answered, _Progress, _Done).
//
// Per download the window decides what to do with the document by its media
// type (ENV:MIME.prefs: ask, save, view, save and view), where it goes (the
// drawer field, or the type's drawer), whether an existing file is resumed,
// replaced or saved under another name (a question: a file is never
// overwritten without an answer), retries failed transfers (each retry
// resumes), shows size, speed, elapsed time and time left once a second,
// and starts the viewer on a finished file from an argument vector.
//
// Safety: the name taken from the URL is a plain file name (no "/", no
// "..", no control characters); a resume appends only after the server
// answered the range asked for (a 206 from the local size), any other
// answer rewrites the file from its start; a redirect chain ends after 20
// steps and may not lead to a local scheme; a password in the URL is not
// shown.
//
// Main task only.

#include <string>

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

constexpr IPTR DOWNLOADWINDOW_ID = 0x444C574E;  // DLWN

// Modes of MM_DownloadWindow_Add (Download_Add sets DOWNLOAD_MODE_ADDED).
constexpr ULONG DOWNLOAD_MODE_KEEPTYPE = 0x1;  // no media-type decision
constexpr ULONG DOWNLOAD_MODE_SAVEAS = 0x2;    // ask for the target file first
constexpr ULONG DOWNLOAD_MODE_ADDED = 0x4;

// Messages (every word pointer-sized).
struct MP_DownloadWindow_Add {
    IPTR MethodID;
    CONST_STRPTR url;
    CONST_STRPTR referrer;  // or NULL
    IPTR mode;              // DOWNLOAD_MODE_*; request flags (NETREQF_FORM) above 0xff
};
struct MP_DownloadWindow_Position {  // ListChanged, Abort
    IPTR MethodID;
    IPTR position;
};
struct DownloadEntry;
struct MP_DownloadWindow_Entry {  // RedrawEntry, RemoveEntry, FindEntry, CopyURLs, Free*, ChooseViewer, StartViewer
    IPTR MethodID;
    DownloadEntry *entry;
};
struct MP_DownloadWindow_SetState {
    IPTR MethodID;
    DownloadEntry *entry;
    IPTR state;
};
struct MP_DownloadWindow_SetFile {  // SetFile, SetViewer
    IPTR MethodID;
    DownloadEntry *entry;
    CONST_STRPTR drawer;  // or NULL
    CONST_STRPTR name;    // or NULL (SetFile: keep the old name)
};
struct MP_DownloadWindow_ChooseFile {
    IPTR MethodID;
    DownloadEntry *entry;
    CONST_STRPTR name;
};

// The request flags a download may carry from its page (NETREQF_FORM: a
// form's answer, fetched again with its body) sit in the mode word here.
constexpr ULONG DOWNLOAD_MODE_REQUEST_SHIFT = 8;

[[nodiscard]] BOOL DownloadWindow_CreateClass();
void DownloadWindow_DeleteClass();
[[nodiscard]] MUI_CustomClass *DownloadWindow_GetClass();

/// The window (NULL until first use, and after the application went).
[[nodiscard]] Object *Download_Window();

/// Makes the window (a member of App_Object) when there is none. FALSE
/// after a beep when it cannot be made.
BOOL Download_CreateWindow();

/// Adds a download of url. keepAnyType: no media-type decision (links and
/// page commands); saveAs: ask for the target file first; requestFlags:
/// NETREQF_FORM for a form's answer (the download sends the body again).
/// Beeps and answers FALSE when it cannot be added (no file name in the
/// URL, the requester cancelled, no memory, no window).
BOOL Download_Add(CONST_STRPTR url, CONST_STRPTR referrer, BOOL keepAnyType, BOOL saveAs, ULONG requestFlags = 0);

/// Makes the window when needed and opens it; TRUE when it is open.
BOOL Download_OpenWindow();

/// Installs the download manager as the browser object's download hook,
/// the link areas' and the page commands' (start-up); Uninstall removes it.
void Download_Install();
void Download_Uninstall();

/// For tests: the list (0), the drawer field (1), the first button (2),
/// Abort (3), Cleanup list (4), the requester window (5, NULL when none).
[[nodiscard]] Object *DownloadWindow_Part(Object *window, ULONG index);
/// For tests: the text of a row's column (0 File .. 6 URL), "" when none.
[[nodiscard]] std::string DownloadWindow_Column(Object *window, LONG row, ULONG column);
