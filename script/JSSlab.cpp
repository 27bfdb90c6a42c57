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

constexpr size_t largest = 256;  // bigger blocks are rare: long names
constexpr size_t page_bytes = 16384;

struct FreeBlock {
    FreeBlock *next;
};

struct Slab {
    explicit Slab(size_t g) : grain(g) {}
    size_t grain;  // sizes are rounded to it; blocks are aligned to it
    FreeBlock *free[largest / 8 + 1] = {};
    char *cursor = nullptr;  // the unused rest of the newest page
    char *end = nullptr;
    size_t inUse = 0;
    std::vector<void *> pages;
};

// Never destroyed: blocks may still be given back while the program ends
// (the pages stay reachable, so they are no leak).
Slab &slab()
{
    static Slab *s = new Slab(8);
    return *s;
}

// The objects' blocks: aligned to 16, as the object system wants them.
Slab &object_slab()
{
    static Slab *s = new Slab(16);
    return *s;
}

size_t rounded(const Slab &s, size_t size) { return (size + s.grain - 1) / s.grain * s.grain; }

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
    if (size_t rest = size_t(s.end - s.cursor); rest >= s.grain) {
        auto *block = reinterpret_cast<FreeBlock *>(s.cursor);
        JSSLAB_UNPOISON(block, sizeof *block);
        block->next = s.free[rest / 8];
        s.free[rest / 8] = block;
        JSSLAB_POISON(block, rest);
    }
    s.cursor = static_cast<char *>(page);
    s.end = s.cursor + page_bytes;
    JSSLAB_POISON(page, page_bytes);
    return true;
}

void *slab_alloc(Slab &s, size_t size)
{
    size = rounded(s, size ? size : 1);
    if (size > largest)
        return std::malloc(size);
    FreeBlock *&head = s.free[size / 8];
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

void slab_free(Slab &s, void *block, size_t size)
{
    if (!block)
        return;
    size = rounded(s, size ? size : 1);
    if (size > largest)
        return std::free(block);
    auto *free = static_cast<FreeBlock *>(block);
    free->next = s.free[size / 8];
    s.free[size / 8] = free;
    s.inUse -= size;
    JSSLAB_POISON(block, size);
}

}  // namespace

void *JSSlab_Alloc(size_t size) { return slab_alloc(slab(), size); }
void JSSlab_Free(void *block, size_t size) { slab_free(slab(), block, size); }
void *JSSlab_AllocObject(size_t size) { return slab_alloc(object_slab(), size); }
void JSSlab_FreeObject(void *block, size_t size) { slab_free(object_slab(), block, size); }

size_t JSSlab_InUse() { return slab().inUse + object_slab().inUse; }
