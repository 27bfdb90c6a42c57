/*
 * Hands out memory in multiples of 16 bytes by one of two paths, chosen by comparing the rounded
 * size with the threshold. Small blocks come from the free list of their size or else from the
 * newest puddle; larger ones get their own malloc and are linked into a list. Freeing, resizing
 * and releasing choose the path again from the size passed in, so that size must round to the same
 * value as at allocation. Puddles stay allocated until the pool is deleted, and freed small blocks
 * wait in their list for reuse.
 */
#include "script/JSPool.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr size_t grain = 16;

struct FreeBlock {
    FreeBlock *next;
};

// A large block carries its links in front of the caller's bytes.
struct alignas(grain) LargeHeader {
    // Null for the newest block, the one pool->large points to.
    LargeHeader *prev;
    LargeHeader *next;
};

// 16 stays 16 and 17 becomes 32.
size_t round_up(size_t size) { return (size + grain - 1) / grain * grain; }

}  // namespace

struct JSPool {
    size_t puddleSize;
    size_t threshold;
    bool clear;
    std::vector<char *> puddles;
    char *cursor = nullptr;  // free bytes of the newest puddle
    size_t left = 0;
    // Indexed by the rounded size divided by 16, so 48-byte blocks are in list 3. List 0 stays
    // empty, because a size of zero counts as one byte.
    std::vector<FreeBlock *> freeLists;  // one per size class of `grain` bytes
    LargeHeader *large = nullptr;
};

JSPool *JSPool_Create(ULONG puddleSize, ULONG threshold, bool clear)
{
    auto *pool = new (std::nothrow) JSPool{};
    if (!pool)
        return nullptr;
    pool->threshold = round_up(threshold ? threshold : grain);
    // A puddle is at least as large as the threshold, so a fresh one has room for any small block:
    // a puddle size of 100 with a threshold of 200 makes both 208.
    pool->puddleSize = puddleSize > pool->threshold ? round_up(puddleSize) : pool->threshold;
    pool->clear = clear;
    pool->freeLists.assign(pool->threshold / grain + 1, nullptr);
    return pool;
}

void JSPool_Delete(JSPool *pool)
{
    if (!pool)
        return;
    for (char *puddle : pool->puddles)
        std::free(puddle);
    for (LargeHeader *block = pool->large; block;) {
        LargeHeader *next = block->next;
        std::free(block);
        block = next;
    }
    delete pool;
}

void *JSPool_Alloc(JSPool *pool, size_t size)
{
    void *block = JSPool_AllocUncleared(pool, size);
    if (block && pool->clear)
        std::memset(block, 0, round_up(size ? size : 1));
    return block;
}

void *JSPool_AllocUncleared(JSPool *pool, size_t size)
{
    size_t rounded = round_up(size ? size : 1);
    void *block = nullptr;
    if (rounded > pool->threshold) {
        if (rounded > SIZE_MAX - sizeof(LargeHeader))
            return nullptr;
        auto *header = static_cast<LargeHeader *>(std::malloc(sizeof(LargeHeader) + rounded));
        if (!header)
            return nullptr;
        header->prev = nullptr;
        header->next = pool->large;
        if (pool->large)
            pool->large->prev = header;
        pool->large = header;
        block = header + 1;
    } else if (FreeBlock *free = pool->freeLists[rounded / grain]) {
        pool->freeLists[rounded / grain] = free->next;
        block = free;
    } else {
        if (pool->left < rounded) {
            auto *puddle = static_cast<char *>(std::malloc(pool->puddleSize));
            if (!puddle)
                return nullptr;
            // The puddle must be in the list before it is used, since JSPool_Delete frees what it
            // finds there. If the list cannot grow, cursor and left still describe the old puddle.
            try {
                pool->puddles.push_back(puddle);
            } catch (const std::bad_alloc &) {
                std::free(puddle);
                return nullptr;
            }
            pool->cursor = puddle;
            pool->left = pool->puddleSize;
        }
        block = pool->cursor;
        pool->cursor += rounded;
        pool->left -= rounded;
    }
    return block;
}

namespace {

void unlink_large(JSPool *pool, LargeHeader *header)
{
    if (header->prev)
        header->prev->next = header->next;
    else
        pool->large = header->next;
    if (header->next)
        header->next->prev = header->prev;
}

}  // namespace

void JSPool_Free(JSPool *pool, void *block, size_t size)
{
    if (!block)
        return;
    size_t rounded = round_up(size ? size : 1);
    if (rounded > pool->threshold) {
        auto *header = static_cast<LargeHeader *>(block) - 1;
        unlink_large(pool, header);
        std::free(header);
        return;
    }
    // The link is written over the block's first bytes, so its contents are lost at once; even the
    // smallest block, 16 bytes, has room for it.
    auto *free = static_cast<FreeBlock *>(block);
    free->next = pool->freeLists[rounded / grain];
    pool->freeLists[rounded / grain] = free;
}

void *JSPool_Resize(JSPool *pool, void *block, size_t oldSize, size_t newSize)
{
    size_t oldRounded = round_up(oldSize ? oldSize : 1), newRounded = round_up(newSize ? newSize : 1);
    if (oldRounded > pool->threshold && newRounded > pool->threshold) {
        // A large block moves (or grows where it lies) with its links.
        if (newRounded > SIZE_MAX - sizeof(LargeHeader))
            return nullptr;
        auto *header = static_cast<LargeHeader *>(block) - 1;
        // realloc may move the header, so the neighbours, or the list head, must be pointed at the
        // new address. On failure the old block and its links are untouched.
        auto *moved = static_cast<LargeHeader *>(std::realloc(header, sizeof(LargeHeader) + newRounded));
        if (!moved)
            return nullptr;
        if (moved->prev)
            moved->prev->next = moved;
        else
            pool->large = moved;
        if (moved->next)
            moved->next->prev = moved;
        return moved + 1;
    }
    // With a small block on either side the bytes are copied, even when both sizes round alike;
    // the old block is given back only after the copy.
    void *fresh = JSPool_AllocUncleared(pool, newSize);
    if (!fresh)
        return nullptr;
    std::memcpy(fresh, block, oldSize < newSize ? oldSize : newSize);
    JSPool_Free(pool, block, oldSize);
    return fresh;
}

void *JSPool_Release(JSPool *pool, void *block, size_t size)
{
    if (!block || round_up(size ? size : 1) <= pool->threshold)
        return nullptr;
    auto *header = static_cast<LargeHeader *>(block) - 1;
    unlink_large(pool, header);
    return header;
}

size_t JSPool_LargeOffset() { return sizeof(LargeHeader); }
