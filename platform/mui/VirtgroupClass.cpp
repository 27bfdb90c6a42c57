// Virtgroup.mui: a group with the virtual layout of Group.mui switched on.

#include "platform/mui/VirtgroupClass.h"

namespace {

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // Our switch first; the caller's tags follow.
    TagItem tags[] = {{MUIA_Group_Virtual, TRUE}, {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet copy{OM_NEW, tags, msg->ops_GInfo};
    auto made = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (made && OCLASS(made) == cl)
        MUI_DrawsAsArea(made);
    return reinterpret_cast<IPTR>(made);
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MUI_CustomClass *VirtgroupClass_Create(void)
{
    return MUI_MakeBuiltinClass(MUI_GetClass("Group.mui"), 0, dispatch);
}

}  // extern "C"
