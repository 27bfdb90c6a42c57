#pragma once
// File comments of the program's save files. Any thread.

#include "platform/base/Types.h"

// The longest comment kept; longer ones are cut.
constexpr ULONG FILE_COMMENT_MAX = 79;

// Sets the comment of an existing file to the first 79 characters of
// comment (NULL or "" removes it). The system's answer: FALSE (IoErr tells
// why) when the file does not exist or the comment cannot be stored.
BOOL File_SetComment(CONST_STRPTR path, CONST_STRPTR comment);
