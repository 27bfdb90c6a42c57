// The drawing of a layout group: its background colour, the text of its
// line pieces with their styles, strike-through and link underlines, its
// border, and the redraw of a link's pieces when it is pressed or focused.

#include <cstring>
#include <string>

#include "core/Prefs.h"
#include "document/HTMLDoc.h"
#include "document/ImageBuffer.h"
#include "document/ImgDec.h"
#include "document/LayoutGroupData.h"
#include "include/PrefIds.h"
#include "document/LinkAreaClass.h"
#include "include/BrowserIds.h"
#include "platform/display/RawKey.h"
#include "platform/exec/Memory.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/Blit.h"
#include "platform/graphics/PixelArray.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/RastPort.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/IntuiMessage.h"
#include "platform/graphics/Text.h"
#include "platform/graphics/TextFont.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Dotted lines and focus rectangles: two pattern rows.
const UWORD dotted[2] = {0xCCCC, 0xCCCC};

// The toolkit's coordinate range.
constexpr LONG max_coordinate = 32767;

LONG clamp_coordinate(LONG value) { return value < 0 ? 0 : value > max_coordinate ? max_coordinate : value; }

// The pen of a colour from the document's pen cache (obtained once into
// *pen); without a document the colour itself is set.
void use_colour(RastPort *rp, HTMLDoc *doc, ULONG colour, LONG *pen)
{
    if (!doc) {
        SetRPAttrs(rp, RPTAG_APenColor, colour & 0xFFFFFF, TAG_DONE);
        return;
    }
    if (*pen == -1)
        *pen = HTMLDoc_ObtainPen(doc, colour & 0xFFFFFF);
    SetAPen(rp, *pen);
}

LONG font_baseline(const LayoutItem *item) { return item->font ? item->font->tf_Baseline : 6; }
LONG font_height(const LayoutItem *item) { return item->font ? item->font->tf_YSize : 8; }

// What the previous piece set, so that pen, font and style change only
// between pieces that differ.
struct TextState {
    LONG pen = -2;
    ULONG colour = 0x1000000;
    TextFont *font = nullptr;
    ULONG style = 0x100;
};

void draw_piece(LayoutGroupData *data, RastPort *rp, LineFragment *f, LONG left, LONG top, TextState *state,
                bool underline, bool selected)
{
    const LayoutItem *item = f->item;
    if (selected && data->doc) {
        LONG pen = HTMLDoc_ObtainPen(data->doc, data->doc->activeLinkColor);
        SetAPen(rp, pen);
        state->pen = -2;
    } else if (data->doc) {
        if (f->pen == -1)
            f->pen = HTMLDoc_ObtainPen(data->doc, ULONG(item->colour) & 0xFFFFFF);
        if (f->pen != state->pen) {
            SetAPen(rp, f->pen);
            state->pen = f->pen;
        }
    } else if (ULONG(item->colour) != state->colour) {
        SetRPAttrs(rp, RPTAG_APenColor, ULONG(item->colour) & 0xFFFFFF, TAG_DONE);
        state->colour = ULONG(item->colour);
    }
    if (item->font && item->font != state->font) {
        SetFont(rp, item->font);
        state->font = item->font;
    }
    if ((item->style & 7) != state->style) {
        SetSoftStyle(rp, item->style & 7, 7);
        state->style = item->style & 7;
    }
    const LONG x = left + f->x;
    const LONG baseline = top + f->y;
    SetDrMd(rp, JAM1);
    Move(rp, x, baseline);
    Text(rp, reinterpret_cast<CONST_STRPTR>(f->text), ULONG(f->count));
    if (item->style & LAYOUT_STYLE_STRIKE) {
        LONG y = baseline - (font_baseline(item) - 2) / 2;
        Move(rp, x, y);
        Draw(rp, x + f->width, y);
    }
    if (item->link && underline && f->width > 0) {
        LONG y = baseline + 2;
        if (item->style & LAYOUT_STYLE_VISITED) {
            SetAfPt(rp, dotted, 1);
            RectFill(rp, x, y, x + f->width - 1, y);
            SetAfPt(rp, nullptr, 0);
        } else {
            RectFill(rp, x, y, x + f->width - 1, y);
        }
    }
}

