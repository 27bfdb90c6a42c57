#pragma once
// The MM_/MA_ identifiers of the browser's windows from include/UIIds.def,
// as constants and as a name table (see include/Identifiers.h).

#include "include/Identifiers.h"

enum UIId : ULONG {
#define UI_ID(name, value) IDENTIFIER_ENUM_ENTRY(name, value)
#include "include/UIIds.def"
#undef UI_ID
};

/// Every row of the list, in list order: value and name.
inline constexpr IdentifierName UIId_Names[] = {
#define UI_ID(name, value) IDENTIFIER_NAME_ENTRY(name, value)
#include "include/UIIds.def"
#undef UI_ID
};

/// The name of a listed identifier, or nullptr. For traces and test
/// output. Thread: any.
inline const char *UIId_Name(ULONG id)
{
    return Identifier_Name(UIId_Names, id);
}
