#include "platform/exec/Pool.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/exec/ExecInternal.h"

// Pieces up to the threshold come from puddles in 16-byte size classes;
// a freed piece goes onto its class's free list (its first word links it)
// and is handed out again before new puddle space is used. Larger
// allocations get a block of their own with a header that links it into the
// pool's list of large blocks.

namespace {

constexpr IPTR kGrain = 16;

IPTR round_up(IPTR size) { return (size + kGrain - 1) & ~(kGrain - 1); }

struct Puddle {
    Puddle *next;
    IPTR size;  // usable bytes after the header
};
static_assert(sizeof(Puddle) % kGrain == 0);

struct alignas(16) LargeBlock {
    LargeBlock *next;
    LargeBlock *prev;
};
static_assert(sizeof(LargeBlock) % kGrain == 0);

struct FreePiece {
    FreePiece *next;
};

struct Pool {
    ULONG flags;
    IPTR puddleSize;
    IPTR threshold;
    Puddle *puddles = nullptr;   // newest first; the first one is being carved
    char *cursor = nullptr;      // free space of the newest puddle
    IPTR left = 0;
    std::vector<FreePiece *> freeLists;  // by class: (rounded size / 16) - 1
    LargeBlock large{nullptr, nullptr};  // sentinel of the large blocks
    std::recursive_mutex lock;           // used with MEMF_SEM_PROTECTED only

    bool clear() const { return (flags & MEMF_CLEAR) != 0; }
};

// Locks a protected pool; recursive, so a low-memory handler that frees into
// the pool whose allocation failed does not deadlock.
struct PoolGuard {
    Pool *pool;
    explicit PoolGuard(Pool *p) : pool(p->flags & MEMF_SEM_PROTECTED ? p : nullptr)
    {
        if (pool) pool->lock.lock();
    }
    ~PoolGuard()
    {
        if (pool) pool->lock.unlock();
    }
};

struct SystemRequest {
    IPTR size;
    bool clear;
    void *result;
};

bool retry_system(void *context)
{
    auto *request = static_cast<SystemRequest *>(context);
    request->result = execint::system_alloc(request->size, request->clear);
    return request->result != nullptr;
}

// Memory from the system for the pool, running the low-memory handlers once
// when it fails. requested is the size the caller asked of the pool.
void *pool_system_alloc(IPTR bytes, bool clear, IPTR requested, ULONG flags)
{
    SystemRequest request{bytes, clear, nullptr};
    if (retry_system(&request)) return request.result;
    execint::run_mem_handlers(requested, flags, retry_system, &request);
    return request.result;
}

APTR alloc_large(Pool *pool, IPTR size)
{
    void *raw = pool_system_alloc(sizeof(LargeBlock) + size, pool->clear(), size, pool->flags);
    if (!raw) return nullptr;
    auto *block = static_cast<LargeBlock *>(raw);
    block->prev = &pool->large;
    block->next = pool->large.next;
    if (block->next) block->next->prev = block;
    pool->large.next = block;
    return block + 1;
}

void free_large(APTR memory)
{
    LargeBlock *block = static_cast<LargeBlock *>(memory) - 1;
    block->prev->next = block->next;
    if (block->next) block->next->prev = block->prev;
    std::free(block);
}

APTR alloc_small(Pool *pool, IPTR size)
{
    IPTR rounded = round_up(size);
    FreePiece *&free_list = pool->freeLists[rounded / kGrain - 1];
    if (FreePiece *piece = free_list) {
        free_list = piece->next;
        if (pool->clear()) std::memset(piece, 0, rounded);
        return piece;
    }
    if (pool->left < rounded) {
        // The rest of the old puddle is smaller than any class that could
        // still need it; keep it as a free piece of its own size.
        if (pool->left >= kGrain) {
            auto *rest = reinterpret_cast<FreePiece *>(pool->cursor);
            FreePiece *&rest_list = pool->freeLists[pool->left / kGrain - 1];
            rest->next = rest_list;
            rest_list = rest;
            pool->left = 0;
        }
        IPTR usable = round_up(pool->puddleSize);
        void *raw = pool_system_alloc(sizeof(Puddle) + usable, pool->clear(), size, pool->flags);
        if (!raw) return nullptr;
        auto *puddle = static_cast<Puddle *>(raw);
        puddle->size = usable;
        puddle->next = pool->puddles;
        pool->puddles = puddle;
        pool->cursor = reinterpret_cast<char *>(puddle + 1);
        pool->left = usable;
    }
    char *piece = pool->cursor;
    pool->cursor += rounded;
    pool->left -= rounded;
    return piece;
}

}  // namespace

APTR CreatePool(ULONG flags, IPTR puddleSize, IPTR threshold)
{
    if (puddleSize == 0 || threshold == 0 || threshold > puddleSize) return nullptr;
    auto *pool = new (std::nothrow) Pool;
    if (!pool) return nullptr;
    pool->flags = flags;
    pool->puddleSize = puddleSize;
    pool->threshold = threshold;
    try {
        pool->freeLists.assign(round_up(threshold) / kGrain, nullptr);
    } catch (const std::bad_alloc &) {
        delete pool;
        return nullptr;
    }
    return pool;
}

void DeletePool(APTR handle)
{
    if (!handle) return;
    auto *pool = static_cast<Pool *>(handle);
    for (Puddle *p = pool->puddles; p;) {
        Puddle *next = p->next;
        std::free(p);
        p = next;
    }
    for (LargeBlock *b = pool->large.next; b;) {
        LargeBlock *next = b->next;
        std::free(b);
        b = next;
    }
    delete pool;
}

APTR AllocPooled(APTR handle, IPTR size)
{
    if (!handle || size == 0) return nullptr;
    auto *pool = static_cast<Pool *>(handle);
    PoolGuard guard(pool);
    return size > pool->threshold ? alloc_large(pool, size) : alloc_small(pool, size);
}

void FreePooled(APTR handle, APTR memory, IPTR size)
{
    if (!handle || !memory || size == 0) return;
    auto *pool = static_cast<Pool *>(handle);
    PoolGuard guard(pool);
    if (size > pool->threshold) {
        free_large(memory);
        return;
    }
    auto *piece = static_cast<FreePiece *>(memory);
    FreePiece *&free_list = pool->freeLists[round_up(size) / kGrain - 1];
    piece->next = free_list;
    free_list = piece;
}
