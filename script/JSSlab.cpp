#include "script/JSSlab.h"

#include <cstdlib>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define JSSLAB_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define JSSLAB_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define JSSLAB_POISON(block, size) ((void)(block), (void)(size))
#define JSSLAB_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace {

constexpr size_t grain = 8;
constexpr size_t largest = 256;  // bigger blocks are rare: long names
constexpr size_t page_bytes = 16384;

struct FreeBlock {
    FreeBlock *next;
};

struct Slab {
    FreeBlock *free[largest / grain + 1] = {};
    char *cursor = nullptr;  // the unused rest of the newest page
    char *end = nullptr;
    size_t inUse = 0;
    std::vector<void *> pages;
};

// Never destroyed: blocks may still be given back while the program ends
// (the pages stay reachable, so they are no leak).
Slab &slab()
{
    static Slab *s = new Slab;
    return *s;
}

size_t rounded(size_t size) { return (size + grain - 1) / grain * grain; }

bool new_page(Slab &s)
{
    void *page = std::malloc(page_bytes);
    if (!page)
        return false;
    try {
        s.pages.push_back(page);
    } catch (...) {
        std::free(page);
        return false;
    }
    // The rest of the page before goes on the free list of its size.
    if (size_t rest = size_t(s.end - s.cursor); rest >= grain) {
        auto *block = reinterpret_cast<FreeBlock *>(s.cursor);
        JSSLAB_UNPOISON(block, sizeof *block);
        block->next = s.free[rest / grain];
        s.free[rest / grain] = block;
        JSSLAB_POISON(block, rest);
    }
    s.cursor = static_cast<char *>(page);
    s.end = s.cursor + page_bytes;
    JSSLAB_POISON(page, page_bytes);
    return true;
}

}  // namespace

void *JSSlab_Alloc(size_t size)
{
    size = rounded(size ? size : 1);
    if (size > largest)
        return std::malloc(size);
    Slab &s = slab();
    FreeBlock *&head = s.free[size / grain];
    void *block;
    if (head) {
        block = head;
        JSSLAB_UNPOISON(block, size);
        head = head->next;
    } else {
        if (size_t(s.end - s.cursor) < size && !new_page(s))
            return nullptr;
        block = s.cursor;
        s.cursor += size;
        JSSLAB_UNPOISON(block, size);
    }
    s.inUse += size;
    return block;
}

void JSSlab_Free(void *block, size_t size)
{
    if (!block)
        return;
    size = rounded(size ? size : 1);
    if (size > largest)
        return std::free(block);
    Slab &s = slab();
    auto *free = static_cast<FreeBlock *>(block);
    free->next = s.free[size / grain];
    s.free[size / grain] = free;
    s.inUse -= size;
    JSSLAB_POISON(block, size);
}

size_t JSSlab_InUse() { return slab().inUse; }
