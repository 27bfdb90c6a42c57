#pragma once
// The token codes of the style-sheet scanner (CSSLexer_Scan). The characters
// ';', '{', '}', '(', ')', '[' and ']' come as their own codes; 0 is the end.

#include "platform/base/Types.h"

enum CSSToken : LONG {
    CSSTOKEN_END = 0,
    CSSTOKEN_IDENT = 258,          // abc, Color, a\41 b (never starting with '-')
    CSSTOKEN_STRING = 259,         // a text in double or single quotes
    CSSTOKEN_ATKEYWORD = 260,      // @media
    CSSTOKEN_HASH = 261,           // #abc
    CSSTOKEN_NUMBER = 262,         // 12, 1.5, .5
    CSSTOKEN_PERCENTAGE = 263,     // 50%
    CSSTOKEN_DIMENSION = 264,      // 10px, 1e5
    CSSTOKEN_URI = 265,            // url(x.png), url( "a" )
    CSSTOKEN_UNICODE_RANGE = 266,  // U+00FF, U+0-7F, U+??
    CSSTOKEN_S = 267,              // a run of white space
    CSSTOKEN_FUNCTION = 268,       // foo(
    CSSTOKEN_INCLUDES = 269,       // ~=
    CSSTOKEN_DASHMATCH = 270,      // |=
    CSSTOKEN_DELIM = 271,          // any other single character
};
