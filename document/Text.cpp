// Measuring runs from width tables, and the clip-rectangle test of text
// drawing.

#include "document/Text.h"

#include "document/Font.h"
#include "document/Layout.h"
#include "platform/graphics/Layer.h"

namespace {

// The pixels plain text adds to the sum of its characters: one unless bold,
// one unless italic.
LONG style_extra(ULONG style)
{
    return ((style & LAYOUT_STYLE_BOLD) ? 0 : 1) + ((style & LAYOUT_STYLE_ITALIC) ? 0 : 1);
}

}  // namespace

LONG Text_RunWidth(const UBYTE *chars, const WidthTable *widths, ULONG count, ULONG style)
{
    // 64-bit sum: a long run of wide characters must not wrap.
    int64_t sum = style_extra(style);
    for (ULONG i = 0; i < count; ++i)
        sum += widths->entries[chars[i]];
    return sum > 0x7fffffff ? 0x7fffffff : LONG(sum);
}

ULONG Text_RunFit(const UBYTE *chars, const WidthTable *widths, ULONG count, LONG available, ULONG style)
{
    int64_t room = int64_t(available) + style_extra(style);
    ULONG taken = 0;
    while (room > 0 && taken < count)
        room -= widths->entries[chars[taken++]];
    return taken;
}

LONG Rect_OverlapsList(const Layer *layer, LONG minX, LONG minY, LONG maxX, LONG maxY)
{
    if (!layer)
        return 0;
    // Layer-relative to bitmap coordinates, in 32-bit arithmetic so large
    // pages do not wrap.
    minX += layer->bounds.MinX;
    maxX += layer->bounds.MinX;
    minY += layer->bounds.MinY;
    maxY += layer->bounds.MinY;
    for (const ClipRect *clip = layer->ClipRect; clip; clip = clip->Next)
        if (clip->bounds.MaxX >= minX && clip->bounds.MaxY >= minY && maxX >= clip->bounds.MinX &&
            maxY >= clip->bounds.MinY)
            return 1;
    return 0;
}
