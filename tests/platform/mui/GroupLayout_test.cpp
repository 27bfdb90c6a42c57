/*
 * Checks how a length is shared among items that each have a minimum, a maximum and a weight, and
 * how several items are given one common range. Distribution is tested first against a table of
 * exact results, then on a large mixed set where only the total and the ranges are checked. The
 * common range is written back into the items themselves.
 */
#include "platform/mui/GroupLayout.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

TEST(GroupLayout, DistributeByWeightWithinRanges)
{
    struct Case {
        const char *name;
        std::vector<GroupLayoutItem> items;
        LONG total;
        std::vector<LONG> expect;
    };
    // Items read min, max, weight. In the capped case an even split would be 50 and 50, but the
    // first stops at 10, so the second takes 90. When the minimums add up to more than the total,
    // as 60 + 60 against 100, the sizes overrun it.
    const Case cases[] = {
        {"equal weights share equally", {{0, 1000, 100}, {0, 1000, 100}}, 100, {50, 50}},
        {"weights 1:3", {{0, 1000, 100}, {0, 1000, 300}}, 100, {25, 75}},
        {"a maximum caps and gives the rest away", {{0, 10, 100}, {0, 1000, 100}}, 100, {10, 90}},
        {"a minimum is kept", {{80, 1000, 100}, {0, 1000, 100}}, 100, {80, 20}},
        {"weight 0 stays at its minimum", {{20, 1000, 0}, {0, 1000, 100}}, 100, {20, 80}},
        {"too small: all at minimum", {{60, 100, 100}, {60, 100, 100}}, 100, {60, 60}},
        {"too large: all at maximum", {{0, 30, 100}, {0, 40, 100}}, 100, {30, 40}},
        {"rounding goes to the first", {{0, 1000, 100}, {0, 1000, 100}, {0, 1000, 100}}, 100, {34, 33, 33}},
        {"all fixed", {{10, 10, 100}, {20, 20, 100}}, 100, {10, 20}},
        {"nothing", {}, 100, {}},
    };
    for (const Case &c : cases) {
        // Names the failing case, since EXPECT_EQ lets the loop go on.
        SCOPED_TRACE(c.name);
        std::vector<LONG> sizes;
        GroupLayout_Distribute(c.items, c.total, sizes);
        EXPECT_EQ(sizes, c.expect);
    }
}

TEST(GroupLayout, DistributionAddsUpWhenItCan)
{
    // Many items of mixed ranges: the sizes fill the length exactly and stay
    // in range.
    std::vector<GroupLayoutItem> items;
    // Minimums are at most 6 and maximums at least 10, so no range is empty; weights run from 1 to
    // 5.
    for (LONG i = 0; i < 500; ++i)
        items.push_back({i % 7, 10 + (i * 37) % 90, 1 + i % 5});
    LONG sumMin = 0, sumMax = 0;
    for (const GroupLayoutItem &item : items) {
        sumMin += item.min;
        sumMax += item.max;
    }
    // Each total lies strictly between the two sums, so an exact fill exists.
    for (LONG total : {sumMin + 1, (sumMin + sumMax) / 2, sumMax - 1}) {
        std::vector<LONG> sizes;
        GroupLayout_Distribute(items, total, sizes);
        EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), 0L), total);
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_GE(sizes[i], items[i].min);
            EXPECT_LE(sizes[i], items[i].max);
        }
    }
}

TEST(GroupLayout, SameSizeTakesTheLargestMinimumAndSmallestMaximum)
{
    // The weight also becomes the largest, here 200 from the third item.
    std::vector<GroupLayoutItem> items = {{10, 100, 100}, {30, 200, 50}, {5, 80, 200}};
    GroupLayout_SameSize(items);
    for (const GroupLayoutItem &item : items) {
        EXPECT_EQ(item.min, 30);
        EXPECT_EQ(item.max, 80);
        EXPECT_EQ(item.weight, 200);
    }
    // The largest minimum, 50, exceeds the smallest maximum, 20, so the ranges share no size.
    std::vector<GroupLayoutItem> clash = {{50, 60, 1}, {10, 20, 1}};
    GroupLayout_SameSize(clash);
    EXPECT_EQ(clash[0].max, 50);  // never below the minimum
}

}  // namespace
