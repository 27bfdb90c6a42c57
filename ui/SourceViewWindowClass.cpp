// The source view window.

#include "ui/SourceViewWindowClass.h"

#include <cstring>
#include <string>

#include "browser/BrowserClass.h"
#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Toolkit.h"
#include "document/PageCommands.h"
#include "include/CatalogIds.h"
#include "net/NetShared.h"
#include "platform/base/TagItem.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/NotifyClass.h"
#include "ui/PageInfoWindowClass.h"

namespace {

// Shows a document's bytes in an editor window and can write the edited text back. SourceView_Open
// makes the window object; on_New builds the gadgets, copies the request's data into the editor
// and opens a second request for the same URL, through which on_Apply later stores the text.
// Closing is queued at the application and reaches on_Close, which disposes of the object and so
// runs on_Dispose. SourceViewWindow_Install must come first: it makes the class and points two
// hook tables at SourceView_Open. Windows share nothing but the class pointer.
struct SourceViewWindowData {
    Object *editor;
    NetRequest *request;  // the window's own, no owner; NULL when it could not be opened
    Object *urlField;
    Object *saveButton;
    Object *applyButton;
    Object *closeButton;
};

MUI_CustomClass *g_class = nullptr;

// Only for objects of this class. During OM_NEW it may be used only once the superclass has
// returned the new object.
SourceViewWindowData *data_of(IClass *cl, Object *obj)
{
    return static_cast<SourceViewWindowData *>(INST_DATA(cl, obj));
}

// The document's bytes as they are now: the buffer grows in the network
// task, so it is read under the lock, up to the received count.
std::string document_text(NetRequest *request)
{
    NetShared_Lock();
    CONST_STRPTR data = NetRequest_GetData(request);
    // The copy is made before the unlock because the buffer may move when it grows. Without data
    // the count is 0, which gives an empty text.
    std::string text(data ? data : "", data ? NetRequest_GetReceived(request) : 0);
    NetShared_Unlock();
    // The editor holds a C text: it ends at the first zero byte.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The gadgets are made before the window itself, because the superclass wants the finished root
// object among its OM_NEW attributes. The instance data exists only after that call.
IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    auto *request = reinterpret_cast<NetRequest *>(GetTagData(MA_SourceViewWindow_Request, 0, msg->ops_AttrList));
    CONST_STRPTR url = request ? NetRequest_GetURL(request) : "";
    // Only the field gets the version without the login; the window's own request is opened below
    // with the unchanged url.
    const std::string shown = PageInfoWindow_HideLogin(url);
    Object *label = MUI_MakeObject(MUIO_Label, IPTR("URL:"), MUIO_Label_DoubleFrame);
    Object *field = MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_Text, MUIA_Background, MUII_TextBack,
                                  MUIA_Inkline_ReadOnly, TRUE, MUIA_String_Contents, shown.c_str(),
                                  MUIA_Font, MUIV_Font_Tiny, MUIA_Text_SetMin, FALSE, TAG_DONE);
    Object *row = label && field ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, label,
                                                 MUIA_Group_Child, field, TAG_DONE)
                                 : nullptr;
    Object *editor = MUI_NewObject("Inklinescroll.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_Inkline_Option0776, TRUE,
                                   MUIA_Inkline_Option079e, 4, MUIA_Inkline_Option07aa, TRUE, MUIA_CycleChain, 1,
                                   TAG_DONE);
    Object *save = GUI_MakeButton(MSG_SAVE_AS);
    Object *apply = GUI_MakeButton(MSG_APPLY_CHANGES);
    Object *close = GUI_MakeButton(MSG_CLOSE);
    Object *buttons = save && apply && close
                          ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, save,
                                          MUIA_Group_Child, apply, MUIA_Group_Child, close, TAG_DONE)
                          : nullptr;
    Object *root = row && editor && buttons
                       ? MUI_NewObject("Group.mui", MUIA_Group_Child, row, MUIA_Group_Child, editor, MUIA_Group_Child,
                                       buttons, TAG_DONE)
                       : nullptr;
    if (!root) {
        // A made group owns its children, so each part is freed through its outermost owner. If
        // only the editor failed, the loop disposes of row and buttons, and the label, field and
        // three buttons go with them.
        for (Object *part : {row ? nullptr : label, row ? nullptr : field, row, editor, buttons ? nullptr : save,
                             buttons ? nullptr : apply, buttons ? nullptr : close, buttons})
            if (part)
                MUI_DisposeObject(part);
        return 0;
    }
    // TAG_MORE continues with the caller's attributes, so both lists reach the superclass in one
    // OM_NEW. It also ends this array, which therefore has no TAG_DONE.
    TagItem tags[] = {
        {MUIA_Window_Title, IPTR("Trevane \267 Source view")},
        {MUIA_Window_ScreenTitle, IPTR(TOOLKIT_PROGRAM_VERSION)},
        {MUIA_Window_ID, SOURCEVIEWWINDOW_ID},
        {MUIA_Window_RootObject, IPTR(root)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    // The values follow the field order of the struct. The request starts as NULL and stays so
    // when the window is made without one.
    SourceViewWindowData *data = data_of(cl, obj);
    *data = {editor, nullptr, field, save, apply, close};
    // Closing is pushed through the application, not called directly, because on_Close disposes of
    // the window and that must not happen while its own notification is still running. The 4
    // counts the arguments that follow, the 1 the longwords of the pushed method.
    DoMethod(obj, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 4,
             MUIM_Application_PushMethod, obj, 1, MM_SourceViewWindow_Close);
    DoMethod(close, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 4, MUIM_Application_PushMethod, obj, 1,
             MM_SourceViewWindow_Close);
    // Called directly: applying leaves the window and its gadgets alive.
    DoMethod(apply, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MM_SourceViewWindow_Apply);
    // The window has no save action.
    SetAttrs(save, MUIA_Disabled, TRUE, TAG_DONE);
    // The editor becomes the active object, so typing goes to it without a click.
    SetAttrs(obj, MUIA_Window_ActiveObject, IPTR(editor), TAG_DONE);
    if (request) {
        // The temporary string dies at the end of this statement, so its pointer is good only
        // during the SetAttrs call.
        SetAttrs(editor, MUIA_String_Contents, IPTR(document_text(request).c_str()), TAG_DONE);
        data->request = NetRequest_Open(url, nullptr, nullptr, nullptr, nullptr, 0, 0);
    }
    return IPTR(obj);
}

// Also covers a window disposed of without on_Close, for example together with the application.
// After on_Close the field is already NULL, so one request is not closed twice.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    SourceViewWindowData *data = data_of(cl, obj);
    NetRequest_Close(data->request);
    data->request = nullptr;
    // Done before the superclass call, while obj is still a live object. After that call neither
    // obj nor data may be touched.
    MethodQueue_Forget(obj);
    return DoSuperMethodA(cl, obj, msg);
}

