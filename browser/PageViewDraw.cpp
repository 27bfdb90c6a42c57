// The page view on the screen: which children are shown, the drawing cycle
// (a new page through the off-screen buffer in one blit, otherwise straight
// into the window), and scrolling, which moves the children and redraws only
// what the scroll uncovered.

#include <algorithm>
#include <cstdlib>

#include "browser/OffscreenBuffer.h"
#include "browser/PageViewData.h"
#include "document/HTMLDoc.h"
#include "document/ImgDec.h"
#include "document/Layout.h"
#include "include/BrowserIds.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/Blit.h"
#include "platform/graphics/RastPort.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Screen.h"
#include "platform/mui/MUIClipping.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"

namespace {

// The screen the image decoder was last set up for, and its answer; kept
// for the whole program.
Screen *g_decoderScreen = nullptr;
IPTR g_decoderAnswer = 0;

constexpr LONG handler_priority = -4;

struct Rect {
    LONG minX, minY, maxX, maxY;
};

Rect inner_of(Object *obj) { return {_mleft(obj), _mtop(obj), _mright(obj), _mbottom(obj)}; }

// The children in order; the first is the filler.
template <typename Visit> void for_each_child(Object *obj, Visit visit)
{
    IPTR list = 0;
    if (!GetAttr(MUIA_Group_ChildList, obj, &list) || !list)
        return;
    APTR state = reinterpret_cast<MinList *>(list)->mlh_Head;
    while (Object *child = NextObject(&state))
        visit(child);
}

// A child is shown only when it has a box and that box meets the visible
// rectangle; the filler has none.
bool meets(Object *child, const Rect &visible)
{
    LayoutBox *box = Layout_GetBox(child);
    if (!box)
        return false;
    LONG left = _left(child), top = _top(child);
    return left <= visible.maxX && left + box->width - 1 >= visible.minX && top <= visible.maxY &&
           top + box->height - 1 >= visible.minY;
}

void show_if_visible(Object *child, const Rect &visible)
{
    if (!meets(child, visible))
        return;
    MUI_LongRect clip{visible.minX, visible.minY, visible.maxX, visible.maxY};
    DoMethod(child, MUIM_Show, &clip);
}

// The view's own drawing of the area clipped to: its background, then the
// shown children with a box.
void draw_contents(Object *obj, ULONG flags, const Rect &area)
{
    MUI_RenderInfo *ri = muiRenderInfo(obj);
    if (area.maxX < area.minX || area.maxY < area.minY)
        return;
    APTR clip = MUI_AddClipping(ri, area.minX, area.minY, area.maxX - area.minX + 1, area.maxY - area.minY + 1);
    if (flags & MADF_DRAWOBJECT)
        DoMethod(obj, MUIM_Backfill, area.minX, area.minY, area.maxX, area.maxY, _left(obj), _top(obj));
    for_each_child(obj, [&](Object *child) {
        if ((_flags(child) & MADF_SHOWN) && Layout_GetBox(child))
            MUI_Redraw(child, flags & MADF_DRAWMASK);
    });
    MUI_RemoveClipping(ri, clip);
}

// The window contents move with the offsets; only the strips the move
// uncovered are drawn again (all of the inner area when nothing stays).
void draw_scrolled(PageViewData *data, Object *obj, RastPort *rp, ULONG flags)
{
    const Rect inner = inner_of(obj);
    LONG dx = data->scrollDX, dy = data->scrollDY;
    data->scrollDX = data->scrollDY = 0;
    data->scrolled = 0;
    if (std::abs(dx) >= _mwidth(obj) || std::abs(dy) >= _mheight(obj)) {
        draw_contents(obj, flags, inner);
        return;
    }
    ScrollRaster(rp, dx, dy, inner.minX, inner.minY, inner.maxX, inner.maxY);
    Rect rows = inner, columns = inner;
    if (dy > 0)
        rows.minY = inner.maxY - dy + 1;
    else if (dy < 0)
        rows.maxY = inner.minY - dy - 1;
    if (dy)
        draw_contents(obj, flags, rows);
    // The columns beside what the rows already drew.
    if (dy > 0)
        columns.maxY = rows.minY - 1;
    else if (dy < 0)
        columns.minY = rows.maxY + 1;
    if (dx > 0)
        columns.minX = inner.maxX - dx + 1;
    else if (dx < 0)
        columns.maxX = inner.minX - dx - 1;
    if (dx)
        draw_contents(obj, flags, columns);
}

// A new page: drawn whole into the buffer at its window position, then
// copied in one blit. FALSE when the buffer cannot be had.
bool draw_offscreen(PageViewData *data, Object *obj)
{
    MUI_RenderInfo *ri = muiRenderInfo(obj);
    RastPort *window = ri ? ri->mri_RastPort : nullptr;
    if (!window || !window->BitMap)
        return false;
    RastPort *buffer = nullptr;
    BitMap *bitmap = OffscreenBuffer_Get(window->BitMap, _left(obj) + _width(obj), _top(obj) + _height(obj), &buffer);
    if (!bitmap)
        return false;
    SetDrMd(buffer, JAM1);
    data->newContent = 0;
    // The whole view is drawn again: no scroll is owed any more.
    data->scrollDX = data->scrollDY = 0;
    data->scrolled = 0;
    Window *saved = ri->mri_Window;
    ri->mri_RastPort = buffer;
    ri->mri_Window = nullptr;
    MUI_Redraw(obj, MADF_DRAWOBJECT);
    ri->mri_RastPort = window;
    ri->mri_Window = saved;
    BltBitMapRastPort(bitmap, _left(obj), _top(obj), window, _left(obj), _top(obj), _width(obj), _height(obj), 0xC0);
    // Controls that cannot be drawn off-screen draw themselves in the window.
    DoMethod(obj, MM_FormElement_Redraw);
    OffscreenBuffer_Release();
    return true;
}

}  // namespace

