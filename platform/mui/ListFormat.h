#pragma once
// Column formats of List.mui ("MUIA_List_Format"): one part a column,
// parts separated by ",", each a list of options separated by spaces:
//   BAR        a line between this column and the next
//   W=n        weight: a share of the room left over (none given anywhere:
//              the last column takes it)
//   MIW=n      at least n per cent of the list's width
//   MAW=n      at most n per cent of the list's width
//   DELTA=n    pixels between this column and the next (default 6)
//   P=text     escapes put in front of every text of the column
// Unknown options are ignored. Any thread (pure functions).

#include <string>
#include <vector>

#include "platform/base/Types.h"

struct ListColumn {
    bool bar = false;
    LONG weight = -1;      // -1: none given
    LONG minPercent = -1;  // -1: none
    LONG maxPercent = -1;
    LONG delta = 6;
    std::string preParse;
};

// At most this many columns; parts beyond are ignored.
constexpr LONG LIST_MAX_COLUMNS = 64;

// Parses format (NULL or "": one plain column) into columns (never empty).
void ListFormat_Parse(const char *format, std::vector<ListColumn> &columns);

// Widths of the columns in total pixels, from the widest text of each
// column (natural, one entry a column): minimum and maximum percentages
// first, then the room left over by weight, or taken away from the columns
// above their minimum, in proportion, when the texts do not fit. left[c]
// is the column's offset from the list's left edge. Never negative.
void ListFormat_Widths(const std::vector<ListColumn> &columns, const std::vector<LONG> &natural, LONG total,
                       std::vector<LONG> &widths, std::vector<LONG> &left);
