// The process-wide palette. Colours live in chunks of atomics that are never
// freed, so reading a pen's colour needs no lock; handing out and releasing
// pens is under one mutex.

#include "platform/graphics/ColorMap.h"

#include <array>
#include <atomic>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

// Pen 300 lives in chunk 1, slot 44. Chunks keep their address while the palette grows, which one
// growing vector of colours would not, and lock-free readers depend on that.
constexpr LONG chunk_size = 256;
constexpr LONG chunk_count = GRAPHICS_MAXPENS / chunk_size;
constexpr LONG system_pens = 8;

struct Chunk {
    std::array<std::atomic<uint32_t>, chunk_size> colour{};
};

// The lock guards users, shared, free_pens and count. Only the chunk pointers and the colours are
// atomic, for readers without the lock.
struct Palette {
    std::mutex lock;
    std::array<std::atomic<Chunk *>, chunk_count> chunks{};
    std::vector<int32_t> users;       // per pen: -1 exclusive, 0 free, n shared users
    std::unordered_map<uint32_t, LONG> shared;  // colour -> shared pen
    // May hold pens that ObtainPen has since taken by number, and the same pen twice; take_free
    // sorts these out.
    std::vector<LONG> free_pens;
    LONG count = 0;

    Palette()
    {
        static const uint32_t fixed[system_pens] = {0xAAAAAA, 0x000000, 0xFFFFFF, 0x6688BB,
                                                    0xEE4444, 0x55BB55, 0xEEDD44, 0x888888};
        for (LONG pen = 0; pen < system_pens; ++pen) {
            grow();
            store(pen, fixed[pen]);
            // Any value other than 0 keeps ObtainPen from handing the pen out. Fixed pens aren't
            // entered in shared, so ObtainBestPen for 0xFFFFFF gives a separate pen, not pen 2.
            users[pen] = -2;  // fixed
        }
    }

    void store(LONG pen, uint32_t rgb) { chunks[pen / chunk_size].load()->colour[pen % chunk_size].store(rgb, std::memory_order_relaxed); }
    uint32_t load(LONG pen) const { return chunks[pen / chunk_size].load()->colour[pen % chunk_size].load(std::memory_order_relaxed); }

    // A new pen number at the end, or -1 when full (lock held).
    LONG grow()
    {
        // On failure count is unchanged, so a later call can try the same pen again.
        if (count >= GRAPHICS_MAXPENS)
            return -1;
        LONG pen = count;
        if (pen % chunk_size == 0) {
            auto *chunk = new (std::nothrow) Chunk;
            if (!chunk)
                return -1;
            // The release store pairs with the acquire load in Graphics_PenColor: a thread that
            // sees the pointer also sees the zeroed colours behind it.
            chunks[pen / chunk_size].store(chunk, std::memory_order_release);
        }
        users.push_back(0);
        ++count;
        return pen;
    }
    LONG take_free()
    {
        while (!free_pens.empty()) {
            LONG pen = free_pens.back();
            free_pens.pop_back();
            // An entry whose pen is in use again is stale and simply dropped.
            if (users[pen] == 0)
                return pen;
        }
        return grow();
    }
};

// Never destroyed: objects destroyed late at exit may still use pens.
Palette &palette()
{
    static Palette *instance = new Palette;
    return *instance;
}

}  // namespace

ColorMap *GetColorMap(LONG entries)
{
    auto *cm = new (std::nothrow) ColorMap{};
    if (cm) {
        std::lock_guard guard(palette().lock);
        // Count is a copy taken now. Later it is refreshed only in the handle passed to a call
        // that takes a new pen.
        cm->Count = static_cast<ULONG>(palette().count);
    }
    return cm;
}

void FreeColorMap(ColorMap *cm) { delete cm; }

LONG ObtainBestPenA(ColorMap *cm, ULONG r, ULONG g, ULONG b, const TagItem *tags)
{
    Palette &p = palette();
    uint32_t rgb = Graphics_RGB32(r, g, b);
    std::lock_guard guard(p.lock);
    // Sharing needs an exact match of the top bytes: 0x12345678 and 0x12000000 are both 0x12. Each
    // hit adds a user and so needs its own ReleasePen.
    if (auto it = p.shared.find(rgb); it != p.shared.end()) {
        ++p.users[it->second];
        return it->second;
    }
    LONG pen = p.take_free();
    if (pen < 0)
        return -1;
    p.store(pen, rgb);
    p.users[pen] = 1;
    p.shared.emplace(rgb, pen);
    if (cm)
        cm->Count = static_cast<ULONG>(p.count);
    return pen;
}

