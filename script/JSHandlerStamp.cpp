#include "script/JSHandlerStamp.h"

#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// By element (every disposal during a sweep asks, so a hash, not a tree):
// (position, serial) of each handler written on it.
using Stamps = std::unordered_map<const void *, std::vector<std::pair<LONG, ULONG>>>;

Stamps &stamps()
{
    static Stamps table;
    return table;
}

}  // namespace

void JSHandlerStamp_Set(JSObject *element, LONG position, ULONG serial)
{
    if (!element || position <= 0 || !serial)
        return;
    try {
        auto &handlers = stamps()[element];
        for (auto &handler : handlers)
            if (handler.first == position) {
                handler.second = serial;
                return;
            }
        handlers.emplace_back(position, serial);
    } catch (const std::bad_alloc &) {
        // Unstamped, the handler runs in its element's window as before.
    }
}

ULONG JSHandlerStamp_Get(JSObject *element, LONG position)
{
    const Stamps &table = stamps();
    if (table.empty())
        return 0;
    auto it = table.find(element);
    if (it == table.end())
        return 0;
    for (const auto &handler : it->second)
        if (handler.first == position)
            return handler.second;
    return 0;
}

void JSHandlerStamp_Forget(const void *element)
{
    Stamps &table = stamps();
    if (!table.empty())
        table.erase(element);
}
