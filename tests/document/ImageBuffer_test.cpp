// The image buffer: the bypass for bitmaps that can be blitted as they are,
// and, with a memory probe that says they cannot, the copies: made once per
// source and size, refreshed after a change, evicted oldest first while
// memory is short, trimmed by the low-memory handler, dropped on Forget,
// and "nothing blittable" when no copy can be made.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "document/ImageBuffer.h"
#include "document/ImgDec.h"
#include "platform/exec/MemHandler.h"
#include "platform/exec/Memory.h"
#include "platform/exec/Task.h"
#include "platform/graphics/BitMap.h"

namespace {

ULONG nothing_is_blittable(CONST_APTR) { return MEMF_PUBLIC | MEMF_FAST; }

IPTR g_free = 0;
IPTR free_memory(ULONG) { return g_free; }

class ImageBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Exec_Init("document_tests");
        ImgDec_ScreenAnswer = 0;
        ImageBuffer_SetFBlit(FALSE);
        g_free = 64u * 1024 * 1024;
        ImageBuffer_SetMemoryProbe(nothing_is_blittable, free_memory);
        ASSERT_TRUE(ImageBuffer_Init());
    }
    void TearDown() override
    {
        ImageBuffer_Exit();
        ImageBuffer_SetMemoryProbe(nullptr, nullptr);
        for (BitMap *bitmap : sources_)
            FreeBitMap(bitmap);
    }
    BitMap *Source(ULONG width, ULONG height, uint32_t colour)
    {
        BitMap *bitmap = AllocBitMap(width, height, 32, 0, nullptr);
        EXPECT_NE(bitmap, nullptr);
        for (ULONG y = 0; y < height; ++y)
            for (ULONG x = 0; x < width; ++x)
                Graphics_SurfaceRow(bitmap, LONG(y))[x] = colour;
        sources_.push_back(bitmap);
        return bitmap;
    }
    std::vector<BitMap *> sources_;
};

TEST_F(ImageBufferTest, BlittableBitmapsAndTheBypassesAnswerTheBitmapItself)
{
    BitMap *bitmap = Source(4, 4, 0xff112233);
    ImageBuffer_SetMemoryProbe(nullptr, free_memory);  // the system's answer: all memory is blittable
    EXPECT_EQ(ImageBuffer_GetChipBitMap(bitmap, 0), bitmap);
    ImageBuffer_MarkChanged(bitmap);
    ImageBuffer_Forget(bitmap);
    EXPECT_EQ(ImageBuffer_Count(), 0);

    ImageBuffer_SetMemoryProbe(nothing_is_blittable, free_memory);
    ImageBuffer_SetFBlit(TRUE);
    EXPECT_EQ(ImageBuffer_GetChipBitMap(bitmap, 1), bitmap);
    ImageBuffer_SetFBlit(FALSE);
    ImgDec_ScreenAnswer = 1;
    EXPECT_EQ(ImageBuffer_GetChipBitMap(bitmap, 0), bitmap);
    EXPECT_EQ(ImageBuffer_Count(), 0);
    EXPECT_EQ(ImageBuffer_GetChipBitMap(nullptr, 0), nullptr);
}

TEST_F(ImageBufferTest, ACopyIsMadeOnceAndRefreshedOnlyAfterAChange)
{
    BitMap *bitmap = Source(5, 3, 0xff0000ff);
    BitMap *copy = ImageBuffer_GetChipBitMap(bitmap, 0);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, bitmap);
    EXPECT_EQ(GetBitMapAttr(copy, BMA_WIDTH), 5u);
    EXPECT_EQ(Graphics_SurfaceRow(copy, 2)[4], 0xff0000ffu);
    EXPECT_EQ(ImageBuffer_Count(), 1);

    // New rows in the source: without a change mark the copy stays as it was.
    Graphics_SurfaceRow(bitmap, 1)[1] = 0xff00ff00;
    EXPECT_EQ(ImageBuffer_GetChipBitMap(bitmap, 0), copy);
    EXPECT_EQ(Graphics_SurfaceRow(copy, 1)[1], 0xff0000ffu);
    ImageBuffer_MarkChanged(bitmap);
    EXPECT_EQ(ImageBuffer_GetChipBitMap(bitmap, 1), copy);
    EXPECT_EQ(Graphics_SurfaceRow(copy, 1)[1], 0xff00ff00u);
    EXPECT_EQ(ImageBuffer_Count(), 1);

    ImageBuffer_Forget(bitmap);
    EXPECT_EQ(ImageBuffer_Count(), 0);
}

TEST_F(ImageBufferTest, TheSameSourceAtAnotherSizeGetsASecondCopy)
{
    std::vector<uint32_t> pixels(8 * 8, 0xff445566);
    BitMap *wrapped = Graphics_WrapBitMap(pixels.data(), 8, 8, 8);
    ASSERT_NE(wrapped, nullptr);
    BitMap *big = ImageBuffer_GetChipBitMap(wrapped, 0);
    ASSERT_TRUE(Graphics_RewrapBitMap(wrapped, pixels.data(), 4, 4, 8));
    BitMap *small = ImageBuffer_GetChipBitMap(wrapped, 0);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(big, small);
    EXPECT_EQ(GetBitMapAttr(small, BMA_WIDTH), 4u);
    EXPECT_EQ(ImageBuffer_Count(), 2);
    ImageBuffer_Forget(wrapped);
    ImageBuffer_Forget(wrapped);
    EXPECT_EQ(ImageBuffer_Count(), 0);
    FreeBitMap(wrapped);
}

