#pragma once
// Records the dos layer allocates for its callers.

#include "platform/base/TagItem.h"
#include "platform/base/Types.h"

constexpr ULONG DOS_FIB = 0x31;            // FileInfoBlock (Lock.h)
constexpr ULONG DOS_EXALLCONTROL = 0x32;   // ExAllControl (ExAll.h)
constexpr ULONG DOS_RDARGS = 0x33;         // RDArgs (ReadArgs.h)

// A zeroed record of the type; NULL for an unknown type (ERROR_ACTION_NOT_KNOWN)
// or without memory. Tags: none are taken yet.
[[nodiscard]] APTR AllocDosObject(ULONG type, const TagItem *tags);
// Frees a record of AllocDosObject (NULL is accepted). An ExAllControl
// whose scan is still open is closed first; an RDArgs is freed with its
// arguments (FreeArgs).
void FreeDosObject(ULONG type, APTR object);
