#pragma once
// The MM_/MA_ identifiers of the form elements that the
// page engine sends (include/FormIds.def), as constants and as a name
// table (see include/Identifiers.h).

#include "include/Identifiers.h"

enum FormId : ULONG {
#define FORM_ID(name, value) IDENTIFIER_ENUM_ENTRY(name, value)
#include "include/FormIds.def"
#undef FORM_ID
};

/// Every row of the list, in list order: value and name.
inline constexpr IdentifierName FormId_Names[] = {
#define FORM_ID(name, value) IDENTIFIER_NAME_ENTRY(name, value)
#include "include/FormIds.def"
#undef FORM_ID
};

/// The name of a listed identifier, or nullptr. For traces and test
/// output. Thread: any.
inline const char *FormId_Name(ULONG id)
{
    return Identifier_Name(FormId_Names, id);
}
