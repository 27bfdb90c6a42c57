// The small-block pages of the property lists: blocks of mixed sizes never
// overlap, a given-back block is reused for its size, and sizes past the
// pages' largest still work.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "script/JSSlab.h"

namespace {

struct Block {
    unsigned char *memory;
    size_t size;
};

TEST(JSSlab, BlocksOfMixedSizesKeepTheirBytes)
{
    size_t before = JSSlab_InUse();
    const size_t sizes[] = {1, 7, 8, 9, 30, 34, 35, 64, 255, 256, 257, 4000};
    std::vector<Block> blocks;
    for (int round = 0; round < 200; round++)  // several pages' worth
        for (size_t size : sizes) {
            auto *memory = static_cast<unsigned char *>(JSSlab_Alloc(size));
            ASSERT_NE(memory, nullptr);
            std::memset(memory, int(blocks.size() & 0xff), size);
            blocks.push_back({memory, size});
        }
    for (size_t i = 0; i < blocks.size(); i++)
        for (size_t k = 0; k < blocks[i].size; k++)
            ASSERT_EQ(blocks[i].memory[k], i & 0xff) << "block " << i << " size " << blocks[i].size;
    for (const Block &block : blocks)
        JSSlab_Free(block.memory, block.size);
    JSSlab_Free(nullptr, 8);
    EXPECT_EQ(JSSlab_InUse(), before);
}

TEST(JSSlab, AGivenBackBlockIsTheNextOfItsSize)
{
    const size_t sizes[] = {8, 34, 40, 64, 200};
    for (size_t size : sizes) {
        void *first = JSSlab_Alloc(size);
        ASSERT_NE(first, nullptr);
        JSSlab_Free(first, size);
        void *again = JSSlab_Alloc(size - 1);  // the same rounded size
        EXPECT_EQ(again, first) << size;
        JSSlab_Free(again, size - 1);
    }
}

}  // namespace
