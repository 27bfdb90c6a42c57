#pragma once
// Closing positions by key (never 0; positions are never 0 either): open
// addressing with a multiplicative hash, doubled at half load. Loops ask it
// on every round, so it must cost less than a general map.
//
// One per interpreter call; main task only.

#include <cstdint>
#include <new>
#include <vector>

#include "platform/base/Types.h"

class JSJumpCache {
public:
    // The position stored for the key, 0 when none is.
    ULONG find(uint64_t key) const
    {
        if (slots.empty())
            return 0;
        size_t mask = slots.size() - 1;
        for (size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            if (slots[i].key == key)
                return slots[i].value;
            if (slots[i].key == 0)
                return 0;
        }
    }

    // Stores a position; when memory is short the cache just stays smaller.
    void put(uint64_t key, ULONG value)
    {
        if ((used + 1) * 2 > slots.size()) {
            std::vector<Slot> old;
            old.swap(slots);
            used = 0;
            try {
                slots.assign(old.empty() ? 64 : old.size() * 2, Slot{0, 0});
            } catch (const std::bad_alloc &) {
                return;
            }
            for (const Slot &slot : old)
                if (slot.key)
                    insert(slot.key, slot.value);
        }
        insert(key, value);
    }

private:
    struct Slot {
        uint64_t key;
        ULONG value;
    };
    std::vector<Slot> slots;
    size_t used = 0;

    static size_t hash(uint64_t key) { return size_t((key * 0x9E3779B97F4A7C15ull) >> 29); }

    void insert(uint64_t key, ULONG value)
    {
        size_t mask = slots.size() - 1;
        size_t i = hash(key) & mask;
        while (slots[i].key != 0 && slots[i].key != key)
            i = (i + 1) & mask;
        if (slots[i].key == 0)
            used++;
        slots[i] = Slot{key, value};
    }
};
