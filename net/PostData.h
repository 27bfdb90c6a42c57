#pragma once
// The store of submitted form bodies. The form code (main task) stores a
// body and gets its number; the URL it opens carries the number in a form
// marker, "?{n}" and the byte 0xBF at its end; the HTTP client (network
// server) fetches the body by number when it writes the request.
//
// The marker is honoured only on a request the form code itself opened (a
// flag on the request): any other URL carrying one (typed, a link, an image,
// a redirect, the history) is fetched as a plain GET without a body, so a
// page cannot make the browser send another submission.
//
// Bodies are numbered 1, 2, 3 ... from start-up, never reused, and kept
// unchanged until the program ends: fetched bytes stay valid without a lock.
//
// Threads: PostData_Store in the main task, PostData_Fetch in any task (one
// mutex guards the table); the marker helpers in any task.

#include <cstddef>
#include <string>

#include "platform/base/Types.h"

// The byte that ends a form marker.
constexpr UBYTE POSTDATA_MARKER_END = 0xBF;

// Stores a copy of a body: length bytes at bytes, or with a negative length
// the zero-terminated text at bytes (its zero not counted). multipart: the
// body is multipart/form-data, else URL-encoded. Returns the body's number,
// or 0 when memory is out, bytes is NULL with a length above 0, or the
// numbers are used up. Main task.
[[nodiscard]] ULONG PostData_Store(CONST_APTR bytes, LONG length, BOOL multipart);

// The stored bytes of body number (kept by the store; three zero bytes
// follow them), with *length and *multipart filled in (either may be NULL).
// NULL when no body has that number (0 never has); the outputs are then
// untouched. Any task.
[[nodiscard]] const UBYTE *PostData_Fetch(ULONG number, ULONG *length, BOOL *multipart);

// The URL that submits body number to actionURL (NULL counts as ""):
// actionURL, "?{", the number in decimal, "}" and the byte 0xBF. Any task.
[[nodiscard]] std::string PostData_MarkerURL(CONST_STRPTR actionURL, ULONG number);

// TRUE when url ends with a form marker: its last "?" followed by "{", one
// or more decimal digits (a number below 2^32), "}" and the byte 0xBF, and
// nothing after. Then *number (may be NULL) gets the number and *start (may
// be NULL) the offset of that "?", where the URL proper ends. FALSE, outputs
// untouched, otherwise or for NULL. Any task.
[[nodiscard]] BOOL PostData_FindMarker(CONST_STRPTR url, ULONG *number, size_t *start);

// Forgets every body and starts the numbers at 1 again (start-up, before
// the network server runs; FormStore_Init calls it). Main task.
void PostData_Init();