// The elements drawn after the text share its RastPort and draw in their
// own fonts, but do not set the soft style: it goes back to plain.
void end_pieces(RastPort *rp, const TextState &state)
{
    if (state.style != 0x100 && state.style != 0)
        SetSoftStyle(rp, 0, 7);
}

// The dotted focus mark around a piece's text cell; drawn twice it is gone.
void draw_focus(RastPort *rp, const LineFragment *f, LONG left, LONG top)
{
    LONG x0 = left + f->x - 1, x1 = left + f->x + f->width;
    LONG y0 = top + f->y - font_baseline(f->item) - 1, y1 = y0 + font_height(f->item) + 1;
    SetDrMd(rp, COMPLEMENT);
    SetAfPt(rp, dotted, 1);
    RectFill(rp, x0, y0, x1, y0);
    RectFill(rp, x0, y1, x1, y1);
    RectFill(rp, x0, y0 + 1, x0, y1 - 1);
    RectFill(rp, x1, y0 + 1, x1, y1 - 1);
    SetAfPt(rp, nullptr, 0);
    SetDrMd(rp, JAM1);
}

LineFragment *first_fragment(LayoutGroupData *data)
{
    return data->fragments.mlh_Head->mln_Succ ? reinterpret_cast<LineFragment *>(data->fragments.mlh_Head) : nullptr;
}

LineFragment *next_fragment(LineFragment *f)
{
    return f->node.mln_Succ->mln_Succ ? reinterpret_cast<LineFragment *>(f->node.mln_Succ) : nullptr;
}

bool underline_links() { return Prefs_GetInt(PREF_GENERAL_UNDERLINELINKS, 1) != 0; }

bool has_colour(const LayoutGroupData *data) { return data->bgColor != -1 && data->bgColor != -2; }


// Tiles narrower or lower than this are enlarged once, so that painting
// takes fewer blits.
constexpr LONG min_tile = 128;

// Children with a background of their own larger than this are cut out of
// the fill, so they are not painted twice.
constexpr LONG min_cutout = 64;

// One copy of the tile into a rectangle of the RastPort.
void blit_tile(const LayoutGroupTile *t, RastPort *rp, LONG sx, LONG sy, LONG dx, LONG dy, LONG w, LONG h)
{
    if (t->mask == IMGDEC_MASK_ALPHA) {
        WritePixelArrayAlpha(t->bitmap->Planes[0], sx, sy, GetCyberMapAttr(t->bitmap, CYBRMATTR_XMOD), rp, dx, dy, w,
                             h, 0xFFFFFFFF);
        return;
    }
    BitMap *tile = ImageBuffer_GetChipBitMap(t->bitmap, t->mask ? 1 : 0);
    if (!tile)
        return;
    if (t->mask) {
        BitMap *mask = ImageBuffer_GetChipBitMap(t->mask, 1);
        if (mask && mask->Planes[0])
            BltMaskBitMapRastPort(tile, sx, sy, rp, dx, dy, w, h, 0xE0, mask->Planes[0]);
        return;
    }
    BltBitMapRastPort(tile, sx, sy, rp, dx, dy, w, h, 0xC0);
}

