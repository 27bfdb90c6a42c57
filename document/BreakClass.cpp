// The break marker of text flows, and the handling it shares with DIV.

#include "document/BreakClass.h"

#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// The box lives inside the object and is handed out by address, so a pointer to it is good only as
// long as the object exists.
struct BreakData {
    LayoutBox box;
    HTMLDoc *doc;
    LONG align;
    LONG clearLeft;
    LONG clearRight;
};

// Shared by on_New and on_Set. Tags are taken in list order, so the last of two equal tags wins;
// unknown ones are passed over, as the superclass gets the same list.
void set_attributes(BreakData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MA_Layout_Doc: data->doc = reinterpret_cast<HTMLDoc *>(tag->ti_Data); break;
        case MA_Layout_Align: data->align = LONG(SIPTR(tag->ti_Data)); break;
        case MA_Break_LineHeight: {
            // Read as signed so that a negative height is seen as such: -5 becomes 0, and anything
            // above LAYOUT_MAX_PAGE_SIZE becomes that limit.
            LONG height = LONG(SIPTR(tag->ti_Data));
            if (height < 0)
                height = 0;
            if (height > LAYOUT_MAX_PAGE_SIZE)
                height = LAYOUT_MAX_PAGE_SIZE;
            data->box.minHeight = data->box.offeredHeight = data->box.offeredHeight2 = height;
            break;
        }
        case MA_Break_Kind: data->box.flowKind = UBYTE(tag->ti_Data); break;
        case MA_Layout_ClearLeft: data->clearLeft = LONG(SIPTR(tag->ti_Data)); break;
        case MA_Layout_ClearRight: data->clearRight = LONG(SIPTR(tag->ti_Data)); break;
        default: break;
        }
    }
}

// FALSE means the attribute is not one of these and *storage is untouched; on_Get then asks the
// superclass.
BOOL get_attribute(BreakData *data, IPTR attribute, IPTR *storage)
{
    switch (attribute) {
    case MA_Layout_Box: *storage = reinterpret_cast<IPTR>(&data->box); return TRUE;
    case MA_Layout_Align: *storage = IPTR(SIPTR(data->align)); return TRUE;
    case MA_Layout_ClearLeft: *storage = IPTR(SIPTR(data->clearLeft)); return TRUE;
    case MA_Layout_ClearRight: *storage = IPTR(SIPTR(data->clearRight)); return TRUE;
    default: return FALSE;
    }
}

MUI_CustomClass *g_class = nullptr;

BreakData *data_of(IClass *cl, Object *obj) { return static_cast<BreakData *>(INST_DATA(cl, obj)); }

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The instance data exists only once the superclass has made the object, so data_of has to
    // wait for its answer.
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    BreakData *data = data_of(cl, obj);
    // The defaults go in before the tags are read, so that an alignment given by the caller
    // replaces LAYOUT_ALIGN_NONE.
    data->box.vAlign = LAYOUT_VALIGN_TOP;
    data->align = LAYOUT_ALIGN_NONE;
    set_attributes(data, msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    set_attributes(data_of(cl, obj), msg->ops_AttrList);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    if (get_attribute(data_of(cl, obj), msg->opg_AttrID, msg->opg_Storage))
        return TRUE;
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_MinMax(IClass *cl, Object *obj) { return reinterpret_cast<IPTR>(&data_of(cl, obj)->box); }

IPTR on_Place(IClass *cl, Object *obj)
{
    BreakData *data = data_of(cl, obj);
    // The height is taken afresh at each placing: after MA_Break_LineHeight is set from 12 to 20,
    // box.height stays 12 until the next MM_Layout_Place.
    data->box.height = data->box.offeredHeight;
    return reinterpret_cast<IPTR>(&data->box);
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_AskMinMax: return Layout_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    // Answered without the superclass, so the area's own drawing does not run either.
    case MUIM_Draw: return 0;
    case MM_Layout_MinMax: return on_MinMax(cl, obj);
    case MM_Layout_Place: return on_Place(cl, obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL BreakClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(BreakData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void BreakClass_Delete()
{
    // The pointer is cleared only when the deletion succeeds. MUI refuses while objects of the
    // class exist, and the class then stays available and can be deleted later.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *BreakClass_Get() { return g_class; }
