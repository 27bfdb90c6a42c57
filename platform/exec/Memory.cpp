/*
 * Allocates from the C heap and reports memory figures read from /proc/meminfo. A failed
 * allocation hands its request and a retry function to the low-memory handlers, which try it again
 * as memory is freed. Every attempt goes through one function that can be told to fail a number of
 * times.
 */
#include "platform/exec/Memory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/exec/ExecInternal.h"

namespace {

std::atomic<int> g_failures{0};

// Carries one allocation through the handlers' untyped context; result holds the outcome of the
// latest attempt.
struct VecRequest {
    IPTR size;
    bool clear;
    void *result;
};

bool retry_vec(void *context)
{
    auto *request = static_cast<VecRequest *>(context);
    request->result = execint::system_alloc(request->size, request->clear);
    return request->result != nullptr;
}

// One figure of /proc/meminfo in bytes; 0 when it cannot be read.
IPTR meminfo_bytes(const char *key)
{
    FILE *file = std::fopen("/proc/meminfo", "re");
    if (!file) return 0;
    char line[256];
    size_t key_length = std::strlen(key);
    IPTR bytes = 0;
    while (std::fgets(line, sizeof line, file)) {
        // The colon test makes the key match a whole name, not just the start of a longer one.
        if (std::strncmp(line, key, key_length) == 0 && line[key_length] == ':') {
            unsigned long long kilobytes = std::strtoull(line + key_length + 1, nullptr, 10);
            bytes = static_cast<IPTR>(kilobytes * 1024u);
            break;
        }
    }
    std::fclose(file);
    return bytes;
}

}  // namespace

namespace execint {

void *system_alloc(IPTR size, bool clear)
{
    int left = g_failures.load();
    while (left > 0) {
        // A failed exchange reloads left, so threads racing here use up exactly one planned
        // failure per NULL returned.
        if (g_failures.compare_exchange_weak(left, left - 1)) return nullptr;
    }
    return clear ? std::calloc(1, size) : std::malloc(size);
}

void fail_next_allocations(int count) { g_failures.store(count); }

}  // namespace execint

APTR AllocVec(IPTR size, ULONG flags)
{
    if (size == 0) return nullptr;
    VecRequest request{size, (flags & MEMF_CLEAR) != 0, nullptr};
    if (retry_vec(&request)) return request.result;
    // The return value is not needed: retry_vec leaves the block, or NULL, in the request.
    execint::run_mem_handlers(size, flags, retry_vec, &request);
    return request.result;
}

void FreeVec(APTR memory) { std::free(memory); }

void CopyMem(CONST_APTR source, APTR destination, IPTR size)
{
    if (size) std::memmove(destination, source, size);
}

IPTR AvailMem(ULONG flags) { return meminfo_bytes(flags & MEMF_TOTAL ? "MemTotal" : "MemAvailable"); }

ULONG TypeOfMem(CONST_APTR address) { return address ? (MEMF_PUBLIC | MEMF_CHIP | MEMF_FAST) : 0; }
