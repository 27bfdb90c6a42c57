#pragma once
// The named character references the tokenizer decodes: 162 rows of
// {name, name length, resulting character}, closed by a row without a name.
// Names compare with exact case ("amp" but not "AMP"). Read-only data: any
// thread may read it.

#include "platform/base/Types.h"

struct HTMLEntityRow {
    CONST_STRPTR name;
    UBYTE length;
    UBYTE character;
};

extern const HTMLEntityRow HTMLEntityTable[163];

// The character of the reference name of the given length (not necessarily
// zero-terminated), or 0 when no row has that exact name. An empty name never
// matches.
UBYTE HTMLEntityTable_Lookup(const UBYTE *name, ULONG length);
