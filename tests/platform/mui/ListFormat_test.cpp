// Column formats: the options of a part, and the widths they give for a
// list width (natural widths, percentages, weights, shrinking).

#include "platform/mui/ListFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Parsing splits a format at its commas into one column per part and replaces the vector's old
// contents, so the same vector serves the whole test.
TEST(ListFormat, PartsAndOptions)
{
    std::vector<ListColumn> columns;
    ListFormat_Parse("BAR,BAR,BAR,BAR,BAR,BAR,MIW=5", columns);
    ASSERT_EQ(columns.size(), 7u);
    EXPECT_TRUE(columns[0].bar);
    EXPECT_TRUE(columns[5].bar);
    EXPECT_FALSE(columns[6].bar);
    EXPECT_EQ(columns[6].minPercent, 5);

    // The trailing comma leaves an empty last part, which still counts as a column with default
    // options. The list goes from seven columns to two here.
    ListFormat_Parse("BAR,", columns);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_TRUE(columns[0].bar);
    EXPECT_FALSE(columns[1].bar);

    // Spaces separate the options of a part, and P= keeps its escape sequence up to the comma.
    // Out-of-range percentages are pulled to the nearest limit, 150 to 100 and -4 to 0, and the
    // unknown word adds no column.
    ListFormat_Parse("W=20 MAW=150 DELTA=2 P=\033r, MIW=-4 UNKNOWN", columns);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].weight, 20);
    EXPECT_EQ(columns[0].maxPercent, 100);  // clamped
    EXPECT_EQ(columns[0].delta, 2);
    EXPECT_EQ(columns[0].preParse, "\033r");
    EXPECT_EQ(columns[1].minPercent, 0);

    for (const char *empty : {static_cast<const char *>(nullptr), ""}) {
        ListFormat_Parse(empty, columns);
        ASSERT_EQ(columns.size(), 1u);
        EXPECT_FALSE(columns[0].bar);
    }
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += "BAR,";
    // A hundred commas would make 101 parts, so the count has to stop at the limit.
    ListFormat_Parse(many.c_str(), columns);
    EXPECT_EQ(columns.size(), static_cast<size_t>(LIST_MAX_COLUMNS));
}

TEST(ListFormat, WidthsTable)
{
    struct Case {
        const char *what;
        const char *format;
        std::vector<LONG> natural;
        // The total includes the gaps between columns, 6 wide unless DELTA says otherwise, and
        // percentages are taken of the total. With total 126 and weights 1 and 3, 126 - 6 - 20
        // leaves 100, shared as 25 and 75 on top of the natural 10 each.
        LONG total;
        std::vector<LONG> widths;
        std::vector<LONG> left;
    };
    const Case cases[] = {
        {"last column takes the room", "BAR,", {30, 40}, 200, {30, 164}, {0, 36}},
        {"one column", "", {10}, 100, {100}, {0}},
        {"minimum percentage", "MIW=50,", {10, 20}, 200, {100, 94}, {0, 106}},
        {"maximum percentage cuts", "MAW=10,", {80, 20}, 200, {20, 174}, {0, 26}},
        {"weights share the room", "W=1,W=3", {10, 10}, 126, {35, 85}, {0, 41}},
        {"weight only on the first", "W=1,", {10, 10}, 126, {110, 10}, {0, 116}},
        {"too wide shrinks in proportion", "BAR,", {100, 300}, 206, {50, 150}, {0, 56}},
        {"shrinking keeps minimums", "MIW=25,", {100, 300}, 206, {72, 128}, {0, 78}},
        {"minimums do not shrink", "MIW=50,MIW=50", {100, 300}, 106, {53, 53}, {0, 59}},
        {"deltas", "DELTA=0,DELTA=10,", {5, 5, 5}, 50, {5, 5, 30}, {0, 5, 20}},
        {"zero room", "BAR,", {10, 10}, 0, {0, 0}, {0, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ListColumn> columns;
        ListFormat_Parse(c.format, columns);
        std::vector<LONG> widths, left;
        ListFormat_Widths(columns, c.natural, c.total, widths, left);
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(left, c.left);
    }
}

}  // namespace
