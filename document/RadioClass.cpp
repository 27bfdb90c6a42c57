// The radio button of a form.

#include "document/RadioClass.h"

#include "document/FormToggle.h"

namespace {

// Makes the radio button a subclass of Image.mui that leaves its behaviour to the form toggle
// code: OM_NEW goes to FormToggle_New with true as the last argument, and every other method to
// FormToggle_Dispatch.
MUI_CustomClass *g_class = nullptr;

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == OM_NEW)
        return FormToggle_New(cl, obj, reinterpret_cast<opSet *>(msg), true);
    return FormToggle_Dispatch(cl, obj, msg);
}

}  // namespace

BOOL Radio_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Image.mui", nullptr, sizeof(FormToggle), dispatcher);
    return g_class ? TRUE : FALSE;
}

void Radio_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *Radio_GetClass() { return g_class; }
