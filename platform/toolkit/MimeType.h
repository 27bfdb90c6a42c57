#pragma once
// The MIME type of a file name, by its extension: first a built-in table of
// the types the program itself names (text/html, text/plain, image/gif,
// image/jpeg, image/png, application/octet-stream), then the system's
// table "/etc/mime.types". Extensions compare ignoring Latin-1 case.
// Any thread may call these (the network server and the cache pruner do).

#include <cstddef>
#include <string>

#include "platform/base/Types.h"

// Room the vector form of the look-up needs: a type and its zero. Longer
// types in the system table are never answered (rather than cut).
constexpr size_t MIMETYPE_MAX = 128;

// The system table read by default, on the first look-up.
constexpr const char *MIMETYPE_SYSTEM_TABLE = "/etc/mime.types";

// Copies the type of the file name (a path or a plain name; only its file
// part counts) into buffer. Returns 1 when a type was found and fits in
// size bytes with its zero, else 0 (buffer then unchanged). A name without
// extension, with only a leading dot (".profile") or ending in "." has none.
[[nodiscard]] LONG MimeType_FromName(CONST_STRPTR name, STRPTR buffer, size_t size);

// As above into a string; false when the name has no known type.
[[nodiscard]] bool MimeType_Lookup(CONST_STRPTR name, std::string &type);

// Replaces the system table by the one in the file at path (a Linux path,
// the layout of mime.types: a type, then its extensions, "#" comments).
// Returns the number of extensions read, or -1 when the file cannot be read
// (the table is then empty). Called by tests; normal runs read
// MIMETYPE_SYSTEM_TABLE on their first look-up.
LONG MimeType_LoadTable(CONST_STRPTR path);
