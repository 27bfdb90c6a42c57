// The checkbox of a form.

#include "document/CheckboxClass.h"

#include "document/FormToggle.h"

namespace {

MUI_CustomClass *g_class = nullptr;

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    // Creation goes its own way because it takes the extra false; the other methods are shared
    // through FormToggle_Dispatch.
    if (msg->MethodID == OM_NEW)
        return FormToggle_New(cl, obj, reinterpret_cast<opSet *>(msg), false);
    return FormToggle_Dispatch(cl, obj, msg);
}

}  // namespace

BOOL Checkbox_CreateClass()
{
    // The instance data is a plain FormToggle, which the shared functions work on.
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Image.mui", nullptr, sizeof(FormToggle), dispatcher);
    return g_class ? TRUE : FALSE;
}

void Checkbox_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *Checkbox_GetClass() { return g_class; }
