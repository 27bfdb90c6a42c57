/*
 * Registers a subclass of Virtgroup.mui whose dispatcher passes each method on to the superclass,
 * and keeps the one class pointer that create, delete and get share.
 */
#include "browser/PageVirtgroupClass.h"

#include "platform/intuition/IClass.h"

namespace {

MUI_CustomClass *g_class = nullptr;

IPTR on_New(IClass *cl, Object *obj, Msg msg) { return DoSuperMethodA(cl, obj, msg); }

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, msg);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL PageVirtgroupClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Virtgroup.mui", nullptr, 0, dispatcher);
    return g_class ? TRUE : FALSE;
}

void PageVirtgroupClass_Delete()
{
    // The pointer is cleared only when MUI accepted the deletion, so after a refusal the call can
    // be repeated.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *PageVirtgroupClass_Get() { return g_class; }
