#pragma once
// Name patterns. Syntax: ? any one character; #x any number of x (x is one
// character, a [class] or a (group)); #? any text; (a|b|c) alternatives;
// ~x anything that x does not match; [a-z] one character of the class,
// [~a-z] one not in it; % the empty text; 'x the character x itself (also
// for the special characters ? # ( ) | ~ [ ] % '). Matching is on whole
// names. The NoCase forms compare with the Latin-1 case rules
// (platform/base/Latin1.h). Matching time is bounded by (pattern length x
// name length^2), never exponential. Any thread may call these.

#include "platform/base/Types.h"

// Checks a pattern and copies it, prepared for matching, into dest (needs
// strlen(source) + 2 bytes; 2 x strlen + 2 is always enough). Returns 1
// when the pattern has wildcards, 0 when it is a plain name, -1 on a
// syntax error or a buffer too small (IoErr ERROR_BAD_PATTERN or
// ERROR_LINE_TOO_LONG).
LONG ParsePattern(CONST_STRPTR source, STRPTR dest, LONG destLength);
LONG ParsePatternNoCase(CONST_STRPTR source, STRPTR dest, LONG destLength);

// Matches a prepared pattern against a whole name: TRUE or FALSE (also for
// a damaged pattern, with IoErr ERROR_BAD_PATTERN). The NoCase form needs a
// pattern from ParsePatternNoCase.
BOOL MatchPattern(CONST_STRPTR pattern, CONST_STRPTR name);
BOOL MatchPatternNoCase(CONST_STRPTR pattern, CONST_STRPTR name);
