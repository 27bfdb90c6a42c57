#pragma once
// File comments: a text of at most 79 characters kept with a file or
// directory. Stored in the extended attribute "user.comment"; where the file
// system refuses user attributes, in a store file ".trevane-comments" in the
// same directory (records "name\0comment\0"), which directory scans do not
// show and which Rename and DeleteFile keep in step. Any thread may call;
// the store files are changed under one process-wide mutex.

#include "platform/base/Types.h"

// Sets the comment of an existing object; an empty text removes it. FALSE
// with ERROR_COMMENT_TOO_BIG for more than 79 characters (nothing changed).
BOOL SetComment(CONST_STRPTR name, CONST_STRPTR comment);

// Reads the comment into buffer (size with the zero; cut to fit). Returns
// its length (0 for none), -1 when the object does not exist.
LONG GetComment(CONST_STRPTR name, STRPTR buffer, LONG size);

// For tests: TRUE makes every comment go to the store file as if the file
// system refused attributes.
void Dos_ForceCommentStore(BOOL force);
