#include "core/ErrorLog.h"

#include <cstdio>
#include <cstring>

#include "core/CatalogStrings.h"
#include "core/MethodQueue.h"
#include "platform/exec/Memory.h"
#include "platform/exec/SignalSemaphore.h"
#include "platform/intuition/Screen.h"

namespace {

constexpr char ESC = 27;

struct LogState {
    SignalSemaphore lock;
    MinList entries;
    ULONG count = 0;
    Object *window = nullptr;

    LogState()
    {
        InitSemaphore(&lock);
        NewMinList(&entries);
    }
};

// Made on first use (thread-safe static), so a task may log before start-up
// has reached any log step.
LogState &state()
{
    static LogState s;
    return s;
}

// Characters that end the authority part of a URL (or of a URL inside a
// message): after them an "@" is part of a path or of plain text.
bool ends_authority(unsigned char c)
{
    return c <= ' ' || c == '/' || c == '?' || c == '#' || c == '\\' || c == '"' || c == '\'' ||
           c == '<' || c == '>';
}

// Where the user name and password of the URL starting its authority at
// `from` end (the index after the last "@" of the authority), or 0 when it
// carries none.
size_t userinfo_end(CONST_STRPTR text, size_t from, size_t length)
{
    size_t at = 0;
    for (size_t j = from; j < length && !ends_authority(static_cast<unsigned char>(text[j])); j++)
        if (text[j] == '@')
            at = j + 1;
    return at;
}

// The copy an entry keeps: credentials of every "scheme://user:pass@host"
// dropped (before the cut, so a cut never leaves part of a password),
// escape introducers not followed by "b" neutralised, at most
// ERRORLOG_TEXT_MAX characters. NULL when memory is short.
STRPTR copy_for_log(CONST_STRPTR text)
{
    size_t length = strlen(text);
    size_t room = length < ERRORLOG_TEXT_MAX ? length : ERRORLOG_TEXT_MAX;
    auto *out = static_cast<STRPTR>(AllocVec(room + 1, MEMF_CLEAR));
    if (!out)
        return nullptr;
    size_t o = 0;
    size_t skipFrom = 0, skipTo = 0;
    for (size_t i = 0; i < length && o < room;) {
        if (skipTo && i == skipFrom) {
            i = skipTo;
            skipTo = 0;
            continue;
        }
        if (text[i] == ':' && text[i + 1] == '/' && text[i + 2] == '/') {
            size_t end = userinfo_end(text, i + 3, length);
            if (end) {
                skipFrom = i + 3;
                skipTo = end;
            }
        }
        char c = text[i];
        // A kept introducer needs its "b" behind it in the copy.
        if (c == ESC && (text[i + 1] != 'b' || o + 1 >= room))
            c = '*';
        out[o++] = c;
        i++;
    }
    out[o] = 0;
    return out;
}

void free_entry(ErrorLogEntry *entry)
{
    FreeVec(entry->ele_Message);
    FreeVec(entry->ele_URL);
    FreeVec(entry);
}

void free_all(LogState &s)
{
    while (MinNode *node = RemHeadMinList(&s.entries))
        free_entry(reinterpret_cast<ErrorLogEntry *>(node));
    s.count = 0;
}

}  // namespace

void ErrorLog_Add(ULONG type, ULONG level, LONG number, CONST_STRPTR url, CONST_STRPTR message)
{
    auto *entry = static_cast<ErrorLogEntry *>(AllocVec(sizeof(ErrorLogEntry), MEMF_CLEAR));
    bool ok = entry != nullptr;
    if (ok && message)
        ok = (entry->ele_Message = copy_for_log(message)) != nullptr;
    if (ok && url)
        ok = (entry->ele_URL = copy_for_log(url)) != nullptr;
    if (!ok) {
        if (entry)
            free_entry(entry);
        DisplayBeep(nullptr);
        return;
    }
    entry->ele_Type = type;
    entry->ele_Level = level;
    if (number > 0)
        snprintf(entry->ele_Number, sizeof entry->ele_Number, "%ld", static_cast<long>(number));

    LogState &s = state();
    ObtainSemaphore(&s.lock);
    AddTailMinList(&s.entries, &entry->ele_Link);
    s.count++;
    // Pushed under the lock: the window hears of entries in list order, and
    // ErrorLog_Clear (which forgets the window's calls under the same lock)
    // cannot free an entry whose call is still on its way.
    if (s.window)
        MethodQueue_Push(s.window, 2, IPTR(MM_ErrorWindow_Add), entry);
    ReleaseSemaphore(&s.lock);
}

ULONG ErrorLog_Count()
{
    LogState &s = state();
    ObtainSemaphoreShared(&s.lock);
    ULONG count = s.count;
    ReleaseSemaphore(&s.lock);
    return count;
}

void ErrorLog_Clear()
{
    LogState &s = state();
    ObtainSemaphore(&s.lock);
    if (s.window)
        MethodQueue_Forget(s.window);
    free_all(s);
    ReleaseSemaphore(&s.lock);
}

void ErrorLog_SetWindow(Object *window)
{
    LogState &s = state();
    ObtainSemaphore(&s.lock);
    if (s.window && s.window != window)
        MethodQueue_Forget(s.window);
    s.window = window;
    ReleaseSemaphore(&s.lock);
}

Object *ErrorLog_GetWindow()
{
    LogState &s = state();
    ObtainSemaphoreShared(&s.lock);
    Object *window = s.window;
    ReleaseSemaphore(&s.lock);
    return window;
}

void ErrorLog_Obtain() { ObtainSemaphoreShared(&state().lock); }

void ErrorLog_Release() { ReleaseSemaphore(&state().lock); }

ErrorLogEntry *ErrorLog_First()
{
    return reinterpret_cast<ErrorLogEntry *>(MinListFirst(&state().entries));
}

ErrorLogEntry *ErrorLog_Next(ErrorLogEntry *entry)
{
    return entry ? reinterpret_cast<ErrorLogEntry *>(MinListNext(&entry->ele_Link)) : nullptr;
}

CONST_STRPTR ErrorLog_TypeText(ULONG type)
{
    return type < ERRORLOG_TYPE_COUNT ? CatalogStrings[MSG_NET + type] : "";
}

CONST_STRPTR ErrorLog_LevelText(ULONG level)
{
    return level < ERRORLOG_LEVEL_COUNT ? CatalogStrings[MSG_INFO_699 + level] : "";
}

CONST_STRPTR ErrorLog_ColumnTitle(ULONG column)
{
    return column < 5 ? CatalogStrings[MSG_TYPE_709 + column] : "";
}

CONST_STRPTR ErrorLog_CellText(const ErrorLogEntry *entry, ULONG column)
{
    if (!entry)
        return "";
    switch (column) {
    case 0: return ErrorLog_TypeText(entry->ele_Type);
    case 1: return ErrorLog_LevelText(entry->ele_Level);
    case 2: return entry->ele_Number;
    case 3: return entry->ele_URL ? entry->ele_URL : CatalogStrings[MSG_NONE_714];
    case 4: return entry->ele_Message ? entry->ele_Message : CatalogStrings[MSG_NONE_714];
    default: return "";
    }
}

void ErrorLog_Cleanup()
{
    LogState &s = state();
    ObtainSemaphore(&s.lock);
    if (s.window)
        MethodQueue_Forget(s.window);
    s.window = nullptr;
    free_all(s);
    ReleaseSemaphore(&s.lock);
}
