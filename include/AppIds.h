#pragma once
// The application's MM_/MA_ identifiers from include/AppIds.def, as
// constants and as a name table (see include/Identifiers.h).

#include "include/Identifiers.h"

enum AppId : ULONG {
#define APP_ID(name, value) IDENTIFIER_ENUM_ENTRY(name, value)
#include "include/AppIds.def"
#undef APP_ID
};

/// Every row of the list, in list order: value and name.
inline constexpr IdentifierName AppId_Names[] = {
#define APP_ID(name, value) IDENTIFIER_NAME_ENTRY(name, value)
#include "include/AppIds.def"
#undef APP_ID
};

/// The name of a listed identifier, or nullptr. For traces and test
/// output. Thread: any.
inline const char *AppId_Name(ULONG id)
{
    return Identifier_Name(AppId_Names, id);
}
