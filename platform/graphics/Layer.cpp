// Layers on a bitmap. Each layer keeps its visible part as a list of
// ClipRects, recomputed for every layer of the Layer_Info whenever one of
// them is made, deleted, moved or gets a new clip region.

#include "platform/graphics/Layer.h"

#include "platform/graphics/BitMap.h"
#include "platform/graphics/RastPort.h"

#include <mutex>
#include <new>
#include <vector>

// Guards the layer list and the clip lists built from it. It is recursive so that a thread inside
// LockLayerInfo can still create, move or delete layers.
struct LayerInfoPrivate {
    std::recursive_mutex lock;
};

// Holds what a Layer points into: layer->rp is the rastport here, and layer->ClipRect is the first
// element of clips. Both end with this object, and ClipRect pointers also become stale at each
// rebuild.
struct LayerPrivate {
    std::recursive_mutex lock;
    RastPort rastport;
    std::vector<ClipRect> clips;
    BitMap *bitmap = nullptr;
    Hook *backfill = nullptr;
};

namespace {

// Appends what is left of a outside cut, as up to four pieces that do not overlap: full-width
// strips above and below, then left and right parts beside the hole. Edges are inclusive, hence
// the 1s: (0,0)-(9,9) minus (3,3)-(5,5) gives rows 0-2, rows 6-9, and columns 0-2 and 6-9 of rows
// 3-5, 91 pixels in all.
void subtract_into(const Rectangle &a, const Rectangle &cut, std::vector<Rectangle> &out)
{
    Rectangle common = Rectangle_Intersect(a, cut);
    if (Rectangle_IsEmpty(common)) {
        out.push_back(a);
        return;
    }
    if (a.MinY < common.MinY) out.push_back({a.MinX, a.MinY, a.MaxX, common.MinY - 1});
    if (common.MaxY < a.MaxY) out.push_back({a.MinX, common.MaxY + 1, a.MaxX, a.MaxY});
    if (a.MinX < common.MinX) out.push_back({a.MinX, common.MinY, common.MinX - 1, common.MaxY});
    if (common.MaxX < a.MaxX) out.push_back({common.MaxX + 1, common.MinY, a.MaxX, common.MaxY});
}

// Starts from the layer's bounds cut to the bitmap, takes away the bounds of each layer in front,
// then applies the clip region. Without a bitmap the start is empty and so is the clip list.
// Callers hold the Layer_Info lock.
void rebuild_one(Layer *layer)
{
    BitMap *bm = layer->priv->bitmap;
    Rectangle whole{0, 0, bm ? static_cast<LONG>(bm->Width) - 1 : -1, bm ? static_cast<LONG>(bm->Rows) - 1 : -1};
    std::vector<Rectangle> parts;
    Rectangle start = Rectangle_Intersect(layer->bounds, whole);
    if (!Rectangle_IsEmpty(start))
        parts.push_back(start);
    for (Layer *f = layer->front; f && !parts.empty(); f = f->front) {
        // Layers on another bitmap cannot cover this one.
        if (f->priv->bitmap != bm)
            continue;
        std::vector<Rectangle> next;
        for (const Rectangle &p : parts)
            subtract_into(p, f->bounds, next);
        parts.swap(next);
    }
    // No region means no further clipping, while a region without rectangles hides the whole
    // layer. Region coordinates count from the layer's corner: with the layer at (10,20),
    // (0,0)-(4,4) becomes (10,20)-(14,24).
    if (layer->ClipRegion) {
        std::vector<Rectangle> next;
        LONG ox = layer->bounds.MinX, oy = layer->bounds.MinY;
        for (const RegionRectangle *r = layer->ClipRegion->RegionRectangle; r; r = r->Next) {
            Rectangle moved{r->bounds.MinX + ox, r->bounds.MinY + oy, r->bounds.MaxX + ox, r->bounds.MaxY + oy};
            for (const Rectangle &p : parts) {
                Rectangle cut = Rectangle_Intersect(p, moved);
                if (!Rectangle_IsEmpty(cut))
                    next.push_back(cut);
            }
        }
        parts.swap(next);
    }
    std::vector<ClipRect> &clips = layer->priv->clips;
    clips.clear();
    for (const Rectangle &p : parts)
        clips.push_back(ClipRect{nullptr, p});
    // Linked only after the last push_back, since a growing vector moves its elements and would
    // leave Next pointing at freed memory.
    for (size_t i = 0; i + 1 < clips.size(); ++i)
        clips[i].Next = &clips[i + 1];
    layer->ClipRect = clips.empty() ? nullptr : clips.data();
}

// The order does not matter, because rebuild_one reads the other layers' bounds and not their clip
// lists.
void rebuild_all(Layer_Info *info)
{
    for (Layer *l = info->top_layer; l; l = l->back)
        rebuild_one(l);
}

Layer *make_layer(Layer_Info *info, BitMap *bitmap, LONG x0, LONG y0, LONG x1, LONG y1, ULONG flags, Hook *hook,
                  bool front)
{
    // Corners are inclusive, so equal ones make a layer one pixel wide or high.
    if (!info || !bitmap || x1 < x0 || y1 < y0)
        return nullptr;
    auto *layer = new (std::nothrow) Layer{};
    auto *priv = new (std::nothrow) LayerPrivate;
    Region *damage = NewRegion();
    if (!layer || !priv || !damage) {
        delete layer;
        delete priv;
        DisposeRegion(damage);
        return nullptr;
    }
    layer->priv = priv;
    layer->bounds = {x0, y0, x1, y1};
    layer->Flags = flags & (LAYERSIMPLE | LAYERSMART | LAYERSUPER | LAYERBACKDROP);
    layer->DamageList = damage;
    layer->LayerInfo = info;
    priv->bitmap = bitmap;
    priv->backfill = hook;
    InitRastPort(&priv->rastport);
    priv->rastport.BitMap = bitmap;
    priv->rastport.Layer = layer;
    layer->rp = &priv->rastport;

    // The layer is filled in before it joins the list, as rebuild_all reads its bounds and bitmap
    // from there.
    std::lock_guard guard(info->priv->lock);
    if (front || !info->top_layer) {
        layer->back = info->top_layer;
        if (info->top_layer)
            info->top_layer->front = layer;
        info->top_layer = layer;
    } else {
        Layer *last = info->top_layer;
        while (last->back)
            last = last->back;
        last->back = layer;
        layer->front = last;
    }
    rebuild_all(info);
    return layer;
}

}  // namespace

