/*
 * Checks the basic memory calls: allocation, the free memory figures, copying and address types,
 * including their zero and null cases. The memory figures are tested only against loose bounds, as
 * they depend on the machine.
 */
#include "platform/exec/Memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(AllocVec, ClearZeroesAndSizeZeroGivesNothing)
{
    auto *p = static_cast<unsigned char *>(AllocVec(4096, MEMF_PUBLIC | MEMF_CLEAR));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(p[i], 0);
    // Blocks start at a multiple of 16.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    FreeVec(p);
    EXPECT_EQ(AllocVec(0, MEMF_ANY), nullptr);
    FreeVec(nullptr);
}

TEST(AvailMem, FiguresComeFromTheSystem)
{
    IPTR any = AvailMem(MEMF_ANY);
    IPTR largest = AvailMem(MEMF_LARGEST);
    IPTR total = AvailMem(MEMF_TOTAL);
    EXPECT_GT(any, IPTR{1} << 20) << "some megabytes are free";
    EXPECT_GT(largest, 0u);
    EXPECT_GE(total, any);
    EXPECT_GT(AvailMem(MEMF_CHIP), 0u) << "all memory is alike";
}

TEST(CopyMem, CopiesOverlappingAreas)
{
    char text[] = "abcdefgh";
    // Source and target share three bytes. A plain forward byte copy would read bytes it had
    // already overwritten and give "abababah".
    CopyMem(text, text + 2, 5);
    EXPECT_STREQ(text, "ababcdeh");
    CopyMem(text, text, 0);
}

TEST(TypeOfMem, EveryAddressIsDrawable)
{
    int x = 0;
    EXPECT_NE(TypeOfMem(&x) & MEMF_CHIP, 0u);
    EXPECT_EQ(TypeOfMem(nullptr), 0u);
}

}  // namespace
