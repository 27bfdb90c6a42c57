// The brush cache: each toolbar image file is read once per run.

#include "ui/BrushCache.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Latin1.h"

namespace {

struct BrushNode {
    std::string name;
    Brush *brush;  // NULL: the file could not be read, and is not tried again
};

constexpr size_t MAX_NAME = 255;

std::vector<BrushNode> g_brushes;

}  // namespace

void BrushCache_Init() { g_brushes.clear(); }

void BrushCache_Free()
{
    for (BrushNode &node : g_brushes)
        Brush_Free(node.brush);
    g_brushes.clear();
}

Brush *BrushCache_Get(CONST_STRPTR name)
{
    if (!name || std::strlen(name) > MAX_NAME)
        return nullptr;
    for (const BrushNode &node : g_brushes)
        if (Stricmp(node.name.c_str(), name) == 0)
            return node.brush;
    Brush *brush = Brush_Load(name);
    g_brushes.push_back({name, brush});
    return brush;
}

ULONG BrushCache_Count() { return ULONG(g_brushes.size()); }
