// Pools: blocks are reused after being given back, large blocks come and go
// on their own, cleared pools hand out zeroes, and deleting frees it all.

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
