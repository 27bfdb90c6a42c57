#pragma once
// The parts of a URL as URL_Parse cuts them out of a writable copy of the
// URL text (zero bytes are written into that copy). Every pointer points
// into the copy, so the parts live as long as it does and never longer;
// every pointer may be NULL (that part is absent), which is not the same as
// "" (present and empty: "http://h/?" has an empty query).

#include "platform/base/Types.h"

struct URLParts {
    STRPTR scheme;    // without the ":", as written (compare without regard to case)
    STRPTR host;      // lower-cased; an IPv6 literal keeps its brackets ("[::1]")
    STRPTR user;      // the user name before "@"
    STRPTR password;  // between the user's ":" and "@"
    STRPTR path;      // without its leading "/"
    STRPTR query;     // the text after "?"
    LONG port;        // the given port, else the scheme's default (0 for other schemes);
                      // not range-checked: above 65535 is kept (at most 2^31-1) for the caller to refuse
    STRPTR fragment;  // the text after "#"
    LONG relative;    // 1 when the URL (after an optional scheme) does not begin with "/"
};
