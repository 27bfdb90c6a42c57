// The small dialogs' shared pieces.

#include "ui/DialogWindow.h"

#include "core/App.h"
#include "core/GUI.h"
#include "core/Prefs.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"

// Links gadgets to window methods that run later through the application, and closes a dialog in a
// fixed order: store, close, detach, dispose; pushed calls are cancelled when the window goes.
void DialogWindow_PushOn(Object *gadget, IPTR attribute, IPTR value, Object *window, IPTR method)
{
    DoMethod(gadget, MUIM_Notify, attribute, value, MUIV_Notify_Application, 4, MUIM_Application_PushMethod,
             window, 1, method);
}

void DialogWindow_CloseStoring(Object *window, Object *cycle, ULONG setting)
{
    (void)Prefs_SetInt(setting, LONG(GUI_GetAttr(cycle, MUIA_Cycle_Active)));
    SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
    if (App_Object)
        DoMethod(App_Object, OM_REMMEMBER, window);
    // The setting was read from the cycle earlier, since the cycle goes with its window.
    MUI_DisposeObject(window);
}

void DialogWindow_Forget(Object *window)
{
    if (App_Object)
        DoMethod(App_Object, MUIM_Application_KillPushMethod, window, 0);
}
