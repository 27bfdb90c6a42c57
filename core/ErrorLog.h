#pragma once
// The error log: errors and warnings that are not put in front of the user
// at once. Any task adds an entry with ErrorLog_Add; the log keeps the
// entries in the order the calls were made, and tells the error window (when
// one has registered) about each new entry through the method queue, so the
// window is only ever touched in the main task.
//
// Threads and locks: one semaphore guards the entry list, the count and the
// registered window. ErrorLog_Add takes it for the append and the push (so
// the window hears of entries in list order) and never waits for the main
// task. Lock order: the log's semaphore, then the method queue's.
//
// Ownership: entries belong to the log until ErrorLog_Clear or
// ErrorLog_Cleanup frees them; the window's list only points at them.

#include "include/UIIds.h"
#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

// Kinds of entry (the type column).
constexpr ULONG ERRORLOG_TYPE_NET = 0;
constexpr ULONG ERRORLOG_TYPE_JS = 1;
constexpr ULONG ERRORLOG_TYPE_HTML = 2;
constexpr ULONG ERRORLOG_TYPE_INTERNAL = 3;
constexpr ULONG ERRORLOG_TYPE_IMAGE = 4;
constexpr ULONG ERRORLOG_TYPE_CACHE = 5;
constexpr ULONG ERRORLOG_TYPE_CSS = 6;
constexpr ULONG ERRORLOG_TYPE_COUNT = 7;

// Levels (the level column).
constexpr ULONG ERRORLOG_LEVEL_INFO = 0;
constexpr ULONG ERRORLOG_LEVEL_WARNING = 1;
constexpr ULONG ERRORLOG_LEVEL_ERROR = 2;
constexpr ULONG ERRORLOG_LEVEL_COUNT = 3;

// The longest URL or message an entry keeps (longer ones are cut), and the
// size of the number text with its zero.
constexpr ULONG ERRORLOG_TEXT_MAX = 1023;
constexpr ULONG ERRORLOG_NUMBER_SIZE = 16;

// The error window's methods (MM_ErrorWindow_Clear, MM_ErrorWindow_Add) are
// in include/UIIds.def. The window class registers itself with
// ErrorLog_SetWindow and receives MM_ErrorWindow_Add for every new entry.

struct ErrorLogEntry;

struct MP_ErrorWindow_Add {
    IPTR MethodID;          // MM_ErrorWindow_Add
    ErrorLogEntry *entry;   // owned by the log; valid until ErrorLog_Clear
};

// One row of the log.
struct ErrorLogEntry {
    MinNode ele_Link;                   // in the log, oldest first
    ULONG ele_Type;                     // ERRORLOG_TYPE_*
    ULONG ele_Level;                    // ERRORLOG_LEVEL_*
    char ele_Number[ERRORLOG_NUMBER_SIZE];  // decimal, "" when the number was 0 or less
    STRPTR ele_URL;                     // own copy, or NULL
    STRPTR ele_Message;                 // own copy, or NULL
};

// Adds an entry. url and message may be NULL; the log keeps its own copies,
// with any user name and password of a URL removed (in the URL and in URLs
// inside the message), every escape introducer not followed by "b" turned
// into "*", and cut to ERRORLOG_TEXT_MAX characters. A number of 0 or less
// gives an empty number text. When memory is short the entry is dropped and
// the screen beeps. Any task.
void ErrorLog_Add(ULONG type, ULONG level, LONG number, CONST_STRPTR url, CONST_STRPTR message);

// The number of entries in the log. Any task.
[[nodiscard]] ULONG ErrorLog_Count();

// Frees every entry. Calls to MM_ErrorWindow_Add still queued for the
// registered window are dropped first (MethodQueue_Forget on the window), so
// none of them reaches a freed entry: the window empties its own list before
// calling this (its MM_ErrorWindow_Clear). Main task.
void ErrorLog_Clear();

// Registers the window that hears of new entries (NULL: none). The entries
// already in the log are not sent again: the window reads them with
// ErrorLog_Obtain/ErrorLog_First/ErrorLog_Next. The window deregisters (NULL)
// before it is disposed. Main task.
void ErrorLog_SetWindow(Object *window);

// The registered window, or NULL. Any task.
[[nodiscard]] Object *ErrorLog_GetWindow();

// Holds the log so that its entries can be walked: First gives the oldest
// entry (NULL when empty), Next the one after (NULL at the end). Adds from
// other tasks wait meanwhile; the holder must not wait for them. Any task.
void ErrorLog_Obtain();
void ErrorLog_Release();
[[nodiscard]] ErrorLogEntry *ErrorLog_First();
[[nodiscard]] ErrorLogEntry *ErrorLog_Next(ErrorLogEntry *entry);

// Texts for the window's five columns, from the catalog. The column title
// of column 0-4 ("Type", "Level", "Num/Line", "URL", "Message"), and the
// cell text of an entry: its type or level text, its number text, its URL
// or message or "none". "" for a column, type or level out of range. The
// texts belong to the catalog or to the entry. Any task (the entry held).
[[nodiscard]] CONST_STRPTR ErrorLog_TypeText(ULONG type);
[[nodiscard]] CONST_STRPTR ErrorLog_LevelText(ULONG level);
[[nodiscard]] CONST_STRPTR ErrorLog_ColumnTitle(ULONG column);
[[nodiscard]] CONST_STRPTR ErrorLog_CellText(const ErrorLogEntry *entry, ULONG column);

// Frees every entry and forgets the window (shut-down). Main task.
void ErrorLog_Cleanup();
