// The fixed-size group: a group with a default size of the caller's.

#include "ui/FixedSizeGroupClass.h"

#include <algorithm>

#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/base/TagItem.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Adds two creation-time sizes to a MUI group and offers them as the default when the layout asks
// for dimensions. Creation stores the sizes in the instance data, and each later size query reads
// them back after the superclass has filled in its own figures. No set method handles them, so
// they stay as given at creation. The class must exist before an object is made from it.
struct FixedSizeGroupData {
    LONG width;   // 0: not given
    LONG height;  // 0: not given
};

MUI_CustomClass *g_class = nullptr;

FixedSizeGroupData *data_of(IClass *cl, Object *obj)
{
    return static_cast<FixedSizeGroupData *>(INST_DATA(cl, obj));
}

// A missing tag and a negative value both come back as 0, which the size query takes as not given.
LONG size_tag(const TagItem *tags, Tag tag)
{
    return std::max<LONG>(0, LONG(GetTagData(tag, 0, tags)));
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    FixedSizeGroupData *data = data_of(cl, obj);
    data->width = size_tag(msg->ops_AttrList, MA_FixedSizeGroup_Width);
    data->height = size_tag(msg->ops_AttrList, MA_FixedSizeGroup_Height);
    return IPTR(obj);
}

// The superclass goes first because its minimum and maximum are the bounds here. With a range of
// 200 to 400, a width of 640 gives 400 and one of 100 gives 200. The inner max keeps the upper
// bound from falling below the lower, which std::clamp requires.
IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    FixedSizeGroupData *data = data_of(cl, obj);
    MUI_MinMax *mm = msg->MinMaxInfo;
    // The range stays the group's, so a given size never makes the
    // children overlap or leaves them less than they need.
    if (data->width)
        mm->DefWidth = std::clamp(data->width, mm->MinWidth, std::max(mm->MinWidth, mm->MaxWidth));
    if (data->height)
        mm->DefHeight = std::clamp(data->height, mm->MinHeight, std::max(mm->MinHeight, mm->MaxHeight));
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL FixedSizeGroup_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, sizeof(FixedSizeGroupData), dispatcher);
    return g_class ? TRUE : FALSE;
}

// The pointer is cleared only when the deletion succeeds, so a refused one can be tried again.
void FixedSizeGroup_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *FixedSizeGroup_GetClass() { return g_class; }