// The colour and the tile over one rectangle (inclusive); the tile pattern
// starts at the group's top left.
void paint_rect(LayoutGroupData *data, Object *obj, RastPort *rp, LONG left, LONG top, LONG right, LONG bottom)
{
    if (right < left || bottom < top)
        return;
    const LayoutGroupTile *t = data->tile;
    const bool tile = LayoutGroup_HasTile(data);  // a decoded tile always has a size
    if (has_colour(data) && (!tile || t->transparent)) {
        use_colour(rp, data->doc, ULONG(data->bgColor), &data->bgPen);
        SetDrMd(rp, JAM1);
        RectFill(rp, left, top, right, bottom);
    }
    if (!tile)
        return;
    const LONG w = t->width, h = t->height;
    const LONG originX = _left(obj), originY = _top(obj);
    LONG startX = left - (((left - originX) % w) + w) % w;
    LONG startY = top - (((top - originY) % h) + h) % h;
    for (LONG ty = startY; ty <= bottom; ty += h)
        for (LONG tx = startX; tx <= right; tx += w) {
            LONG x0 = tx < left ? left : tx, y0 = ty < top ? top : ty;
            LONG x1 = tx + w - 1 > right ? right : tx + w - 1, y1 = ty + h - 1 > bottom ? bottom : ty + h - 1;
            blit_tile(t, rp, x0 - tx, y0 - ty, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        }
}

// The background over the rectangle, less the children that paint a
// background of their own and are large enough to be worth cutting out.
void paint_background(LayoutGroupData *data, Object *obj, RastPort *rp, LONG left, LONG top, LONG right, LONG bottom)
{
    Region *region = nullptr;
    if (!data->clipDone) {
        region = NewRegion();
        Rectangle all = {left, top, right, bottom};
        bool cut = false;
        if (region && OrRectRegion(region, &all)) {
            for (MinNode *node = MinListFirst(&data->items); node; node = MinListNext(node)) {
                auto *item = reinterpret_cast<LayoutItem *>(node);
                if (!item->child || !item->childBox || !(item->childBox->flags & LAYOUT_FLAG_OWNBACKGROUND) ||
                    item->childBox->width <= min_cutout || item->childBox->height <= min_cutout)
                    continue;
                Rectangle box = {_left(item->child), _top(item->child), _right(item->child), _bottom(item->child)};
                cut = ClearRectRegion(region, &box) || cut;
            }
        }
        if (!cut) {
            // Nothing to cut out (or no memory for the region): fill it all.
            DisposeRegion(region);
            region = nullptr;
            data->clipDone = 1;
        }
    }
    if (!region) {
        paint_rect(data, obj, rp, left, top, right, bottom);
        return;
    }
    for (RegionRectangle *r = region->RegionRectangle; r; r = r->Next)
        paint_rect(data, obj, rp, r->bounds.MinX, r->bounds.MinY, r->bounds.MaxX, r->bounds.MaxY);
    DisposeRegion(region);
}

void free_own_tile(LayoutGroupTile *t)
{
    if (!t || !t->ownCopy)
        return;
    if (t->bitmap) {
        ImageBuffer_Forget(t->bitmap);
        FreeBitMap(t->bitmap);
    }
    if (t->mask && t->mask != IMGDEC_MASK_ALPHA) {
        ImageBuffer_Forget(t->mask);
        FreeBitMap(t->mask);
    }
    t->bitmap = t->mask = nullptr;
    t->ownCopy = 0;
}

// A copy of a small tile repeated to at least min_tile in each direction
// (doubling), with its mask; the original stays when memory is short.
void enlarge_tile(LayoutGroupTile *t)
{
    LONG w = t->width, h = t->height;
    if (w >= min_tile && h >= min_tile)
        return;
    while (w < min_tile)
        w *= 2;
    while (h < min_tile)
        h *= 2;
    const bool plane = t->mask && t->mask != IMGDEC_MASK_ALPHA;
    BitMap *copy = AllocBitMap(ULONG(w), ULONG(h), GetBitMapAttr(t->bitmap, BMA_DEPTH), BMF_MINPLANES, nullptr);
    BitMap *mask = plane ? AllocBitMap(ULONG(w), ULONG(h), 1, BMF_MINPLANES, nullptr) : nullptr;
    if (!copy || (plane && !mask)) {
        FreeBitMap(copy);
        FreeBitMap(mask);
        return;
    }
    // Copies keep the source's alpha, so an alpha tile stays one.
    for (LONG y = 0; y < h; y += t->height)
        for (LONG x = 0; x < w; x += t->width) {
            BltBitMap(t->bitmap, 0, 0, copy, x, y, t->width, t->height, 0xC0, 0xFF, nullptr);
            if (mask)
                BltBitMap(t->mask, 0, 0, mask, x, y, t->width, t->height, 0xC0, 0xFF, nullptr);
        }
    t->bitmap = copy;
    if (plane)
        t->mask = mask;
    t->width = w;
    t->height = h;
    t->ownCopy = 1;
}

}  // namespace

void LayoutGroup_FreeBackground(LayoutGroupData *data)
{
    LayoutGroupTile *t = data->tile;
    if (!t)
        return;
    free_own_tile(t);
    if (t->decode)
        ImgDec_ReleaseImage(t->decode);
    FreeVec(t);
    data->tile = nullptr;
}

