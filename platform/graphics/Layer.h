#pragma once
// Layers: rectangles of a bitmap with their own RastPort, drawn into with
// layer-relative coordinates and clipped to the layer's visible part. A
// Layer_Info holds the layers of one bitmap, front to back; a layer's visible
// part is its bounds less the layers in front of it, intersected with its
// installed clip region (given in layer coordinates). The visible part is
// kept as a list of ClipRect records in bitmap coordinates.
//
// Threads: a layer is drawn into by the thread that holds its lock; tests
// and single-threaded callers may skip the lock. Locks are recursive.

#include "platform/base/Hook.h"
#include "platform/base/Types.h"
#include "platform/graphics/Rectangle.h"
#include "platform/graphics/Region.h"

struct BitMap;
struct RastPort;
struct Layer;
struct LayerInfoPrivate;
struct LayerPrivate;

struct ClipRect {
    ClipRect *Next;
    Rectangle bounds;  // bitmap coordinates
};

// Layer flags (Layer.Flags and the flags of CreateUpfrontLayer).
constexpr ULONG LAYERSIMPLE = 0x0100;
constexpr ULONG LAYERSMART = 0x0200;
constexpr ULONG LAYERSUPER = 0x0400;
constexpr ULONG LAYERBACKDROP = 0x0800;
constexpr ULONG LAYERREFRESH = 0x1000;  // set when part of the layer needs redrawing (DamageList)

struct Layer_Info {
    Layer *top_layer;  // the front layer, NULL when there is none
    LayerInfoPrivate *priv;
};

struct Layer {
    Layer *front;  // the next layer towards the viewer, NULL for the front one
    Layer *back;
    struct ClipRect *ClipRect;  // visible parts, bitmap coordinates; NULL when fully hidden
    RastPort *rp;        // the layer's drawing context (origin at bounds.MinX/MinY)
    Rectangle bounds;    // bitmap coordinates
    ULONG Flags;
    BitMap *SuperBitMap;  // unused, NULL
    Region *ClipRegion;   // the installed clip region (layer coordinates), NULL when none
    Region *DamageList;   // parts to be redrawn (layer coordinates); never NULL
    Layer_Info *LayerInfo;
    LayerPrivate *priv;
};

// A layer information record for one bitmap; NULL when out of memory.
[[nodiscard]] Layer_Info *NewLayerInfo();
// Frees it; its layers must be deleted first. NULL is ignored.
void DisposeLayerInfo(Layer_Info *info);

// A new layer in front of the others (behind them) covering x0..x1, y0..y1
// of the bitmap (inclusive). The layer's RastPort draws with the bitmap
// clipped to the layer. backfill_hook is stored and unused (may be NULL).
// NULL on empty bounds or out of memory.
[[nodiscard]] Layer *CreateUpfrontLayer(Layer_Info *info, BitMap *bitmap, LONG x0, LONG y0, LONG x1, LONG y1,
                                        ULONG flags, Hook *backfill_hook);
[[nodiscard]] Layer *CreateBehindLayer(Layer_Info *info, BitMap *bitmap, LONG x0, LONG y0, LONG x1, LONG y1,
                                       ULONG flags, Hook *backfill_hook);
// Removes and frees the layer (not its installed clip region, which stays the
// caller's). The first argument is unused. Returns TRUE; FALSE for NULL.
BOOL DeleteLayer(LONG unused, Layer *layer);

// Moves the layer by dx, dy and changes its size by dw, dh; FALSE when the
// result would be empty. Used when a window surface is resized.
BOOL MoveSizeLayer(Layer *layer, LONG dx, LONG dy, LONG dw, LONG dh);
// Points the layer (and its RastPort) at another bitmap, e.g. after its
// window surface was rewrapped.
void Graphics_SetLayerBitMap(Layer *layer, BitMap *bitmap);

// Installs region (layer coordinates, owned by the caller, NULL for none) as
// the layer's clip region and returns the one installed before. The region is
// read at install time; after changing an installed region install it again.
Region *InstallClipRegion(Layer *layer, Region *region);

void LockLayer(LONG unused, Layer *layer);
void UnlockLayer(Layer *layer);
void LockLayerInfo(Layer_Info *info);
void UnlockLayerInfo(Layer_Info *info);

// The front-most layer holding bitmap pixel (x, y), or NULL.
Layer *WhichLayer(Layer_Info *info, LONG x, LONG y);

// Message of DoHookClipRects: once per visible piece of the rectangle.
struct LayerHookMsg {
    struct Layer *Layer;      // NULL when the RastPort has no layer
    Rectangle bounds;  // the piece, in bitmap coordinates
    LONG OffsetX;      // layer coordinates of bounds.MinX/MinY
    LONG OffsetY;
};

// Calls hook once for each visible piece of rect (layer coordinates; NULL:
// the whole layer or bitmap) with object = a RastPort on the same bitmap
// without layer (draw at bitmap coordinates) and a LayerHookMsg.
void DoHookClipRects(Hook *hook, RastPort *rp, const Rectangle *rect);
