// The script snooper console window.

#include "ui/JSSnooperWindowClass.h"

#include "core/GUI.h"
#include "platform/base/TagItem.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/intuition/Screen.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "script/JSError.h"
#include "ui/AppClass.h"

namespace {

// Keeps at most one console window, held in a file-wide pointer that the opener, the disposer and
// the class's own dispose method share. The first open creates the window and adds it to the
// application, and later opens show the same object again. The close gadget only hides it. The
// class has to be created before the first open and deleted after the window is gone.
struct JSSnooperWindowData {
    Object *text;
};

MUI_CustomClass *g_class = nullptr;
Object *g_window = nullptr;

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    Object *text = MUI_NewObject("Floattext.mui", MUIA_Frame, MUIV_Frame_ReadList, MUIA_Floattext_Text, IPTR(""),
                                 TAG_DONE);
    // Without the text object there is nothing to show, so creation fails before the superclass is
    // called.
    if (!text)
        return 0;
    TagItem tags[] = {
        {MUIA_Window_Title, IPTR(JSSNOOPERWINDOW_TITLE)},
        {MUIA_Window_ID, JSSNOOPERWINDOW_ID},
        {MUIA_Window_Height, IPTR(JSSNOOPERWINDOW_HEIGHT)},
        {MUIA_Window_CloseGadget, TRUE},
        {MUIA_Window_NoMenus, TRUE},
        {MUIA_Window_RootObject, IPTR(text)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    // The superclass gets this replacement message, whose tag list runs on into the creator's own
    // tags through TAG_MORE.
    opSet super = {OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    static_cast<JSSnooperWindowData *>(INST_DATA(cl, obj))->text = text;
    return IPTR(obj);
}

// The close gadget (a close request set on the window) closes it and
// records the console closed.
IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    IPTR result = DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    if (GetTagData(MUIA_Window_CloseRequest, FALSE, msg->ops_AttrList)) {
        // This set passes through the same method again, but without a close request, so it goes
        // no deeper.
        SetAttrs(obj, MUIA_Window_Open, FALSE, TAG_DONE);
        JSSnooper_Close();
    }
    return result;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE:
        // Cleared before the superclass frees the object, so the shared pointer does not dangle
        // whoever disposes of the window.
        if (g_window == obj)
            g_window = nullptr;
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL JSSnooperWindow_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(JSSnooperWindowData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void JSSnooperWindow_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

void JSSnooperWindow_Open()
{
    // An existing window is reused. A new one needs both the class and the application, and
    // without either the call ends in the beep below.
    if (!g_window && g_class && App_Object) {
        g_window = NewObject(g_class->mcc_Class, nullptr, TAG_DONE);
        if (g_window)
            DoMethod(App_Object, OM_ADDMEMBER, g_window);
    }
    if (g_window)
        SetAttrs(g_window, MUIA_Window_Open, TRUE, TAG_DONE);
    // The attribute is read back because SetAttrs does not tell whether the window really opened.
    if (!g_window || !GUI_GetAttr(g_window, MUIA_Window_Open))
        DisplayBeep(nullptr);
}

Object *JSSnooperWindow_Get() { return g_window; }

void JSSnooperWindow_Dispose()
{
    if (!g_window)
        return;
    // A local copy, as the dispose method sets the shared pointer to null.
    Object *window = g_window;
    SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
    // A window must leave the application before it is disposed of on its own, or the application
    // would still list a freed object.
    if (App_Object)
        DoMethod(App_Object, OM_REMMEMBER, window);
    MUI_DisposeObject(window);
}
