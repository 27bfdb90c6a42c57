#pragma once
// The arithmetic of group layout, apart from objects so it can be tested
// and measured alone: sharing a length out by weight between minimum and
// maximum sizes, and the "same size" rule. Any thread (no state).

#include <vector>

#include "platform/base/Types.h"

struct GroupLayoutItem {
    LONG min;
    LONG max;
    LONG weight;  // 0: stays at min
};

// Sizes for items that together (without spacing) should take total: each
// item gets weight * t clamped to its range, with t chosen so the sizes add
// up to total (rounded to whole pixels, the remainder going to the first
// items that can still grow). When total is below the sum of the minimums
// every item gets its minimum; above what the items can take, its maximum.
void GroupLayout_Distribute(const std::vector<GroupLayoutItem> &items, LONG total, std::vector<LONG> &sizes);

// Makes the items the same: min = the largest min, max = the smallest max
// (at least min), weight = the largest weight.
void GroupLayout_SameSize(std::vector<GroupLayoutItem> &items);
