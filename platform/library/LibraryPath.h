#pragma once
// The loader's link to the dos layer: resolving a library path and setting
// the dos error code of a failed open. Used only by Library.cpp.
// Any thread may call these.

#include <string>

#include "platform/base/Types.h"

// Failure kinds of OpenLibrary, mapped onto dos error codes.
enum LibraryError : LONG {
    LIBRARY_ERROR_NOT_FOUND = 1,   // no such library or file
    LIBRARY_ERROR_WRONG_TYPE,      // the path names something other than a regular file
    LIBRARY_ERROR_NOT_LIBRARY,     // the file did not load as a library
    LIBRARY_ERROR_VERSION,         // the library is older than asked for
};

// The Linux path of a library path ("PROGDIR:Plugins/x.TPlug", "/usr/lib/x.so").
// Returns false when the path cannot be resolved (an unknown assign).
bool LibraryPath_Resolve(CONST_STRPTR name, std::string &path);

// Sets the calling task's dos error code for a failure kind.
void LibraryPath_SetError(LONG kind);
