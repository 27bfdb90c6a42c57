#pragma once
// The machinery for identifier lists: each subsystem keeps one list file
// (an X-macro, "include/<Family>Ids.def") with one row per identifier, and
// its header turns that one list into both the constants and a name table.
//
// A list file holds rows of a macro the header names, first two columns
// always the identifier and its value, further columns free:
//
//     FOO_ID(FOO_First, 0x00010000, ...)
//
// and the family header includes it twice:
//
//     enum FooId : ULONG {
//     #define FOO_ID(name, value, ...) IDENTIFIER_ENUM_ENTRY(name, value)
//     #include "include/FooIds.def"
//     #undef FOO_ID
//     };
//     inline constexpr IdentifierName Foo_Names[] = {
//     #define FOO_ID(name, value, ...) IDENTIFIER_NAME_ENTRY(name, value)
//     #include "include/FooIds.def"
//     #undef FOO_ID
//     };
//
// A test runs Identifier_FindDuplicate over every family's table, so two
// identifiers of one list can never share a value unnoticed.
//
// Nothing here keeps state; every function may be called from any thread.

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "platform/base/Types.h"

/// One row of a generated name table: the value and the name as it is
/// spelled in the list. `name` points to a string literal (static storage).
struct IdentifierName {
    ULONG value;
    const char *name;
};

#define IDENTIFIER_ENUM_ENTRY(name, value) name = (value),
#define IDENTIFIER_NAME_ENTRY(name, value) IdentifierName{ULONG(value), #name},

/// The name of `value` in `table`, or nullptr when no row has that value.
/// For traces and test output only; never branch on the text.
/// Thread: any.
inline const char *Identifier_Name(std::span<const IdentifierName> table, ULONG value)
{
    for (const IdentifierName &row : table)
        if (row.value == value)
            return row.name;
    return nullptr;
}

/// Looks for two rows of `table` with the same value. Returns TRUE and the
/// indices of such a pair in `*first` < `*second` (either may be nullptr)
/// when there is one; FALSE when every value is unique.
/// Thread: any.
inline BOOL Identifier_FindDuplicate(std::span<const IdentifierName> table, size_t *first,
                                     size_t *second)
{
    std::vector<size_t> order(table.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return table[a].value < table[b].value; });
    for (size_t i = 1; i < order.size(); i++) {
        if (table[order[i - 1]].value == table[order[i]].value) {
            if (first)
                *first = std::min(order[i - 1], order[i]);
            if (second)
                *second = std::max(order[i - 1], order[i]);
            return TRUE;
        }
    }
    return FALSE;
}