void LayoutGroup_LoadBackground(LayoutGroupData *data, Object *obj, const char *url)
{
    LayoutGroup_FreeBackground(data);
    if (!url || !*url || Prefs_GetInt(PREF_GENERAL_NOBACKGROUNDS, 0))
        return;
    auto *t = static_cast<LayoutGroupTile *>(AllocVec(sizeof(LayoutGroupTile), MEMF_CLEAR));
    if (!t)
        return;  // no memory: the group goes without its picture
    t->decode = ImgDec_OpenImage(url, obj, data->doc ? data->doc->baseURL : nullptr);
    data->tile = t;
}

IPTR LayoutGroup_BackgroundDone(LayoutGroupData *data, Object *obj)
{
    LayoutGroupTile *t = data->tile;
    if (!t)
        return 0;
    free_own_tile(t);
    t->bitmap = t->mask = nullptr;
    if (!t->decode)
        return 0;
    BitMap *bitmap = nullptr;
    LONG width = 0, height = 0;
    if (!ImgDec_GetSize(t->decode, &bitmap, &width, &height) || !bitmap || bitmap == IMGDEC_BITMAP_FAILED ||
        width <= 0 || height <= 0)
        return 0;
    BitMap *mask = ImgDec_GetMask(t->decode);
    if (mask && ImgDec_IsFullyTransparent(t->decode)) {
        LayoutGroup_FreeBackground(data);
        return 0;
    }
    if (mask && !ImgDec_UsesTransparency(t->decode))
        mask = nullptr;
    t->bitmap = bitmap;
    t->mask = mask;
    t->width = width;
    t->height = height;
    t->transparent = mask ? 1 : 0;
    enlarge_tile(t);
    if (ImgDec_IsComplete(t->decode)) {
        data->box.flags |= LAYOUT_FLAG_OWNBACKGROUND;
        if (_flags(obj) & MADF_SHOWN)
            MUI_Redraw(obj, MADF_DRAWOBJECT);
    }
    return 0;
}

IPTR LayoutGroup_Backfill(LayoutGroupData *data, Object *obj, const MUIP_Backfill *msg)
{
    RastPort *rp = _rp(obj);
    if (data->redrawingLinks || !rp)
        return 0;
    LONG left = msg->left, top = msg->top, right = msg->right, bottom = msg->bottom;
    // A group inside another paints its own laid-out box; the outermost one
    // (the BODY) the area it was given, within its view's inner area, so
    // that only the text in view is drawn.
    if (LayoutGroup_Is(_parent(obj))) {
        left = _left(obj);
        top = _top(obj);
        right = left + data->box.width - 1;
        bottom = top + data->box.height - 1;
    } else if (Object *view = _parent(obj); view && (MUI_RoleOf(view) & MUI_ROLE_AREA)) {
        left = left > _mleft(view) ? left : _mleft(view);
        top = top > _mtop(view) ? top : _mtop(view);
        right = right < _mright(view) ? right : _mright(view);
        bottom = bottom < _mbottom(view) ? bottom : _mbottom(view);
    }
    left = clamp_coordinate(left);
    top = clamp_coordinate(top);
    right = clamp_coordinate(right);
    bottom = clamp_coordinate(bottom);
    if (!data->isButton && (has_colour(data) || LayoutGroup_HasTile(data)) && right >= left && bottom >= top)
        paint_background(data, obj, rp, left, top, right, bottom);
    const LONG originX = _left(obj), originY = _top(obj) + data->vOffset;
    const bool underline = underline_links();
    TextState state;
    for (LineFragment *f = first_fragment(data); f; f = next_fragment(f)) {
        LONG baseline = originY + f->y;
        if (baseline < top - 10 || baseline > bottom + 30)
            continue;
        draw_piece(data, rp, f, originX, originY, &state, underline, false);
    }
    end_pieces(rp, state);
    return 0;
}

