// The drawing of a layout group: its background colour, the text of its
// line pieces with their styles, strike-through and link underlines, its
// border, and the redraw of a link's pieces when it is pressed or focused.

#include <cstring>
#include <string>

#include "core/Prefs.h"
#include "document/HTMLDoc.h"
#include "document/LayoutGroupData.h"
#include "include/PrefIds.h"
#include "document/LinkAreaClass.h"
#include "include/BrowserIds.h"
#include "platform/display/RawKey.h"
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

}  // namespace

IPTR LayoutGroup_Backfill(LayoutGroupData *data, Object *obj, const MUIP_Backfill *msg)
{
    RastPort *rp = _rp(obj);
    if (data->redrawingLinks || !rp)
        return 0;
    LONG left = msg->left, top = msg->top, right = msg->right, bottom = msg->bottom;
    // A group inside another paints its own laid-out box; the outermost one
    // the area it was given.
    if (LayoutGroup_Is(_parent(obj))) {
        left = _left(obj);
        top = _top(obj);
        right = left + data->box.width - 1;
        bottom = top + data->box.height - 1;
    }
    left = clamp_coordinate(left);
    top = clamp_coordinate(top);
    right = clamp_coordinate(right);
    bottom = clamp_coordinate(bottom);
    if (!data->isButton && data->bgColor != -1 && data->bgColor != -2 && right >= left && bottom >= top) {
        use_colour(rp, data->doc, ULONG(data->bgColor), &data->bgPen);
        SetDrMd(rp, JAM1);
        RectFill(rp, left, top, right, bottom);
    }
    const LONG originX = _left(obj), originY = _top(obj) + data->vOffset;
    const bool underline = underline_links();
    TextState state;
    for (LineFragment *f = first_fragment(data); f; f = next_fragment(f)) {
        LONG baseline = originY + f->y;
        if (baseline < top - 10 || baseline > bottom + 30)
            continue;
        draw_piece(data, rp, f, originX, originY, &state, underline, false);
    }
    return 0;
}

IPTR LayoutGroup_DrawBackground(LayoutGroupData *data, Object *obj, const MP_Layout_DrawBackground *msg)
{
    // Without a colour of its own the group's parent paints what shows
    // through it.
    if (!(data->box.flags & LAYOUT_FLAG_OWNBACKGROUND) || data->bgColor == -1 || data->bgColor == -2) {
        if (Object *parent = _parent(obj))
            DoMethodA(parent, reinterpret_cast<Msg>(const_cast<MP_Layout_DrawBackground *>(msg)));
        return 0;
    }
    RastPort *rp = _rp(obj);
    if (!rp || msg->maxX < msg->minX || msg->maxY < msg->minY)
        return 0;
    use_colour(rp, data->doc, ULONG(data->bgColor), &data->bgPen);
    SetDrMd(rp, JAM1);
    RectFill(rp, clamp_coordinate(LONG(msg->minX)), clamp_coordinate(LONG(msg->minY)),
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

Object *link_at(LayoutGroupData *data, Object *obj, LONG x, LONG y)
{
    if (!inside(data, obj, x, y))
        return nullptr;
    LineFragment *f = fragment_at(data, obj, x, y);
    return f ? f->item->link : nullptr;
}

void restore_status(LayoutGroupData *data)
{
    Layout_FreeString(&data->lastStatus);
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
    Layout_FreeString(&data->lastStatus);
    data->lastStatus = Layout_CopyString(url);
    std::string text = "Goto \033b";
    for (const char *c = url; *c; ++c)
        text += *c == '\033' ? ' ' : *c;
    if (Object *browser = data->doc ? data->doc->browser : nullptr)
        DoMethod(browser, MM_Browser_TempStatus, text.c_str());
}

}  // namespace

IPTR LayoutGroup_HandleEvent(IClass *cl, LayoutGroupData *data, Object *obj, const MUIP_HandleEvent *msg)
{
    const IntuiMessage *imsg = msg->imsg;
    if (!imsg)
        return 0;
    const LONG x = imsg->MouseX, y = imsg->MouseY;
    switch (imsg->Class) {
    case IDCMP_INTUITICKS: {
        Object *link = link_at(data, obj, x, y);
        if (link != data->hoveredLink) {
            if (data->hoveredLink)
                DoMethod(data->hoveredLink, MM_Link_FireEvent, LINK_EVENT_OUT, SIPTR(x), SIPTR(y));
            // A mouse-over handler that answers non-zero keeps the status line.
            if (!link)
                restore_status(data);
            else if (!DoMethod(link, MM_Link_FireEvent, LINK_EVENT_OVER, SIPTR(x), SIPTR(y)))
                show_link_status(data, link);
            data->hoveredLink = link;
        } else if (!link && data->lastStatus) {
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
            data->pressedLink = link;
            return MUI_EventHandlerRC_Eat;
        }
        if (imsg->Code == SELECTUP && data->pressedLink) {
            Object *link = data->pressedLink;
            data->pressedLink = nullptr;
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
