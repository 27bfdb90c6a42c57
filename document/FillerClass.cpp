// The filler: an empty area first in every layout group and page view.

#include "document/FillerClass.h"

#include "document/Layout.h"

#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Makes an Area.mui subclass without instance data that answers only the size question itself,
// through Layout_AskMinMax, and leaves every other method, drawing included, to the superclass.
MUI_CustomClass *g_class = nullptr;

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case MUIM_AskMinMax: return Layout_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL FillerClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, 0, dispatcher);
    return g_class ? TRUE : FALSE;
}

void FillerClass_Delete()
{
    // Cleared only when the deletion succeeded; otherwise the class stays in use.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *FillerClass_Get() { return g_class; }
