// Pools: blocks are reused after being given back, large blocks come and go
// on their own, cleared pools hand out zeroes, and deleting frees it all.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "script/JSPool.h"

namespace {

TEST(JSPool, SmallBlocksAreReused)
{
    JSPool *pool = JSPool_Create(4096, 2048, false);
    ASSERT_NE(pool, nullptr);
    void *a = JSPool_Alloc(pool, 40);
    void *b = JSPool_Alloc(pool, 40);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    JSPool_Free(pool, a, 40);
    EXPECT_EQ(JSPool_Alloc(pool, 33), a);  // same size class
    JSPool_Delete(pool);
}

TEST(JSPool, LargeBlocksAndManyPuddles)
{
    JSPool *pool = JSPool_Create(4096, 2048, false);
    std::vector<char *> blocks;
    for (int i = 0; i < 2000; i++) {
        size_t size = i % 10 == 0 ? 5000 + i : size_t(1 + i % 300);
        auto *block = static_cast<char *>(JSPool_Alloc(pool, size));
        ASSERT_NE(block, nullptr);
        std::memset(block, i & 0xFF, size);
        blocks.push_back(block);
    }
    // Large blocks can be given back one by one; the rest goes with the pool.
    for (int i = 0; i < 2000; i += 10)
        JSPool_Free(pool, blocks[size_t(i)], 5000 + size_t(i));
    JSPool_Delete(pool);
}

TEST(JSPool, ClearedPoolsGiveZeroes)
{
    JSPool *pool = JSPool_Create(4096, 2048, true);
    auto *block = static_cast<unsigned char *>(JSPool_Alloc(pool, 64));
    std::memset(block, 0xAB, 64);
    JSPool_Free(pool, block, 64);
    auto *again = static_cast<unsigned char *>(JSPool_Alloc(pool, 64));
    ASSERT_EQ(again, block);
    for (int i = 0; i < 64; i++)
        ASSERT_EQ(again[i], 0) << i;
    JSPool_Delete(pool);
    JSPool_Delete(nullptr);
}

// Resizing keeps the bytes and the pool's hold of every block: small to
// large, large to larger (realloc), large to small; the blocks around a
// moved one are still freed with the pool (a broken link leaks or frees
// twice under the sanitizers).
TEST(JSPool, ResizedBlocksKeepTheirBytesAndStayThePools)
{
    JSPool *pool = JSPool_Create(4096, 2048, true);
    auto *before = static_cast<char *>(JSPool_Alloc(pool, 3000));
    auto *block = static_cast<char *>(JSPool_Alloc(pool, 100));
    auto *after = static_cast<char *>(JSPool_Alloc(pool, 4000));
    ASSERT_TRUE(before && block && after);
    std::memset(block, 'a', 100);
    const struct {
        size_t from, to;
    } steps[] = {{100, 5000}, {5000, 300000}, {300000, 1200}};
    for (const auto &step : steps) {
        block = static_cast<char *>(JSPool_Resize(pool, block, step.from, step.to));
        ASSERT_NE(block, nullptr) << step.to;
        for (size_t i = 0; i < 100; i++)
            ASSERT_EQ(block[i], 'a') << step.to << " " << i;
        std::memset(block, 'a', step.to);
    }
    JSPool_Free(pool, before, 3000);
    JSPool_Delete(pool);
}

// A released large block outlives its pool and is freed with free(); a
// small one cannot be released.
TEST(JSPool, ReleasedBlocksLeaveThePool)
{
    JSPool *pool = JSPool_Create(4096, 2048, false);
    auto *small = JSPool_Alloc(pool, 64);
    auto *large = static_cast<char *>(JSPool_Alloc(pool, 10000));
    auto *other = JSPool_Alloc(pool, 20000);
    ASSERT_TRUE(small && large && other);
    EXPECT_EQ(JSPool_Release(pool, small, 64), nullptr);
    std::memcpy(large, "kept", 5);
    void *allocation = JSPool_Release(pool, large, 10000);
    ASSERT_NE(allocation, nullptr);
    EXPECT_EQ(static_cast<char *>(allocation) + JSPool_LargeOffset(), large);
    JSPool_Delete(pool);
    EXPECT_STREQ(large, "kept");
    std::free(allocation);
}

}  // namespace
