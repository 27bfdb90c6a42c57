#pragma once
// Clipboard units: numbered stores of IFF data, kept in memory for the whole
// process (units 0..255). An IFF handle reaches one through InitIFFasClip
// with the ClipboardHandle in iff_Stream.
//
// Unit 0 is the text clipboard. When the window system has registered its
// hooks (Clipboard_SetSystemHooks), a FORM FTXT written to unit 0 goes to the
// system clipboard as UTF-8 (its CHRS chunks, converted from ISO-8859-1),
// and reading unit 0 gives the system clipboard's text as FORM FTXT with one
// CHRS chunk (code points above 255 become "?"). Without hooks, or for data
// that is not text, the unit keeps the bytes in memory.
//
// Any thread may call these; the units are guarded by one lock, and the
// hooks are called without it held (from the thread that writes or reads).

#include <cstddef>
#include <string>

#include "platform/base/Types.h"

struct ClipboardHandle {
    LONG cbh_Unit;
};

// A handle on the unit, or NULL for a unit outside 0..255 or short memory.
[[nodiscard]] ClipboardHandle *OpenClipboard(LONG unit);
// NULL is allowed.
void CloseClipboard(ClipboardHandle *clip);

// The window system's clipboard, as UTF-8 text. setText answers true when
// the system took the text; getText true when it filled *text (false: no
// text there, or no way to ask).
struct ClipboardSystemHooks {
    bool (*setText)(void *context, const char *utf8, size_t length);
    bool (*getText)(void *context, std::string *utf8);
    void *context;
};

// Registers the hooks (copied); NULL removes them. The window system calls
// this when it starts and stops.
void Clipboard_SetSystemHooks(const ClipboardSystemHooks *hooks);

// ISO-8859-1 to UTF-8, and back (characters above 255 and broken
// sequences become "?").
std::string Clipboard_Latin1ToUtf8(const char *latin1, size_t length);
std::string Clipboard_Utf8ToLatin1(const char *utf8, size_t length);
