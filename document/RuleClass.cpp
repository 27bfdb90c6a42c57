// The HR element: a bar on a line of its own.

#include "document/RuleClass.h"

#include "document/HTMLDoc.h"
#include "platform/graphics/RastPort.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Lays out and draws a horizontal bar as a subclass of Area.mui. Attributes from OM_NEW and OM_SET
// end up in one record per object, which the layout and draw methods then read. The layout first
// asks for the size limits and then places the bar; both calls answer with a pointer to the same
// box inside that record, and drawing clips to the width placed there. Pens are obtained at the
// first draw that needs them and forgotten when the colour or document changes or the view is
// cleaned up.
struct RuleData {
    LayoutBox box;
    HTMLDoc *doc;
    char *widthText;  // general heap, or NULL
    LONG noShade;
    LONG size;
    LONG colour1;
    LONG colour2;
    // -1 means that no pen is held, and use_colour then obtains one.
    LONG pen1;
    LONG pen2;
    // The inner spacing the parser gives (the toolkit keeps its own copy).
    LONG innerTop;
    LONG innerBottom;
};

MUI_CustomClass *g_class = nullptr;

RuleData *data_of(IClass *cl, Object *obj) { return static_cast<RuleData *>(INST_DATA(cl, obj)); }

LONG clamp_size(SIPTR value)
{
    // The limits are tested on the full SIPTR before it is narrowed to LONG, so a huge value
    // cannot wrap into a small or negative one: -5 gives 0, and anything above the maximum gives
    // LAYOUT_MAX_PAGE_SIZE.
    return value < 0 ? 0 : value > LAYOUT_MAX_PAGE_SIZE ? LAYOUT_MAX_PAGE_SIZE : LONG(value);
}

void set_attributes(RuleData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MA_Layout_Doc:
            data->doc = reinterpret_cast<HTMLDoc *>(tag->ti_Data);
            // Pens come from the document's own cache, so numbers obtained from the previous
            // document mean nothing to the new one.
            data->pen1 = data->pen2 = -1;
            break;
        case MA_Layout_Width: Layout_ReplaceString(&data->widthText, reinterpret_cast<const char *>(tag->ti_Data)); break;
        case MA_Rule_Color1: data->colour1 = LONG(SIPTR(tag->ti_Data)); data->pen1 = -1; break;
        case MA_Rule_Color2: data->colour2 = LONG(SIPTR(tag->ti_Data)); data->pen2 = -1; break;
        case MA_Rule_NoShade: data->noShade = LONG(SIPTR(tag->ti_Data)); break;
        case MA_Rule_Size: data->size = clamp_size(SIPTR(tag->ti_Data)); break;
        case MUIA_InnerTop: data->innerTop = clamp_size(SIPTR(tag->ti_Data)); break;
        case MUIA_InnerBottom: data->innerBottom = clamp_size(SIPTR(tag->ti_Data)); break;
        default: break;
        }
    }
}

// The width text against the offered width; the offered width without one.
LONG resolved_width(const RuleData *data, LONG offered)
{
    // Starts at the offered width, so that a rule without a width text keeps it.
    LONG width = offered;
    Layout_ResolveSize(data->widthText, offered, &width);
    return width < 0 ? 0 : width;
}