Layer_Info *NewLayerInfo()
{
    auto *info = new (std::nothrow) Layer_Info{};
    if (!info)
        return nullptr;
    info->priv = new (std::nothrow) LayerInfoPrivate;
    if (!info->priv) {
        delete info;
        return nullptr;
    }
    return info;
}

// Layers are not freed here; delete them first, because DeleteLayer still needs this object's
// lock.
void DisposeLayerInfo(Layer_Info *info)
{
    if (!info)
        return;
    delete info->priv;
    delete info;
}

Layer *CreateUpfrontLayer(Layer_Info *info, BitMap *bitmap, LONG x0, LONG y0, LONG x1, LONG y1, ULONG flags,
                          Hook *backfill_hook)
{
    return make_layer(info, bitmap, x0, y0, x1, y1, flags, backfill_hook, true);
}

Layer *CreateBehindLayer(Layer_Info *info, BitMap *bitmap, LONG x0, LONG y0, LONG x1, LONG y1, ULONG flags,
                         Hook *backfill_hook)
{
    return make_layer(info, bitmap, x0, y0, x1, y1, flags, backfill_hook, false);
}

BOOL DeleteLayer(LONG unused, Layer *layer)
{
    if (!layer)
        return FALSE;
    Layer_Info *info = layer->LayerInfo;
    {
        std::lock_guard guard(info->priv->lock);
        if (layer->front)
            layer->front->back = layer->back;
        else
            info->top_layer = layer->back;
        if (layer->back)
            layer->back->front = layer->front;
        rebuild_all(info);
    }
    // The damage region belongs to the layer and goes with it. An installed clip region is not
    // freed and stays with whoever installed it.
    DisposeRegion(layer->DamageList);
    delete layer->priv;
    delete layer;
    return TRUE;
}

