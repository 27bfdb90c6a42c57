/*
 * Swaps a layer's clip region for a narrower one and keeps the old one in a heap record, which
 * serves as the handle. Removal reinstalls the saved region, so nested calls must be undone last
 * in, first out, or a region already disposed of could be installed again. Without a layer or
 * memory nothing changes, and the handle is the address of a static byte that removal ignores.
 */
#include "platform/mui/MUIClipping.h"

#include <new>

#include "platform/graphics/Layer.h"
#include "platform/graphics/Region.h"

namespace {

// What a clipping replaced: given back by MUI_RemoveClipping.
struct Clipping {
    Layer *layer;
    Region *previous;  // the layer's clip region before, or NULL
    Region *ours;
};

char g_noClipping;

}  // namespace

extern "C" {

const APTR MUI_NO_CLIPPING = &g_noClipping;

APTR MUI_AddClipping(MUI_RenderInfo *ri, LONG left, LONG top, LONG width, LONG height)
{
    RastPort *rp = ri ? ri->mri_RastPort : nullptr;
    Layer *layer = rp ? rp->Layer : nullptr;
    if (!layer)
        return MUI_NO_CLIPPING;
    auto clipping = new (std::nothrow) Clipping{layer, layer->ClipRegion, NewRegion()};
    if (!clipping || !clipping->ours) {
        if (clipping)
            DisposeRegion(clipping->ours);
        delete clipping;
        return MUI_NO_CLIPPING;
    }
    // Both edges are inclusive: left 10 and width 5 give 10 to 14.
    Rectangle rect{left, top, left + width - 1, top + height - 1};
    if (clipping->previous) {
        OrRegionRegion(clipping->previous, clipping->ours);
        AndRectRegion(clipping->ours, &rect);
    } else if (width > 0 && height > 0) {
        OrRectRegion(clipping->ours, &rect);
    }
    InstallClipRegion(layer, clipping->ours);
    return clipping;
}

void MUI_RemoveClipping(MUI_RenderInfo *ri, APTR handle)
{
    (void)ri;
    if (!handle || handle == MUI_NO_CLIPPING)
        return;
    auto clipping = static_cast<Clipping *>(handle);
    // The old region goes back first, since the layer must not point at a disposed one.
    InstallClipRegion(clipping->layer, clipping->previous);
    DisposeRegion(clipping->ours);
    delete clipping;
}

}  // extern "C"
