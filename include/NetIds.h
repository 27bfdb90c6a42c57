#pragma once
// The transfer layer's method identifiers from include/NetIds.def, as
// constants and as a name table.

#include "include/Identifiers.h"

enum NetId : ULONG {
#define NET_ID(name, value) IDENTIFIER_ENUM_ENTRY(name, value)
#include "include/NetIds.def"
#undef NET_ID
};

/// Every row of the list, in list order: value and name.
inline constexpr IdentifierName NetId_Names[] = {
#define NET_ID(name, value) IDENTIFIER_NAME_ENTRY(name, value)
#include "include/NetIds.def"
#undef NET_ID
};

/// The level-to-method rule of the notifications: level 1..3.
constexpr ULONG NetId_TransferMethod(ULONG level) { return 0x851ba044u + level; }
