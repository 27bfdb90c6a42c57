#pragma once
// The style-sheet checker: reads style-sheet text with CSSLexer_Scan against a
// small grammar of rules and declaration lists and answers whether it fits.
// Nothing is applied. Accepted are a sheet of rules ("p{a;b}", "p.x{}") or a
// bare declaration list as in a STYLE attribute ("a;b"), where a declaration
// is a single name; white space between tokens is not accepted.
// Any thread may call; each call has its own scanner and parser state.

#include "platform/base/Types.h"

// What the parser reported during one call; its messages ("parse error,
// expecting `...'", "parser stack overflow", scanner faults) are otherwise
// dropped.
struct CSSParserReport {
    LONG count;     // reports made
    TEXT last[256]; // the last one, zero-terminated ("" when none)
};

// Checks length bytes of text. Result: 0 accepted, 1 after a syntax error,
// 2 when the parser stack would exceed 10000 entries (or memory is short).
// report may be NULL.
LONG CSSParser_Parse(CONST_STRPTR text, ULONG length, CSSParserReport *report);
