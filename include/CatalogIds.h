#pragma once
// Catalog numbers: every interface text is addressed by its number in the
// text table (core/CatalogStrings.h). The list with the built-in texts is
// include/CatalogIds.def; this header turns it into the enum CatalogId and
// the name table Catalog_Names.
//
// Nothing here keeps state; any thread may read it.

#include "include/Identifiers.h"
#include "platform/base/Types.h"

// Slots of the text table: numbers 0..829. Not every number is used.
constexpr ULONG CATALOG_STRING_COUNT = 830;

enum CatalogId : ULONG {
#define CATALOG_ID(name, value, text) IDENTIFIER_ENUM_ENTRY(name, value)
#include "include/CatalogIds.def"
#undef CATALOG_ID
};

inline constexpr IdentifierName Catalog_Names[] = {
#define CATALOG_ID(name, value, text) IDENTIFIER_NAME_ENTRY(name, value)
#include "include/CatalogIds.def"
#undef CATALOG_ID
};