LONG ObtainPen(ColorMap *cm, LONG n, ULONG r, ULONG g, ULONG b, ULONG flags)
{
    Palette &p = palette();
    std::lock_guard guard(p.lock);
    LONG pen;
    if (n < 0) {
        pen = p.take_free();
        if (pen < 0)
            return -1;
    } else {
        if (n >= GRAPHICS_MAXPENS)
            return -1;
        // Grows the palette up to pen n and puts the pens skipped on the way on the free list:
        // with 8 pens and n = 10, pens 8 and 9 become free and 10 is taken.
        while (p.count <= n)
            if (LONG grown = p.grow(); grown < 0)
                return -1;
            else if (grown != n)
                p.free_pens.push_back(grown);
        if (p.users[n] != 0)
            return -1;
        pen = n;
    }
    uint32_t rgb = Graphics_RGB32(r, g, b);
    if (!(flags & PEN_NO_SETCOLOR))
        p.store(pen, rgb);
    if (flags & PEN_EXCLUSIVE) {
        p.users[pen] = -1;
    } else {
        p.users[pen] = 1;
        // Registers the colour the pen really has, since with PEN_NO_SETCOLOR that is the old one
        // and not rgb. emplace leaves an earlier shared pen of the same colour in place, so a
        // shared pen may be missing from the map.
        p.shared.emplace(p.load(pen), pen);
    }
    if (cm)
        cm->Count = static_cast<ULONG>(p.count);
    return pen;
}

void ReleasePen(ColorMap *cm, LONG pen)
{
    Palette &p = palette();
    std::lock_guard guard(p.lock);
    if (pen < system_pens || pen >= p.count)
        return;
    int32_t &users = p.users[pen];
    if (users == -1) {
        users = 0;
    } else if (users > 0) {
        if (--users > 0)
            return;
        // The entry for this colour may belong to another pen, which must stay findable, so the
        // owner is compared before erasing.
        auto it = p.shared.find(p.load(pen));
        if (it != p.shared.end() && it->second == pen)
            p.shared.erase(it);
    } else {
        // The pen is already free; returning keeps a second release from listing it again.
        return;
    }
    p.free_pens.push_back(pen);
}

void SetRGB32(ColorMap *cm, LONG pen, ULONG r, ULONG g, ULONG b)
{
    Palette &p = palette();
    std::lock_guard guard(p.lock);
    if (pen < 0 || pen >= p.count)
        return;
    uint32_t old = p.load(pen);
    // A shared pen found by colour must not keep answering for the old one.
    if (auto it = p.shared.find(old); it != p.shared.end() && it->second == pen)
        p.shared.erase(it);
    uint32_t rgb = Graphics_RGB32(r, g, b);
    p.store(pen, rgb);
    // Other users of a shared pen see the new colour too. It becomes findable under that colour
    // unless another pen already answers for it.
    if (p.users[pen] > 0)
        p.shared.emplace(rgb, pen);
}

void GetRGB32(const ColorMap *cm, LONG first, LONG count, ULONG *table)
{
    for (LONG i = 0; i < count; ++i) {
        ULONG rgb = Graphics_PenColor(first + i);
        // Repeats the byte to fill 32 bits, so 0x66 becomes 0x66666666 and full intensity is
        // 0xFFFFFFFF. The top byte is unchanged, so passing the values to SetRGB32 gives the same
        // colour back.
        auto spread = [](ULONG byte) { return byte * 0x01010101u; };
        table[3 * i] = spread((rgb >> 16) & 0xFF);
        table[3 * i + 1] = spread((rgb >> 8) & 0xFF);
        table[3 * i + 2] = spread(rgb & 0xFF);
    }
}

ULONG Graphics_PenColor(LONG pen)
{
    if (pen < 0 || pen >= GRAPHICS_MAXPENS)
        return 0;
    Palette &p = palette();
    Chunk *chunk = p.chunks[pen / chunk_size].load(std::memory_order_acquire);
    // A pen whose chunk doesn't exist yet, or whose colour was never set, reads as 0.
    return chunk ? chunk->colour[pen % chunk_size].load(std::memory_order_relaxed) : 0;
}
