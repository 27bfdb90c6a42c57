#pragma once
// The setting identifiers (group << 16 | index) from include/PrefIds.def,
// as constants and as a name table. A list family names its base; its
// entry n is base + n (PREF_BUTTON_LABEL + 3 is the label of button 3).

#include "include/Identifiers.h"

enum PrefId : ULONG {
#define PREF_ID(name, value, span) IDENTIFIER_ENUM_ENTRY(name, value)
#include "include/PrefIds.def"
#undef PREF_ID
};

/// Every row of the list, in list order: value and name.
inline constexpr IdentifierName PrefId_Names[] = {
#define PREF_ID(name, value, span) IDENTIFIER_NAME_ENTRY(name, value)
#include "include/PrefIds.def"
#undef PREF_ID
};

/// The number of identifiers each row reserves, in list order (1 for a
/// single setting, the list's room for a family).
inline constexpr ULONG PrefId_Spans[] = {
#define PREF_ID(name, value, span) ULONG(span),
#include "include/PrefIds.def"
#undef PREF_ID
};

/// The group of an identifier (its upper 16 bits) and its index.
constexpr ULONG PrefId_Group(ULONG id) { return id >> 16; }
constexpr ULONG PrefId_Index(ULONG id) { return id & 0xFFFF; }

/// Font class k: its name, and its font for HTML size s (1..7).
constexpr ULONG PrefId_FontClassName(ULONG k) { return PREF_FONT_FACE + 1000 * k; }
constexpr ULONG PrefId_FontClassSize(ULONG k, ULONG s) { return PREF_FONT_FACE + 1000 * k + s; }

/// Proxy table row n (0 HTTP, 1 FTP, 2 Gopher, 3 WAIS, 6 SSL).
constexpr ULONG PrefId_ProxyHost(ULONG row) { return PREF_PROXY_HTTPHOST + row; }
constexpr ULONG PrefId_ProxyUse(ULONG row) { return PREF_PROXY_USEHTTP + row; }
constexpr ULONG PrefId_ProxyPort(ULONG row) { return PREF_PROXY_HTTPPORT + row; }

/// The name of a listed identifier (a family's base included), or nullptr.
/// For traces and test output. Thread: any.
inline const char *PrefId_Name(ULONG id)
{
    return Identifier_Name(PrefId_Names, id);
}
