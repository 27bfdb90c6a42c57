// The identifier lists: every family's values are unique, and the name
// table finds what the list spells.

#include <gtest/gtest.h>

#include "include/Identifiers.h"

namespace {

constexpr IdentifierName kSample[] = {
    {0x10000, "A"},
    {0x10001, "B"},
    {0x20000, "C"},
};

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
    size_t first = 99, second = 99;
    EXPECT_FALSE(Identifier_FindDuplicate(kSample, &first, &second));
    ASSERT_TRUE(Identifier_FindDuplicate(kClash, &first, &second));
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 3u);
    EXPECT_TRUE(Identifier_FindDuplicate(std::span<const IdentifierName>(kClash), nullptr, nullptr));
}
