#include "script/JSHandlerStamp.h"

#include <climits>
#include <map>
#include <new>
#include <utility>

namespace {

std::map<std::pair<const void *, LONG>, ULONG> &stamps()
{
    static std::map<std::pair<const void *, LONG>, ULONG> table;
    return table;
}

}  // namespace

void JSHandlerStamp_Set(JSObject *element, LONG position, ULONG serial)
{
    if (!element || position <= 0 || !serial)
        return;
    try {
        stamps()[{element, position}] = serial;
    } catch (const std::bad_alloc &) {
        // Unstamped, the handler runs in its element's window as before.
    }
}

ULONG JSHandlerStamp_Get(JSObject *element, LONG position)
{
    auto &table = stamps();
    if (table.empty())
        return 0;
    auto it = table.find({element, position});
    return it == table.end() ? 0 : it->second;
}

void JSHandlerStamp_Forget(const void *element)
{
    auto &table = stamps();
    if (table.empty())
        return;
    auto first = table.lower_bound({element, LONG_MIN});
    auto last = table.upper_bound({element, LONG_MAX});
    table.erase(first, last);
}