BOOL MoveSizeLayer(Layer *layer, LONG dx, LONG dy, LONG dw, LONG dh)
{
    if (!layer)
        return FALSE;
    // The right edge takes both the move and the growth: x 10-19 with dx 5 and dw 2 becomes 15-26,
    // so the width goes from 10 to 12. An empty result leaves the layer unchanged.
    Rectangle b{layer->bounds.MinX + dx, layer->bounds.MinY + dy, layer->bounds.MaxX + dx + dw,
                layer->bounds.MaxY + dy + dh};
    if (Rectangle_IsEmpty(b))
        return FALSE;
    std::lock_guard guard(layer->LayerInfo->priv->lock);
    layer->bounds = b;
    rebuild_all(layer->LayerInfo);
    return TRUE;
}

void Graphics_SetLayerBitMap(Layer *layer, BitMap *bitmap)
{
    if (!layer)
        return;
    std::lock_guard guard(layer->LayerInfo->priv->lock);
    // Both pointers must change together: clipping uses the first, drawing through layer->rp the
    // second.
    layer->priv->bitmap = bitmap;
    layer->priv->rastport.BitMap = bitmap;
    rebuild_all(layer->LayerInfo);
}

Region *InstallClipRegion(Layer *layer, Region *region)
{
    if (!layer)
        return nullptr;
    std::lock_guard guard(layer->LayerInfo->priv->lock);
    Region *old = layer->ClipRegion;
    layer->ClipRegion = region;
    // One layer is enough: others subtract this layer's bounds, not its clipped shape. The old
    // region goes back to the caller, and the new one must outlive its installation because later
    // rebuilds read it again.
    rebuild_one(layer);
    return old;
}

// The lock is recursive, so each call needs its own UnlockLayer from the same thread.
void LockLayer(LONG unused, Layer *layer)
{
    if (layer)
        layer->priv->lock.lock();
}

void UnlockLayer(Layer *layer)
{
    if (layer)
        layer->priv->lock.unlock();
}

void LockLayerInfo(Layer_Info *info)
{
    if (info)
        info->priv->lock.lock();
}

void UnlockLayerInfo(Layer_Info *info)
{
    if (info)
        info->priv->lock.unlock();
}

Layer *WhichLayer(Layer_Info *info, LONG x, LONG y)
{
    if (!info)
        return nullptr;
    std::lock_guard guard(info->priv->lock);
    // Going from front to back makes the first hit the frontmost layer. Bounds decide, so a point
    // cut away by a clip region still counts.
    for (Layer *l = info->top_layer; l; l = l->back)
        if (x >= l->bounds.MinX && x <= l->bounds.MaxX && y >= l->bounds.MinY && y <= l->bounds.MaxY)
            return l;
    return nullptr;
}

void DoHookClipRects(Hook *hook, RastPort *rp, const Rectangle *rect)
{
    if (!hook || !rp || !rp->BitMap)
        return;
    // The hook gets a copy without a layer, since the pieces are already clipped and in bitmap
    // coordinates; the caller's RastPort keeps its layer.
    RastPort plain = *rp;
    plain.Layer = nullptr;
    Layer *layer = rp->Layer;
    LONG ox = layer ? layer->bounds.MinX : 0, oy = layer ? layer->bounds.MinY : 0;
    Rectangle want;
    if (rect)
        want = {rect->MinX + ox, rect->MinY + oy, rect->MaxX + ox, rect->MaxY + oy};
    else if (layer)
        want = layer->bounds;
    else
        want = {0, 0, static_cast<LONG>(rp->BitMap->Width) - 1, static_cast<LONG>(rp->BitMap->Rows) - 1};
    auto call = [&](const Rectangle &piece) {
        // The last two values place the piece relative to the layer: with the layer at (100,50), a
        // piece starting at (110,60) gets 10 and 10.
        LayerHookMsg msg{layer, piece, piece.MinX - ox, piece.MinY - oy};
        CallHookPkt(hook, &plain, &msg);
    };
    if (!layer) {
        Rectangle whole{0, 0, static_cast<LONG>(rp->BitMap->Width) - 1, static_cast<LONG>(rp->BitMap->Rows) - 1};
        Rectangle cut = Rectangle_Intersect(want, whole);
        if (!Rectangle_IsEmpty(cut))
            call(cut);
        return;
    }
    // These pieces already lie inside the bitmap. The hook must not cause a rebuild, which would
    // replace the list being walked.
    for (const ClipRect *c = layer->ClipRect; c; c = c->Next) {
        Rectangle cut = Rectangle_Intersect(want, c->bounds);
        if (!Rectangle_IsEmpty(cut))
            call(cut);
    }
}