// The window is closed and taken out of the application before it is disposed of, since the
// application would otherwise keep a freed member. obj is gone on return, so the result is a
// constant.
IPTR on_Close(IClass *cl, Object *obj)
{
    SourceViewWindowData *data = data_of(cl, obj);
    NetRequest_Close(data->request);
    data->request = nullptr;
    SetAttrs(obj, MUIA_Window_Open, FALSE, TAG_DONE);
    if (App_Object)
        DoMethod(App_Object, OM_REMMEMBER, obj);
    MUI_DisposeObject(obj);
    return 0;
}

IPTR on_Apply(IClass *cl, Object *obj)
{
    (void)obj;
    SourceViewWindowData *data = data_of(cl, obj);
    // The text belongs to the editor and is not freed here.
    auto text = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(data->editor, MUIA_String_Contents));
    // Only a NULL pointer stops the change; an empty text counts as an edit. The window keeps no
    // pointer to the request it was opened with, so its own request takes the data.
    if (data->request && text)
        NetRequest_ReplaceData(data->request, text, -1);
    return 0;
}

// For OM_NEW obj is not yet an instance, so on_New must not read instance data through it before
// the superclass call.
IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MM_SourceViewWindow_Close: return on_Close(cl, obj);
    case MM_SourceViewWindow_Apply: return on_Apply(cl, obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

void view_source_hook(NetRequest *request) { (void)SourceView_Open(request); }

}  // namespace

BOOL SourceViewWindow_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(SourceViewWindowData), dispatcher);
    return g_class ? TRUE : FALSE;
}

// MUI refuses to delete a class that still has objects. The pointer is kept then, so existing
// windows go on working and the call can be repeated.
void SourceViewWindow_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *SourceViewWindow_GetClass() { return g_class; }

// Each hook table is copied, changed in one entry and set again, which keeps the other hooks as
// they were. If the class cannot be made, neither table is touched.
BOOL SourceViewWindow_Install()
{
    if (!SourceViewWindow_CreateClass())
        return FALSE;
    BrowserHooks browser = *Browser_Hooks();
    browser.viewSource = view_source_hook;
    Browser_SetHooks(&browser);
    PageCommandHooks page = *PageCommands_GetHooks();
    page.viewSource = view_source_hook;
    PageCommands_SetHooks(&page);
    return TRUE;
}

LONG SourceView_Open(NetRequest *request)
{
    if (!request) {
        App_Beep();
        return 0;
    }
    Object *window = g_class ? NewObject(g_class->mcc_Class, nullptr, MA_SourceViewWindow_Request, request, TAG_DONE)
                             : nullptr;
    if (!window)
        return 0;
    // A MUI window must belong to an application before it can open, so this comes before
    // MUIA_Window_Open.
    if (App_Object)
        DoMethod(App_Object, OM_ADDMEMBER, window);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // Tells that the window object was made; whether it opened is not asked.
    return 1;
}

Object *SourceViewWindow_Part(Object *window, ULONG index)
{
    if (!window || !g_class)
        return nullptr;
    SourceViewWindowData *data = data_of(g_class->mcc_Class, window);
    // This order is that of the index, not of the struct: index 1 is the editor, which is the
    // struct's first field. Index 5 and above give NULL.
    Object *parts[] = {data->urlField, data->editor, data->saveButton, data->applyButton, data->closeButton};
    return index < sizeof parts / sizeof parts[0] ? parts[index] : nullptr;
}

NetRequest *SourceViewWindow_Request(Object *window)
{
    return window && g_class ? data_of(g_class->mcc_Class, window)->request : nullptr;
}
