// File comments.

#include "core/File.h"

#include <cstring>

#include "platform/dos/Comment.h"

BOOL File_SetComment(CONST_STRPTR path, CONST_STRPTR comment)
{
    char cut[FILE_COMMENT_MAX + 1];
    const size_t length = comment ? strnlen(comment, FILE_COMMENT_MAX) : 0;
    if (length)
        std::memcpy(cut, comment, length);
    cut[length] = 0;
    return SetComment(path, cut);
}