IPTR LayoutGroup_DrawBackground(LayoutGroupData *data, Object *obj, const MP_Layout_DrawBackground *msg)
{
    // Without a colour of its own the group's parent paints what shows
    // through it.
    if (!(data->box.flags & LAYOUT_FLAG_OWNBACKGROUND) || (!has_colour(data) && !LayoutGroup_HasTile(data))) {
        if (Object *parent = _parent(obj))
            DoMethodA(parent, reinterpret_cast<Msg>(const_cast<MP_Layout_DrawBackground *>(msg)));
        return 0;
    }
    RastPort *rp = _rp(obj);
    if (!rp || msg->maxX < msg->minX || msg->maxY < msg->minY)
        return 0;
    paint_rect(data, obj, rp, clamp_coordinate(LONG(msg->minX)), clamp_coordinate(LONG(msg->minY)),
               clamp_coordinate(LONG(msg->maxX)), clamp_coordinate(LONG(msg->maxY)));
    return 0;
}

IPTR LayoutGroup_DrawOwn(LayoutGroupData *data, Object *obj, ULONG flags)
{
    RastPort *rp = _rp(obj);
    if (!rp)
        return 0;
    if ((flags & MADF_DRAWOBJECT) && data->border > 0 && data->items.mlh_Head->mln_Succ) {
        LONG x0 = _left(obj), y0 = _top(obj), x1 = _right(obj), y1 = _bottom(obj);
        SetDrMd(rp, JAM1);
        for (LONG i = 0; i < data->border && x0 + i <= x1 - i && y0 + i <= y1 - i; ++i) {
            use_colour(rp, data->doc, ULONG(data->lightBorderColor), &data->lightBorderPen);
            RectFill(rp, x0 + i, y0 + i, x1 - i, y0 + i);
            RectFill(rp, x0 + i, y0 + i, x0 + i, y1 - i);
            use_colour(rp, data->doc, ULONG(data->darkBorderColor), &data->darkBorderPen);
            RectFill(rp, x0 + i, y1 - i, x1 - i, y1 - i);
            RectFill(rp, x1 - i, y0 + i, x1 - i, y1 - i);
        }
    }
    if (flags & MADF_DRAWUPDATE) {
        const LONG originX = _left(obj), originY = _top(obj) + data->vOffset;
        const bool underline = underline_links();
        TextState state;
        for (LineFragment *f = first_fragment(data); f; f = next_fragment(f)) {
            if (!f->redraw)
                continue;
            f->redraw = 0;
            draw_piece(data, rp, f, originX, originY, &state, underline, f->selected != 0);
            if (f->highlighted)
                draw_focus(rp, f, originX, originY);
        }
        end_pieces(rp, state);
    }
    return 0;
}

void LayoutGroup_MarkLink(LayoutGroupData *data, Object *obj, Object *link, int what, bool on)
{
    bool any = false;
    for (LineFragment *f = first_fragment(data); f; f = next_fragment(f)) {
        if (f->item->link != link)
            continue;
        f->redraw = 1;
        any = true;
        if (what == 0)
            f->selected = on ? 1 : 0;
        else if (on)
            f->highlighted = 1;
    }
    if (any && (_flags(obj) & MADF_SHOWN) && _rp(obj)) {
        data->redrawingLinks = 1;
        MUI_Redraw(obj, MADF_DRAWUPDATE);
        data->redrawingLinks = 0;
    }
    if (what == 1 && !on)
        for (LineFragment *f = first_fragment(data); f; f = next_fragment(f))
            if (f->item->link == link) {
                f->highlighted = 0;
                f->redraw = 0;
            }
}

// --- Pointer and keys

