#pragma once
// The MM_/MA_ identifiers of the page view and the browser object that the
// page engine sends (include/BrowserIds.def), as constants and as a name
// table (see include/Identifiers.h).

#include "include/Identifiers.h"

enum BrowserId : ULONG {
#define BROWSER_ID(name, value) IDENTIFIER_ENUM_ENTRY(name, value)
#include "include/BrowserIds.def"
#undef BROWSER_ID
};

/// Every row of the list, in list order: value and name.
inline constexpr IdentifierName BrowserId_Names[] = {
#define BROWSER_ID(name, value) IDENTIFIER_NAME_ENTRY(name, value)
#include "include/BrowserIds.def"
#undef BROWSER_ID
};

/// The name of a listed identifier, or nullptr. For traces and test
/// output. Thread: any.
inline const char *BrowserId_Name(ULONG id)
{
    return Identifier_Name(BrowserId_Names, id);
}
