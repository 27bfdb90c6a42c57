#pragma once
// The MM_/MA_ identifiers of the page engine from include/DocumentIds.def,
// as constants and as a name table (see include/Identifiers.h).

#include "include/Identifiers.h"

enum DocumentId : ULONG {
#define DOCUMENT_ID(name, value) IDENTIFIER_ENUM_ENTRY(name, value)
#include "include/DocumentIds.def"
#undef DOCUMENT_ID
};

/// Every row of the list, in list order: value and name.
inline constexpr IdentifierName DocumentId_Names[] = {
#define DOCUMENT_ID(name, value) IDENTIFIER_NAME_ENTRY(name, value)
#include "include/DocumentIds.def"
#undef DOCUMENT_ID
};

/// The name of a listed identifier, or nullptr. For traces and test
/// output. Thread: any.
inline const char *DocumentId_Name(ULONG id)
{
    return Identifier_Name(DocumentId_Names, id);
}
