#pragma once
// The collector's state: the table of registered objects, the roots and the
// marking queue. The program has one (the collector's own); a test makes its
// own and installs it with JSGC_SetHeap around what it does.
//
// Main task only.

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/base/Types.h"
#include "script/JSValue.h"

struct JSContext;
struct JSRuntime;

struct JSGCHeap {
    // Every registered object with its place, so unregistering (from a
    // dispose) is quick and nothing is disposed twice. Objects of
    // JSObjectClass keep their place themselves; others are in `places`.
    std::vector<JSObject *> table;
    std::vector<size_t> freePlaces;
    std::unordered_map<JSObject *, size_t> places;
    ULONG registered = 0;
    LONG generation = 0;
    bool sweeping = false;

    std::vector<JSObject *> roots;
    std::vector<JSRuntime *> runtimes;
    std::vector<JSContext *> contexts;
    std::vector<JSObject *> pending;  // objects to mark
};
