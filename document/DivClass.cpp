// The DIV marker: a break (its superclass) with a script class name.

#include "document/DivClass.h"

#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"

namespace {

// Puts a thin layer over the break class: creation adds two drawing defaults, two attribute reads
// get a fixed answer, and the rest goes up to the superclass. The dispatcher chooses between these
// paths, and one shared class pointer ties creation, deletion and look-up together. The break
// class has to exist first, because this class is built on it.
MUI_CustomClass *g_class = nullptr;

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // TAG_MORE chains the caller's list behind the two defaults, so nothing has to be copied or
    // counted.
    TagItem tags[] = {
        {MUIA_CustomBackfill, TRUE},
        {MUIA_FillArea, FALSE},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    switch (msg->opg_AttrID) {
    case MA_JsClassName: *msg->opg_Storage = reinterpret_cast<IPTR>(DIV_SCRIPT_CLASS); return TRUE;
    case MA_JsArrayLike: *msg->opg_Storage = 1; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL DivClass_Create()
{
    if (!g_class && BreakClass_Get())
        g_class = MUI_CreateCustomClass(nullptr, nullptr, BreakClass_Get(), 0, dispatcher);
    return g_class ? TRUE : FALSE;
}

void DivClass_Delete()
{
    // The pointer stays when MUI refuses the deletion, so the class remains usable and a later
    // call can try again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *DivClass_Get() { return g_class; }