namespace {

// The piece whose text cell holds the point (window coordinates), or NULL.
LineFragment *fragment_at(LayoutGroupData *data, Object *obj, LONG x, LONG y)
{
    const LONG originX = _left(obj), originY = _top(obj) + data->vOffset;
    for (LineFragment *f = first_fragment(data); f; f = next_fragment(f)) {
        LONG cellTop = originY + f->y - font_baseline(f->item);
        if (x >= originX + f->x && x < originX + f->x + f->width && y >= cellTop && y < cellTop + font_height(f->item))
            return f;
    }
    return nullptr;
}

bool inside(LayoutGroupData *data, Object *obj, LONG x, LONG y)
{
    return x >= _left(obj) && x < _left(obj) + data->box.width && y >= _top(obj) && y < _top(obj) + data->box.height;
}

Object *link_at(LayoutGroupData *data, Object *obj, LONG x, LONG y) { return LayoutGroup_LinkAt(data, obj, x, y); }

void restore_status(LayoutGroupData *data)
{
    if (data->input)
        Layout_FreeString(&data->input->lastStatus);
    if (Object *browser = data->doc ? data->doc->browser : nullptr)
        DoMethod(browser, MM_Browser_RestoreStatus);
}

// "Goto" and the link's URL in bold; the URL's own escape bytes are
// neutralised, so the page cannot style the status line.
void show_link_status(LayoutGroupData *data, Object *link)
{
    IPTR href = 0;
    GetAttr(MA_Link_Href, link, &href);
    auto url = reinterpret_cast<CONST_STRPTR>(href);
    if (!url || !*url) {
        restore_status(data);
        return;
    }
    if (LayoutGroupInput *in = LayoutGroup_Input(data)) {
        Layout_FreeString(&in->lastStatus);
        in->lastStatus = Layout_CopyString(url);
    }
    std::string text = "Goto \033b";
    for (const char *c = url; *c; ++c)
        text += *c == '\033' ? ' ' : *c;
    if (Object *browser = data->doc ? data->doc->browser : nullptr)
        DoMethod(browser, MM_Browser_TempStatus, text.c_str());
}

}  // namespace

Object *LayoutGroup_LinkAt(LayoutGroupData *data, Object *obj, LONG x, LONG y)
{
    if (!inside(data, obj, x, y))
        return nullptr;
    LineFragment *f = fragment_at(data, obj, x, y);
    return f ? f->item->link : nullptr;
}

IPTR LayoutGroup_HandleEvent(IClass *cl, LayoutGroupData *data, Object *obj, const MUIP_HandleEvent *msg)
{
    const IntuiMessage *imsg = msg->imsg;
    LayoutGroupInput *in = imsg ? LayoutGroup_Input(data) : nullptr;
    if (!in)
        return 0;
    const LONG x = imsg->MouseX, y = imsg->MouseY;
    switch (imsg->Class) {
    case IDCMP_INTUITICKS: {
        Object *link = link_at(data, obj, x, y);
        if (link != in->hoveredLink) {
            if (in->hoveredLink)
                DoMethod(in->hoveredLink, MM_Link_FireEvent, LINK_EVENT_OUT, SIPTR(x), SIPTR(y));
            // A mouse-over handler that answers non-zero keeps the status line.
            if (!link)
                restore_status(data);
            else if (!DoMethod(link, MM_Link_FireEvent, LINK_EVENT_OVER, SIPTR(x), SIPTR(y)))
                show_link_status(data, link);
            in->hoveredLink = link;
        } else if (!link && in->lastStatus) {
            restore_status(data);
        }
        return 0;
    }
    case IDCMP_MOUSEBUTTONS:
        if (imsg->Code == SELECTDOWN) {
            Object *link = link_at(data, obj, x, y);
            if (!link)
                return 0;
            SetAttrs(link, MA_Link_Flags, IPTR(imsg->Qualifier), TAG_DONE);
            SetAttrs(link, MUIA_Selected, TRUE, TAG_DONE);
            SetAttrs(link, MUIA_Pressed, TRUE, TAG_DONE);
            in->pressedLink = link;
            return MUI_EventHandlerRC_Eat;
        }
        if (imsg->Code == SELECTUP && in->pressedLink) {
            Object *link = in->pressedLink;
            in->pressedLink = nullptr;
            // One click: the link runs its onclick once, when the press ends
            // over it; a release elsewhere only deselects.
            SetAttrs(link, MUIA_Selected, FALSE, TAG_DONE);
            if (link_at(data, obj, x, y) == link) {
                SetAttrs(link, MUIA_Pressed, FALSE, TAG_DONE);
                return MUI_EventHandlerRC_Eat;
            }
            return 0;
        }
        return 0;
    case IDCMP_RAWKEY:
        if (!(imsg->Qualifier & IEQUALIFIER_LSHIFT))
            DoSuperMethod(cl, obj, MM_Link_Key, IPTR(imsg->Code));
        return 0;
    default: return 0;
    }
}
