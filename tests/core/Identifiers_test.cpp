// The identifier lists: every family's values are unique, and the name
// table finds what the list spells.

#include <gtest/gtest.h>

#include <iterator>

#include "include/AppIds.h"
#include "include/Identifiers.h"
#include "include/PrefIds.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// All values differ, so this table serves both for the name lookup and as the case without
// duplicates.
constexpr IdentifierName kSample[] = {
    {0x10000, "A"},
    {0x10001, "B"},
    {0x20000, "C"},
};

// Rows 1 and 3 share 0x10001 and are not neighbours, so a search that compared only adjacent rows
// would miss them.
constexpr IdentifierName kClash[] = {
    {0x10000, "A"},
    {0x10001, "B"},
    {0x20000, "C"},
    {0x10001, "D"},
};

} // namespace

TEST(IdentifierMachinery, FindsTheNameOfAValueAndNothingForAnUnknownOne)
{
    EXPECT_STREQ(Identifier_Name(kSample, 0x10001), "B");
    EXPECT_EQ(Identifier_Name(kSample, 0x30000), nullptr);
}

TEST(IdentifierMachinery, ReportsTheTwoRowsThatShareAValue)
{
    // 99 is no row of either table, so the 1 and 3 expected below can only have been written by
    // the search.
    size_t first = 99, second = 99;
    EXPECT_FALSE(Identifier_FindDuplicate(kSample, &first, &second));
    ASSERT_TRUE(Identifier_FindDuplicate(kClash, &first, &second));
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 3u);
    // Both result pointers may be null when only the yes or no matters.
    EXPECT_TRUE(Identifier_FindDuplicate(std::span<const IdentifierName>(kClash), nullptr, nullptr));
}

TEST(PrefIdentifiers, NoTwoSettingsShareAValue)
{
    // Zero is a valid row, so the names in the failure message can be read whatever the search
    // stored.
    size_t first = 0, second = 0;
    EXPECT_FALSE(Identifier_FindDuplicate(PrefId_Names, &first, &second))
        << PrefId_Names[first].name << " and " << PrefId_Names[second].name;
}

// A list family reserves base + n; no other setting may lie in that room.
TEST(PrefIdentifiers, NoSettingLiesInsideAnotherOnesList)
{
    constexpr size_t count = std::size(PrefId_Names);
    // The two tables are matched by position, so a row added to one needs its partner in the
    // other.
    static_assert(count == std::size(PrefId_Spans));
    for (size_t i = 0; i < count; i++) {
        const uint64_t begin = PrefId_Names[i].value;
        // The sum is made in 64 bits, so a value near the top of the 32 bit range cannot wrap
        // around.
        const uint64_t end = begin + PrefId_Spans[i];
        // A group has room for 0x10000 values. A list that starts at index 0x44C, for example, may
        // span at most 0xFBB4.
        EXPECT_LE(PrefId_Spans[i], 0x10000u - PrefId_Index(PrefId_Names[i].value))
            << PrefId_Names[i].name << " runs into the next group";
        // The end is not part of the range: a base of 0x20000 with a span of 3 covers 0x20000 to
        // 0x20002. The row itself is skipped, as it lies in its own range.
        for (size_t j = 0; j < count; j++) {
            if (j != i && PrefId_Names[j].value >= begin && PrefId_Names[j].value < end)
                ADD_FAILURE() << PrefId_Names[j].name << " lies in " << PrefId_Names[i].name;
        }
    }
}

TEST(PrefIdentifiers, NamesAndValuesFollowTheGroupScheme)
{
    // The group sits above the low 16 bits, so 0xC0000 is group 0xC with index 0, and 0x20835 is
    // group 2 with index 0x835.
    EXPECT_STREQ(PrefId_Name(0xC0000), "PREF_JS_ENABLE");
    EXPECT_STREQ(PrefId_Name(0x13880000), "PREF_DOWNLOAD_DIR");
    EXPECT_EQ(PrefId_Group(PREF_TOOLBAR_COUNT), 0x13u);
    EXPECT_EQ(PrefId_FontClassSize(2, 1), 0x20835u);
    EXPECT_EQ(PrefId_FontClassName(1), 0x2044Cu);
    // The computed number and the named setting must agree, or the same port would be kept in two
    // places.
    EXPECT_EQ(PrefId_ProxyPort(6), ULONG(PREF_PROXY_SSLPORT));
    EXPECT_EQ(PrefId_Name(0x7FFFFFFF), nullptr);
}

TEST(AppIdentifiers, NoTwoShareAValueAndNoneIsAToolkitIdentifier)
{
    size_t first = 0, second = 0;
    EXPECT_FALSE(Identifier_FindDuplicate(AppId_Names, &first, &second))
        << AppId_Names[first].name << " and " << AppId_Names[second].name;
    // A program method with a toolkit value would be taken by the toolkit's classes.
    for (const IdentifierName &row : AppId_Names) {
        // The value is checked both against the toolkit's name list and against its method test,
        // so a clash known to either one is reported with the row's name.
        EXPECT_EQ(MUI_IdentifierName(row.value), nullptr) << row.name;
        EXPECT_FALSE(MUI_IsToolkitMethod(row.value)) << row.name;
    }
    EXPECT_STREQ(AppId_Name(0x851ba104), "MM_App_ToWindowNumber");
    EXPECT_EQ(AppId_Name(0x851ba106), nullptr);
}
