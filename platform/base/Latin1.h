#pragma once
// Case rules of ISO-8859-1, the program's text encoding, independent of the
// C locale: A-Z and the accented capitals 0xC0-0xDE (but 0xD7, the
// multiplication sign) map to their small forms 0x20 higher. 0xDF and 0xFF
// have no capital form here.
// Any thread may call these.

#include <cstddef>

#include "platform/base/Types.h"

inline ULONG ToLower(ULONG c)
{
    c &= 0xff;
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    return c;
}

inline ULONG ToUpper(ULONG c)
{
    c &= 0xff;
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    return c;
}

// Case-insensitive compare: <0, 0 or >0 as strcmp. NULL sorts before all.
LONG Stricmp(CONST_STRPTR a, CONST_STRPTR b);
// As Stricmp on at most n characters.
LONG Strnicmp(CONST_STRPTR a, CONST_STRPTR b, LONG n);
