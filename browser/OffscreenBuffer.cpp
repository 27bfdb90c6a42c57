/*
 * Keeps one bitmap and one layer in a single record and lends them to one drawing at a time. A
 * request first drops what no longer fits, then makes what is lacking, and last marks the buffer
 * busy, so repeating the same size and friend allocates nothing. Each successful
 * OffscreenBuffer_Get must be paired with OffscreenBuffer_Release. After a null result the caller
 * must not release, since that would clear the flag of the drawing that holds the buffer.
 */
#include "browser/OffscreenBuffer.h"

#include "platform/graphics/BitMap.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/RastPort.h"

namespace {

struct Buffer {
    BitMap *bitmap = nullptr;
    const BitMap *friendBitmap = nullptr;
    LONG bitmapWidth = 0, bitmapHeight = 0;
    Layer_Info *layerInfo = nullptr;
    Layer *layer = nullptr;
    LONG layerWidth = 0, layerHeight = 0;
    bool busy = false;
};

Buffer g_buffer;

// Also clears up a half-made state in which only the layer info exists. The layer goes before the
// info it was created in.
void drop_layer()
{
    if (g_buffer.layer)
        DeleteLayer(0, g_buffer.layer);
    g_buffer.layer = nullptr;
    DisposeLayerInfo(g_buffer.layerInfo);
    g_buffer.layerInfo = nullptr;
    g_buffer.layerWidth = g_buffer.layerHeight = 0;
}

void drop_bitmap()
{
    FreeBitMap(g_buffer.bitmap);
    g_buffer.bitmap = nullptr;
    g_buffer.friendBitmap = nullptr;
    g_buffer.bitmapWidth = g_buffer.bitmapHeight = 0;
}

}  // namespace

BitMap *OffscreenBuffer_Get(const BitMap *friendBitmap, LONG width, LONG height, RastPort **rastport)
{
    if (g_buffer.busy || width <= 0 || height <= 0)
        return nullptr;
    // The layer must match exactly, while the bitmap need only be large enough: after 800x600, a
    // request for 400x300 remakes the layer and keeps the bitmap.
    if (g_buffer.layer &&
        (friendBitmap != g_buffer.friendBitmap || width != g_buffer.layerWidth || height != g_buffer.layerHeight))
        drop_layer();
    // The bitmap grows and is never made smaller; the old one goes before a
    // larger one is made.
    if (g_buffer.bitmap &&
        (friendBitmap != g_buffer.friendBitmap || width > g_buffer.bitmapWidth || height > g_buffer.bitmapHeight)) {
        // The layer draws into this bitmap, so it has to go first.
        drop_layer();
        drop_bitmap();
    }
    if (!g_buffer.bitmap) {
        g_buffer.bitmap = AllocBitMap(ULONG(width), ULONG(height), GetBitMapAttr(friendBitmap, BMA_DEPTH),
                                      BMF_DISPLAYABLE | BMF_MINPLANES, friendBitmap);
        if (!g_buffer.bitmap)
            return nullptr;
        g_buffer.friendBitmap = friendBitmap;
        g_buffer.bitmapWidth = width;
        g_buffer.bitmapHeight = height;
    }
    if (!g_buffer.layer) {
        g_buffer.layerInfo = NewLayerInfo();
        // Layer bounds are inclusive: a width of 800 ends at 799.
        g_buffer.layer = g_buffer.layerInfo ? CreateUpfrontLayer(g_buffer.layerInfo, g_buffer.bitmap, 0, 0, width - 1,
                                                                 height - 1, LAYERSIMPLE, nullptr)
                                            : nullptr;
        if (!g_buffer.layer) {
            // Only the layer side is undone; the bitmap stays for the next request.
            drop_layer();
            return nullptr;
        }
        g_buffer.layerWidth = width;
        g_buffer.layerHeight = height;
    }
    // Set only once everything exists, so a failed request never leaves the buffer busy.
    g_buffer.busy = true;
    if (rastport)
        *rastport = g_buffer.layer->rp;
    return g_buffer.bitmap;
}

void OffscreenBuffer_Release() { g_buffer.busy = false; }

void OffscreenBuffer_Free()
{
    drop_layer();
    drop_bitmap();
    g_buffer.busy = false;
}

OffscreenBufferState OffscreenBuffer_State()
{
    return {g_buffer.bitmapWidth, g_buffer.bitmapHeight, g_buffer.layerWidth, g_buffer.layerHeight,
            g_buffer.busy ? TRUE : FALSE};
}
