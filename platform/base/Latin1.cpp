/*
 * Compares strings by their lower case characters, the unbounded form being the bounded one with
 * the largest LONG as its limit.
 */
#include "platform/base/Latin1.h"

LONG Strnicmp(CONST_STRPTR a, CONST_STRPTR b, LONG n)
{
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    for (LONG i = 0; i < n; ++i) {
        ULONG ca = ToLower(static_cast<unsigned char>(a[i]));
        ULONG cb = ToLower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return static_cast<LONG>(ca) - static_cast<LONG>(cb);
        // Both strings end here; going on would read past them.
        if (ca == 0)
            return 0;
    }
    return 0;
}

LONG Stricmp(CONST_STRPTR a, CONST_STRPTR b) { return Strnicmp(a, b, 0x7fffffff); }
