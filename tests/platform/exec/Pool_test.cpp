/*
 * Checks pools through their public calls: which sizes are accepted, how pieces are reused, and
 * that a single DeletePool releases what was never freed. Requests up to the threshold share
 * puddles, larger ones get a block of their own, and FreePooled is told the size that was asked
 * for. Several tests fill pieces to the last byte, so that an overlap can show.
 */
#include "platform/exec/Pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

bool Aligned(APTR p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; }

TEST(Pool, RefusesBadSizes)
{
    // The threshold must be above zero and no larger than a puddle: 1024/1024 is made, 512/1024 is
    // not. A refused pool is null, and DeletePool gets that null in the loop.
    struct Case {
        IPTR puddle, threshold;
        bool made;
    } cases[] = {{2048, 1024, true}, {1024, 1024, true}, {0, 0, false}, {1024, 0, false}, {512, 1024, false}};
    for (const Case &c : cases) {
        APTR pool = CreatePool(MEMF_ANY, c.puddle, c.threshold);
        EXPECT_EQ(pool != nullptr, c.made) << c.puddle << "/" << c.threshold;
        DeletePool(pool);
    }
    DeletePool(nullptr);
    EXPECT_EQ(AllocPooled(nullptr, 16), nullptr);
    APTR pool = CreatePool(MEMF_ANY, 1024, 512);
    EXPECT_EQ(AllocPooled(pool, 0), nullptr);
    FreePooled(pool, nullptr, 16);
    DeletePool(pool);
}

// Many pieces, small and large, never freed one by one: DeletePool gives
// everything back (the leak checker of the sanitizer build watches this).
TEST(Pool, DeleteFreesEverythingAtOnce)
{
    APTR pool = CreatePool(MEMF_ANY, 2048, 1024);
    ASSERT_NE(pool, nullptr);
    std::set<char *> seen;
    for (int i = 0; i < 2000; ++i) {
        // Steps of 37 give 2000 different sizes between 1 and 3000; i = 27 asks for 1000 bytes and
        // i = 28 for 1037, on either side of the threshold of 1024.
        IPTR size = 1 + (i * 37) % 3000;  // below and above the threshold
        auto *p = static_cast<char *>(AllocPooled(pool, size));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Aligned(p));
        std::memset(p, i & 0xff, size);  // the whole piece is ours
        EXPECT_TRUE(seen.insert(p).second) << "no piece handed out twice";
    }
    DeletePool(pool);
}

TEST(Pool, FreedPiecesAreReusedBySizeClass)
{
    APTR pool = CreatePool(MEMF_ANY, 1024, 512);
    APTR a = AllocPooled(pool, 40);
    APTR b = AllocPooled(pool, 100);
    FreePooled(pool, a, 40);
    FreePooled(pool, b, 100);
    EXPECT_EQ(AllocPooled(pool, 33), a) << "40 and 33 share the 48-byte class";
    EXPECT_EQ(AllocPooled(pool, 100), b);
    // The piece at a went out again for the 33-byte request, so this one must come from elsewhere.
    APTR c = AllocPooled(pool, 40);
    EXPECT_NE(c, a);
    // Filling puddles after many frees takes no new memory for same sizes.
    std::vector<APTR> pieces;
    for (int i = 0; i < 100; ++i) pieces.push_back(AllocPooled(pool, 64));
    for (APTR p : pieces) FreePooled(pool, p, 64);
    std::set<APTR> before(pieces.begin(), pieces.end());
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(before.count(AllocPooled(pool, 64))) << i;
    DeletePool(pool);
}

TEST(Pool, LargeAllocationsGetTheirOwnBlockAndCanBeFreedAlone)
{
    APTR pool = CreatePool(MEMF_ANY, 1024, 512);
    std::vector<char *> large;
    for (int i = 0; i < 10; ++i) {
        // Starts one byte above the threshold of 512 and ends at 9513.
        auto *p = static_cast<char *>(AllocPooled(pool, 513 + i * 1000));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Aligned(p));
        std::memset(p, 0xab, 513 + i * 1000);
        large.push_back(p);
    }
    // Free some in the middle, at the ends and out of order; keep the rest for DeletePool.
    for (int i : {0, 9, 4, 5}) FreePooled(pool, large[i], 513 + i * 1000);
    APTR bigger = AllocPooled(pool, 100000);  // larger than a puddle
    ASSERT_NE(bigger, nullptr);
    std::memset(bigger, 1, 100000);
    DeletePool(pool);
}

TEST(Pool, ClearPoolZeroesNewAndReusedPieces)
{
    for (IPTR size : {IPTR{24}, IPTR{700}}) {  // from a puddle, and a block of its own
        APTR pool = CreatePool(MEMF_CLEAR, 1024, 512);
        auto *p = static_cast<unsigned char *>(AllocPooled(pool, size));
        for (IPTR i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << size;
        // Dirties the piece first, so that zeroes seen after reuse can only come from the pool.
        std::memset(p, 0xff, size);
        FreePooled(pool, p, size);
        auto *q = static_cast<unsigned char *>(AllocPooled(pool, size));
        for (IPTR i = 0; i < size; ++i) ASSERT_EQ(q[i], 0) << size << " reused";
        DeletePool(pool);
    }
}

TEST(Pool, ProtectedPoolServesManyThreads)
{
    APTR pool = CreatePool(MEMF_SEM_PROTECTED | MEMF_CLEAR, 2048, 1024);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([pool, t] {
            std::vector<std::pair<char *, IPTR>> mine;
            for (int i = 0; i < 500; ++i) {
                // Gives 8 to 1507 bytes, so puddles and single blocks are both in use.
                IPTR size = 8 + (i * 13 + t) % 1500;
                auto *p = static_cast<char *>(AllocPooled(pool, size));
                ASSERT_NE(p, nullptr);
                std::memset(p, t, size);
                mine.emplace_back(p, size);
                // Frees the thread's oldest piece in every third round, 167 of 500, so freed
                // memory can pass between threads while 333 pieces stay to be checked.
                if (i % 3 == 0) {
                    FreePooled(pool, mine.front().first, mine.front().second);
                    mine.erase(mine.begin());
                }
            }
            for (auto &[p, size] : mine)
                for (IPTR i = 0; i < size; ++i) ASSERT_EQ(p[i], t) << "another thread wrote into my piece";
        });
    }
    for (std::thread &t : threads) t.join();
    DeletePool(pool);
}

}  // namespace
