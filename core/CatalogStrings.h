#pragma once
// The interface texts: one table of 830 text pointers indexed by catalog
// number (include/CatalogIds.h), holding the built-in English texts until
// Locale_Open (core/Locale.h) puts translations in their place. Texts are
// ISO-8859-1 and use the text engine's escape codes.
//
// Threads: the table is written only by Locale_Open and Locale_Close in the
// main task, while no other task runs; any task may read it in between. The
// texts are owned by the table (built-in) or by the open catalog, and stay
// valid until Locale_Close, which puts the built-in texts back.

#include <array>

#include "include/CatalogIds.h"
#include "platform/base/Types.h"

// The texts by number. Unused numbers hold "" (never NULL).
extern std::array<CONST_STRPTR, CATALOG_STRING_COUNT> CatalogStrings;

// The built-in text of the number: "" for an unused number, NULL for a
// number past the table. Any thread.
[[nodiscard]] CONST_STRPTR CatalogStrings_BuiltIn(ULONG number);

// TRUE when the number has a text of its own (not one of the unused
// numbers, not past the table). Any thread.
[[nodiscard]] BOOL CatalogStrings_IsUsed(ULONG number);

// TRUE when the translation may stand in for the built-in text as a printf
// format: the same conversions (count, kinds, order), both as given and
// after one formatting pass (texts whose result is formatted again must
// keep their doubled "%%"), and no "%n". Widths, precisions and flags may
// differ; sign and length ("%d", "%u", "%ld") may not. NULL is never a
// match. Any thread.
[[nodiscard]] BOOL CatalogStrings_ConversionsMatch(CONST_STRPTR builtIn, CONST_STRPTR translation);

// Puts every built-in text back (Locale_Close). Main task, no other task
// reading.
void CatalogStrings_Reset();
