#pragma once
// The identifiers of the image decoder's notifications, the image element
// and the image maps (include/ImageIds.def), as constants and as a name
// table.

#include "include/Identifiers.h"

enum ImageId : ULONG {
#define IMAGE_ID(name, value) IDENTIFIER_ENUM_ENTRY(name, value)
#include "include/ImageIds.def"
#undef IMAGE_ID
};

/// Every row of the list, in list order: value and name.
inline constexpr IdentifierName ImageId_Names[] = {
#define IMAGE_ID(name, value) IDENTIFIER_NAME_ENTRY(name, value)
#include "include/ImageIds.def"
#undef IMAGE_ID
};