// With 700 KB free, copies go oldest first until more than 0xBFFFF bytes
// are free or two are left.
TEST_F(ImageBufferTest, ShortMemoryEvictsTheOldestCopiesButKeepsTwo)
{
    struct Row {
        const char *name;
        IPTR freedByEach;  // what one eviction gives back
        LONG countAfter;            // copies after the sixth request
        std::vector<size_t> kept;   // the first five sources still copied
    } rows[] = {
        {"memory stays short", 0, 3, {0, 4}},
        {"one eviction is enough", 100 * 1024, 5, {0, 2, 3, 4}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        g_free = 64u * 1024 * 1024;
        std::vector<BitMap *> bitmaps;
        std::vector<BitMap *> copies;
        for (int i = 0; i < 6; ++i)
            bitmaps.push_back(Source(2, 2, 0xff000000u + uint32_t(i)));
        for (int i = 0; i < 5; ++i)
            copies.push_back(ImageBuffer_GetChipBitMap(bitmaps[size_t(i)], 0));
        ASSERT_EQ(ImageBuffer_Count(), 5);
        // Touching copy 0 makes it the newest: copy 1 is the oldest now.
        (void)ImageBuffer_GetChipBitMap(bitmaps[0], 0);
        static IPTR perEviction = 0;
        static LONG startCount = 0;
        perEviction = row.freedByEach;
        startCount = 5;
        g_free = 700 * 1024;
        ImageBuffer_SetMemoryProbe(nothing_is_blittable, [](ULONG) -> IPTR {
            return 700 * 1024 + perEviction * IPTR(startCount - ImageBuffer_Count());
        });
        (void)ImageBuffer_GetChipBitMap(bitmaps[5], 0);
        EXPECT_EQ(ImageBuffer_Count(), row.countAfter);
        ImageBuffer_SetMemoryProbe(nothing_is_blittable, free_memory);
        g_free = 64u * 1024 * 1024;
        // The kept ones answer their old copy without a new one.
        for (size_t i : row.kept) {
            LONG before = ImageBuffer_Count();
            EXPECT_EQ(ImageBuffer_GetChipBitMap(bitmaps[i], 0), copies[i]) << "source " << i;
            EXPECT_EQ(ImageBuffer_Count(), before);
        }
        for (BitMap *bitmap : bitmaps)
            ImageBuffer_Forget(bitmap);
        ASSERT_EQ(ImageBuffer_Count(), 0);
    }
}

TEST_F(ImageBufferTest, TheLowMemoryHandlerTrimsToTwoCopies)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(ImageBuffer_GetChipBitMap(Source(3, 3, 0xff000000u + uint32_t(i)), 0), nullptr);
    EXPECT_EQ(ImageBuffer_RunLowMemHandler(), MEM_ALL_DONE);
    EXPECT_EQ(ImageBuffer_Count(), 2);
    // The newest two survive.
    LONG before = ImageBuffer_Count();
    (void)ImageBuffer_GetChipBitMap(sources_[4], 0);
    (void)ImageBuffer_GetChipBitMap(sources_[3], 0);
    EXPECT_EQ(ImageBuffer_Count(), before);
    // The system runs it as a handler of its own when an allocation fails.
    (void)ImageBuffer_GetChipBitMap(sources_[0], 0);
    EXPECT_EQ(ImageBuffer_Count(), 3);
    EXPECT_GE(Exec_RunMemHandlers(1024, MEMF_ANY), 1);
    EXPECT_EQ(ImageBuffer_Count(), 2);
}

// No copy can be made: nothing is blittable, and that is remembered for the
// source until it is forgotten.
TEST_F(ImageBufferTest, ASourceThatCannotBeCopiedHasNothingBlittable)
{
    std::vector<uint32_t> pixels(40000, 0xffffffff);
    BitMap record{};
    InitBitMap(&record, 24, 40000, 1);  // wider than any bitmap that can be made
    record.Planes[0] = reinterpret_cast<PLANEPTR>(pixels.data());
    BitMap *wide = &record;
    EXPECT_EQ(ImageBuffer_GetChipBitMap(wide, 0), nullptr);
    EXPECT_EQ(ImageBuffer_Count(), 1);
    ImageBuffer_MarkChanged(wide);
    EXPECT_EQ(ImageBuffer_GetChipBitMap(wide, 1), nullptr);
    EXPECT_EQ(ImageBuffer_Count(), 1);
    ImageBuffer_Forget(wide);
    EXPECT_EQ(ImageBuffer_Count(), 0);
}

// The decoder forgets its bitmaps from its own task while the main task
// keeps asking: no copy outlives its source.
TEST_F(ImageBufferTest, ForgetFromAnotherTaskLeavesNoCopyBehind)
{
    for (int round = 0; round < 50; ++round) {
        BitMap *bitmap = AllocBitMap(64, 64, 32, 0, nullptr);
        ASSERT_NE(bitmap, nullptr);
        std::thread decoder([bitmap] {
            ImageBuffer_Forget(bitmap);
        });
        (void)ImageBuffer_GetChipBitMap(bitmap, 0);
        decoder.join();
        ImageBuffer_Forget(bitmap);
        EXPECT_EQ(ImageBuffer_Count(), 0) << "round " << round;
        FreeBitMap(bitmap);
    }
}

}  // namespace
