// Register.mui: pages with tabs.

#include "platform/mui/RegisterClass.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/display/RawKey.h"
#include "platform/graphics/Text.h"
#include "platform/mui/TextEngine.h"
#include "platform/mui/WindowClass.h"

namespace {

// Puts a strip of tabs above a group in page mode and switches pages when one is clicked. Setup
// measures the titles and reserves the strip's height inside the box; layout, drawing and the hit
// test then work from those measurements. The shown page is not stored here: it is the group's
// MUIA_Group_ActivePage, read on each full draw and set by a click. The event handler is in the
// window from Setup to Cleanup.
constexpr LONG kTabPadding = 8;  // beside each title
constexpr LONG kTabRise = 4;     // above and below the titles

struct RegisterData {
    // Only the array's address is kept, and the titles are read again at each Setup, so array and
    // texts must outlive the object.
    CONST_STRPTR const *titles;
    LONG count;
    // Pointers to vectors, since instance memory gets no constructor; on_New makes both and
    // on_Dispose deletes them.
    std::vector<TextLayout> *layouts;
    std::vector<LONG> *tabLeft;  // where each tab starts, relative to the box
    LONG tabHeight;
    MUI_EventHandlerNode handler;
    BOOL handlerAdded;
};

IClass *g_class;

RegisterData *data_of(Object *obj) { return static_cast<RegisterData *>(INST_DATA(g_class, obj)); }

// A title 40 wide makes a tab of 56.
LONG tab_width(const RegisterData *data, LONG i) { return (*data->layouts)[static_cast<size_t>(i)].width + 2 * kTabPadding; }

void measure(Object *obj, RegisterData *data)
{
    // Replaces earlier results, so a second Setup with another font starts afresh.
    data->layouts->assign(static_cast<size_t>(data->count), TextLayout{});
    // One element more than there are tabs: the last holds the right end of the row. Titles 40 and
    // 56 wide give 0, 56 and 128. The hit test and the minimum width both use that end.
    data->tabLeft->assign(static_cast<size_t>(data->count) + 1, 0);
    // Starts from the font's height, so the row keeps its height even when the titles are empty.
    LONG height = _font(obj) ? _font(obj)->tf_YSize : 0;
    LONG x = 0;
    for (LONG i = 0; i < data->count; ++i) {
        TextLayout &layout = (*data->layouts)[static_cast<size_t>(i)];
        TextEngine_Parse(data->titles[i], TextEngineOptions{}, layout);
        TextEngine_Measure(layout, _font(obj));
        height = std::max(height, layout.height);
        (*data->tabLeft)[static_cast<size_t>(i)] = x;
        x += tab_width(data, i);
    }
    (*data->tabLeft)[static_cast<size_t>(data->count)] = x;
    // A tallest title of 13 gives a row of 21.
    data->tabHeight = height + 2 * kTabRise;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    bool framed = GetTagData(MUIA_Register_Frame, FALSE, msg->ops_AttrList) != 0;
    // The class's own settings stand ahead of the caller's tags in the chain. The array is on the
    // stack and is needed just for the superclass call.
    TagItem defaults[] = {{MUIA_Group_PageMode, TRUE},
                          {MUIA_Frame, framed ? MUIV_Frame_Group : MUIV_Frame_None},
                          {MUIA_Background, MUII_RegisterBack},
                          {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet copy{OM_NEW, defaults, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj)
        return 0;
    RegisterData *data = data_of(obj);
    data->layouts = new (std::nothrow) std::vector<TextLayout>;
    data->tabLeft = new (std::nothrow) std::vector<LONG>;
    if (!data->layouts || !data->tabLeft) {
        // One of the two may have been made; on_Dispose deletes both, and deleting a null pointer
        // does nothing.
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    data->titles = reinterpret_cast<CONST_STRPTR const *>(GetTagData(MUIA_Register_Titles, 0, msg->ops_AttrList));
    // Counts up from the zero of fresh instance memory and stops at the null entry or at 100. No
    // array means no tabs.
    while (data->titles && data->titles[data->count] && data->count < 100)
        ++data->count;
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    // Our vectors go first, because the superclass call frees the instance memory that holds their
    // pointers.
    RegisterData *data = data_of(obj);
    delete data->layouts;
    delete data->tabLeft;
    data->layouts = nullptr;
    data->tabLeft = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    RegisterData *data = data_of(obj);
    // Comes after the superclass's Setup, which provides the font, and before the tab height is
    // used below.
    measure(obj, data);
    // The tab row lies above the pages, inside our box.
    muiAreaData(obj)->mad_addtop += data->tabHeight;
    // The inner height shrinks by the same amount as the top moves down; otherwise the pages would
    // hang out below the box.
    muiAreaData(obj)->mad_subheight += data->tabHeight;
    if (Object *window = _win(obj)) {
        data->handler = MUI_EventHandlerNode{};
        data->handler.ehn_Object = obj;
        data->handler.ehn_Class = cl;
        data->handler.ehn_Events = IDCMP_MOUSEBUTTONS;
        data->handlerAdded = DoMethod(window, MUIM_Window_AddEventHandler, &data->handler) ? TRUE : FALSE;
    }
    return TRUE;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    RegisterData *data = data_of(obj);
    // Removes the node only if the window accepted it, and before the superclass's own cleanup.
    if (data->handlerAdded && _win(obj))
        DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->handler);
    data->handlerAdded = FALSE;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    RegisterData *data = data_of(obj);
    MUI_MinMax *mm = msg->MinMaxInfo;
    // The row's full width, or 0 as long as nothing has been measured.
    LONG tabs = data->tabLeft->empty() ? 0 : data->tabLeft->back();
    // The box must hold the full row of tabs: a page at least 100 wide under tabs of 128 gives
    // 128. The maximum is then raised if needed, so it does not fall below the minimum.
    mm->MinWidth = std::max(mm->MinWidth, tabs);
    mm->DefWidth = std::max(mm->DefWidth, tabs);
    mm->MaxWidth = std::max(mm->MaxWidth, mm->MinWidth);
    return TRUE;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    RastPort *rp = _rp(obj);
    RegisterData *data = data_of(obj);
    if (!(msg->flags & MADF_DRAWOBJECT) || !rp)
        return 0;
    const LONG *pens = _pens(obj);
    IPTR active = 0;
    // Asked from the group at each draw, so a page change made by the program shows here too.
    GetAttr(MUIA_Group_ActivePage, obj, &active);
    SetDrMd(rp, JAM1);
    for (LONG i = 0; i < data->count; ++i) {
        LONG l = _left(obj) + (*data->tabLeft)[static_cast<size_t>(i)];
        LONG r = l + tab_width(data, i) - 1;
        // The active tab stands two pixels taller than the others.
        LONG t = _top(obj) + (static_cast<IPTR>(i) == active ? 0 : 2);
        LONG b = _top(obj) + data->tabHeight - 1;
        // The active tab takes the background pen and gets no line along its bottom, so it seems
        // to run into its page.
        SetAPen(rp, pens[static_cast<IPTR>(i) == active ? MPEN_BACKGROUND : MPEN_HALFSHADOW]);
        RectFill(rp, l, t, r, b);
        SetAPen(rp, pens[MPEN_SHINE]);
        RectFill(rp, l, t, r, t);
        RectFill(rp, l, t, l, b);
        SetAPen(rp, pens[MPEN_SHADOW]);
        RectFill(rp, r, t, r, b);
        // The text box leaves out the padding on both sides, which is exactly the measured width
        // of the title.
        TextEngine_Draw((*data->layouts)[static_cast<size_t>(i)], rp, _font(obj), pens[MPEN_TEXT], l + kTabPadding, t,
                        r - l + 1 - 2 * kTabPadding, b - t + 1, pens);
    }
    return 0;
}

IPTR on_HandleEvent(Object *obj, MUIP_HandleEvent *msg)
{
    RegisterData *data = data_of(obj);
    IntuiMessage *imsg = msg->imsg;
    if (!imsg || imsg->Class != IDCMP_MOUSEBUTTONS || imsg->Code != SELECTDOWN || !(_flags(obj) & MADF_SHOWN))
        return 0;
    // Relative to the outer box, as the tab positions are.
    LONG x = imsg->MouseX - _left(obj), y = imsg->MouseY - _top(obj);
    if (y < 0 || y >= data->tabHeight)
        return 0;
    for (LONG i = 0; i < data->count; ++i) {
        // The right end is excluded, so with positions 0, 56 and 128 an x of 56 belongs to the
        // second tab alone. A click in the strip beyond the last tab is left to others.
        if (x >= (*data->tabLeft)[static_cast<size_t>(i)] && x < (*data->tabLeft)[static_cast<size_t>(i) + 1]) {
            // Goes through OM_SET, so the group switches the page and notifies.
            SetAttrs(obj, MUIA_Group_ActivePage, i, TAG_DONE);
            // The tabs are painted by a full draw only, and the highlight has to move.
            MUI_Redraw(obj, MADF_DRAWOBJECT);
            return MUI_EventHandlerRC_Eat;
        }
    }
    return 0;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_HandleEvent: return on_HandleEvent(obj, reinterpret_cast<MUIP_HandleEvent *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MUI_CustomClass *RegisterClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Group.mui"), sizeof(RegisterData), dispatch);
    // Needed by data_of before the first object is made.
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
