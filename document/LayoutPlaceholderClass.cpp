// The layout placeholder: a box and two values.

#include "document/LayoutPlaceholderClass.h"

#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Implements an Area subclass that keeps a layout box and two plain values and shows nothing.
// Creation and later changes go through one tag walk that stores the values in the instance data,
// and reads hand them back. Both layout passes answer the address of the same stored box without
// touching it, so a container works directly on the object's own copy. The class pointer is shared
// by the create, delete and get functions, and the class has to be created before an object can be
// made from it.
struct LayoutPlaceholderData {
    LayoutBox box;
    HTMLDoc *doc;
    IPTR value1;
    IPTR value2;
};

// Null until the class is created, and null again only after it was really deleted.
MUI_CustomClass *g_class = nullptr;

LayoutPlaceholderData *data_of(IClass *cl, Object *obj)
{
    return static_cast<LayoutPlaceholderData *>(INST_DATA(cl, obj));
}

// Shared by creation and OM_SET. Unknown tags are skipped, as the superclass sees the whole list
// too. If a tag occurs twice, the later one wins.
void set_attributes(LayoutPlaceholderData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MA_Layout_Doc: data->doc = reinterpret_cast<HTMLDoc *>(tag->ti_Data); break;
        case MA_LayoutPlaceholder_Value1: data->value1 = tag->ti_Data; break;
        case MA_LayoutPlaceholder_Value2: data->value2 = tag->ti_Data; break;
        default: break;
        }
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The superclass has to make the object first; before that there is no instance data to write
    // to. A failed creation is passed on as 0.
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (obj)
        set_attributes(data_of(cl, obj), msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    set_attributes(data_of(cl, obj), msg->ops_AttrList);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// The box is answered by address, not by value: the pointer is good only as long as the object
// lives, and it shows later changes.
IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    LayoutPlaceholderData *data = data_of(cl, obj);
    switch (msg->opg_AttrID) {
    case MA_Layout_Box: *msg->opg_Storage = reinterpret_cast<IPTR>(&data->box); return TRUE;
    case MA_LayoutPlaceholder_Value1: *msg->opg_Storage = data->value1; return TRUE;
    case MA_LayoutPlaceholder_Value2: *msg->opg_Storage = data->value2; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_Box(IClass *cl, Object *obj) { return reinterpret_cast<IPTR>(&data_of(cl, obj)->box); }

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    // Answered without the superclass, so Area.mui paints no background or frame either.
    case MUIM_Draw: return 0;
    case MM_Layout_MinMax: return on_Box(cl, obj);
    case MM_Layout_Place: return on_Box(cl, obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

// Calling it again keeps the existing class and answers TRUE.
BOOL LayoutPlaceholderClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(LayoutPlaceholderData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void LayoutPlaceholderClass_Delete()
{
    // The deletion can be refused, for instance while objects of the class still exist. The
    // pointer is then kept, so the class stays usable and the call can be repeated.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *LayoutPlaceholderClass_Get() { return g_class; }