IPTR PageView_AskMinMax(IClass *cl, Object *obj, Msg msg)
{
    DoSuperMethodA(cl, obj, msg);
    MUI_MinMax *minmax = reinterpret_cast<MUIP_AskMinMax *>(msg)->MinMaxInfo;
    minmax->MinWidth = 1;
    minmax->MinHeight = 1;
    return 0;
}

IPTR PageView_Draw(IClass *cl, PageViewData *data, Object *obj, const MUIP_Draw *msg)
{
    (void)cl;
    if (data->newContent && (msg->flags & MADF_DRAWOBJECT) && draw_offscreen(data, obj))
        return 0;
    RastPort *rp = _rp(obj);
    if (!rp)
        return 0;
    if (data->scrolled && (msg->flags & MADF_DRAWOBJECT)) {
        draw_scrolled(data, obj, rp, msg->flags);
        return 0;
    }
    draw_contents(obj, msg->flags, inner_of(obj));
    return 0;
}

IPTR PageView_Setup(IClass *cl, PageViewData *data, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    if (Screen *screen = _screen(obj)) {
        data->colorMap = screen->ViewPort.ColorMap;
        if (data->doc)
            HTMLDoc_SetColorMap(data->doc, data->colorMap);
        if (screen != g_decoderScreen) {
            g_decoderScreen = screen;
            g_decoderAnswer = ImgDec_SetupScreen(screen);
        }
    }
    if (Object *window = _win(obj); window && !data->handlerAdded) {
        data->handler = MUI_EventHandlerNode{};
        data->handler.ehn_Priority = handler_priority;
        data->handler.ehn_Flags = MUI_EHF_GUIMODE;
        data->handler.ehn_Object = obj;
        data->handler.ehn_Class = cl;
        data->handler.ehn_Events = IDCMP_RAWKEY;
        data->handlerAdded = DoMethod(window, MUIM_Window_AddEventHandler, &data->handler) ? TRUE : FALSE;
    }
    return TRUE;
}

IPTR PageView_Backfill(PageViewData *data, Object *obj, const MUIP_Backfill *msg)
{
    // A page paints its own background (its BODY group); an empty view gets
    // the toolkit's.
    if (data->doc && data->doc->body)
        return 0;
    RastPort *rp = _rp(obj);
    if (!rp)
        return 0;
    SetAPen(rp, _pens(obj)[MPEN_BACKGROUND]);
    SetDrMd(rp, JAM1);
    RectFill(rp, LONG(msg->left), LONG(msg->top), LONG(msg->right), LONG(msg->bottom));
    return 0;
}

IPTR PageView_Show(PageViewData *data, Object *obj)
{
    (void)data;
    // Our own show test instead of the group's, which would show every
    // child; the view itself is marked shown as the area would.
    _flags(obj) |= MADF_SHOWN;
    _flags(obj) &= ~MADF_PARTIAL;
    const Rect visible = inner_of(obj);
    for_each_child(obj, [&](Object *child) {
        if (!(_flags(child) & MADF_SHOWN))
            show_if_visible(child, visible);
    });
    return 1;
}

IPTR PageView_Cleanup(IClass *cl, PageViewData *data, Object *obj, Msg msg)
{
    if (data->handlerAdded && _win(obj))
        DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->handler);
    data->handlerAdded = FALSE;
    if (data->doc)
        HTMLDoc_ReleasePens(data->doc);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR PageView_Scroll(PageViewData *data, Object *obj, IPTR fromZero)
{
    if (!(_flags(obj) & MADF_SETUP))
        return 0;
    IPTR left = 0, top = 0;
    GetAttr(MUIA_Virtgroup_Left, obj, &left);
    GetAttr(MUIA_Virtgroup_Top, obj, &top);
    LONG dx = LONG(left) - (fromZero ? 0 : data->shownLeft);
    LONG dy = LONG(top) - (fromZero ? 0 : data->shownTop);
    data->shownLeft = LONG(left);
    data->shownTop = LONG(top);
    if (!dx && !dy)
        return TRUE;
    for_each_child(obj, [&](Object *child) {
        MUI_Layout(child, _left(child) - _mleft(obj) - dx, _top(child) - _mtop(obj) - dy, _width(child),
                   _height(child), 0);
    });
    if (!(_flags(obj) & MADF_SHOWN))
        return TRUE;
    // Every child is shown again by the full test, so one that scrolled
    // into view appears too.
    const Rect visible = inner_of(obj);
    for_each_child(obj, [&](Object *child) {
        if (_flags(child) & MADF_SHOWN)
            DoMethod(child, MUIM_Hide);
        show_if_visible(child, visible);
    });
    data->scrollDX += dx;
    data->scrollDY += dy;
    data->scrolled = 1;
    MUI_Redraw(obj, MADF_DRAWOBJECT);
    // Nothing is owed when the view could not draw.
    data->scrollDX = data->scrollDY = 0;
    data->scrolled = 0;
    return TRUE;
}

void PageView_LaidOut(PageViewData *data, Object *obj)
{
    IPTR left = 0, top = 0;
    GetAttr(MUIA_Virtgroup_Left, obj, &left);
    GetAttr(MUIA_Virtgroup_Top, obj, &top);
    data->shownLeft = LONG(left);
    data->shownTop = LONG(top);
    data->scrollDX = data->scrollDY = 0;
    data->scrolled = 0;
}