// The pen of a colour from the document's pen cache, obtained once; a rule
// without a document draws with the colour itself.
void use_colour(RastPort *rp, HTMLDoc *doc, LONG colour, LONG *pen)
{
    if (!doc) {
        SetRPAttrs(rp, RPTAG_APenColor, ULONG(colour) & 0xFFFFFF, TAG_DONE);
        return;
    }
    if (*pen == -1)
        *pen = HTMLDoc_ObtainPen(doc, ULONG(colour) & 0xFFFFFF);
    SetAPen(rp, *pen);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    // The page's background shows around the mark: its group paints it
    // before its children, so the toolkit's grey fill stays off.
    SetAttrs(obj, MUIA_FillArea, FALSE, TAG_DONE);
    RuleData *data = data_of(cl, obj);
    data->box.vAlign = LAYOUT_VALIGN_TOP;
    data->box.flowKind = LAYOUT_FLOW_OWNLINE;
    data->pen1 = data->pen2 = -1;
    set_attributes(data, msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    // The text goes before the superclass call, since the instance data is gone once the object is
    // disposed of.
    Layout_FreeString(&data_of(cl, obj)->widthText);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    set_attributes(data_of(cl, obj), msg->ops_AttrList);
    // The same tags go on to the superclass, which needs the inner spacing for its own layout.
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    RuleData *data = data_of(cl, obj);
    switch (msg->opg_AttrID) {
    case MA_Layout_Box: *msg->opg_Storage = reinterpret_cast<IPTR>(&data->box); return TRUE;
    case MA_Layout_LineAlign: *msg->opg_Storage = LAYOUT_ALIGN_CENTER; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// The document releases its pens when its view leaves the screen; the pens
// are obtained again at the next draw.
IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    RuleData *data = data_of(cl, obj);
    data->pen1 = data->pen2 = -1;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    RuleData *data = data_of(cl, obj);
    RastPort *rp = _rp(obj);
    if (!rp || !(msg->flags & MADF_DRAWOBJECT))
        return 0;
    LONG innerLeft = _addleft(obj);
    // _subwidth is the left and right inset together, so 10 in all with 4 on the left leaves 6 on
    // the right.
    LONG innerRight = _subwidth(obj) - innerLeft;
    LONG x0 = _mleft(obj);
    LONG y0 = _mtop(obj);
    LONG x1 = _left(obj) + innerLeft + _width(obj) - innerRight - 1;
    LONG y1 = _top(obj) + _addtop(obj) + _height(obj) - (_subheight(obj) - _addtop(obj)) - 1;
    // Never outside the object nor its laid-out width (the toolkit's box is
    // at least one pixel wide), and nothing at all for an empty bar.
    if (x1 > _right(obj))
        x1 = _right(obj);
    if (x1 > _left(obj) + data->box.width - 1)
        x1 = _left(obj) + data->box.width - 1;
    if (y1 > _bottom(obj))
        y1 = _bottom(obj);
    // A placed width of 0 puts x1 one pixel left of the object, so the bar is dropped here instead
    // of drawn one pixel wide.
    if (x1 < x0 || y1 < y0)
        return 0;
    use_colour(rp, data->doc, data->colour1, &data->pen1);
    if (data->noShade) {
        RectFill(rp, x0, y0, x1, y1);
        return 0;
    }
    // Left and top edges in the first colour, then bottom and right in the second. The lines share
    // the bottom left and top right corners, which end up in the second colour because it is drawn
    // later.
    Move(rp, x0, y1);
    Draw(rp, x0, y0);
    Draw(rp, x1, y0);
    use_colour(rp, data->doc, data->colour2, &data->pen2);
    Move(rp, x0, y1);
    Draw(rp, x1, y1);
    Draw(rp, x1, y0);
    return 0;
}

IPTR on_MinMax(IClass *cl, Object *obj, LayoutMsg *msg)
{
    RuleData *data = data_of(cl, obj);
    // The width text is resolved anew at each layout call, so a bar of 50% asks for 300 when
    // offered 600 and follows the page when that changes.
    LONG width = resolved_width(data, LONG(msg->width));
    data->box.minWidth = 1;
    data->box.maxWidth = data->box.sumWidth = width;
    data->box.minHeight = data->size;
    return reinterpret_cast<IPTR>(&data->box);
}

IPTR on_Place(IClass *cl, Object *obj, LayoutMsg *msg)
{
    RuleData *data = data_of(cl, obj);
    data->box.width = resolved_width(data, LONG(msg->width));
    // A size of 2 with an inner bottom of 8 takes up 10 pixels of the page.
    data->box.height = data->size + data->innerBottom;
    return reinterpret_cast<IPTR>(&data->box);
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_AskMinMax: return Layout_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MM_Layout_MinMax: return on_MinMax(cl, obj, reinterpret_cast<LayoutMsg *>(msg));
    case MM_Layout_Place: return on_Place(cl, obj, reinterpret_cast<LayoutMsg *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL RuleClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(RuleData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void RuleClass_Delete()
{
    // The pointer is cleared only when the deletion succeeds; otherwise the class still exists and
    // a later call can try again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *RuleClass_Get() { return g_class; }

BOOL Rule_GetInfo(Object *rule, RuleInfo *info)
{
    // The class is compared before the instance data is touched, because INST_DATA on an object of
    // another class would read unrelated memory.
    if (!g_class || !rule || OCLASS(rule) != g_class->mcc_Class)
        return FALSE;
    // The width text is lent, not copied: it stays the rule's and is valid until the rule gets a
    // new width or is disposed of.
    const RuleData *data = data_of(g_class->mcc_Class, rule);
    *info = RuleInfo{data->widthText, data->size, data->noShade, data->colour1, data->colour2};
    return TRUE;
}
