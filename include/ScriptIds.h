#pragma once
// The script engine's method and attribute identifiers from
// include/ScriptIds.def, as constants and as a name table.

#include "include/Identifiers.h"

enum ScriptId : ULONG {
#define SCRIPT_ID(name, value) IDENTIFIER_ENUM_ENTRY(name, value)
#include "include/ScriptIds.def"
#undef SCRIPT_ID
};

/// Every row of the list, in list order: value and name.
inline constexpr IdentifierName ScriptId_Names[] = {
#define SCRIPT_ID(name, value) IDENTIFIER_NAME_ENTRY(name, value)
#include "include/ScriptIds.def"
#undef SCRIPT_ID
};
