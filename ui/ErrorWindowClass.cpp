// The error log window.

#include "ui/ErrorWindowClass.h"

#include "core/CatalogStrings.h"
#include "core/ErrorLog.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/NList.h"
#include "core/Toolkit.h"
#include "include/CatalogIds.h"
#include "include/UIIds.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/AppClass.h"

namespace {

// Shows the error log as a list in a window and keeps the rows in step with the log. Creation
// builds the gadgets, registers the window and reads the entries already logged; later ones arrive
// as MM_ErrorWindow_Add. A row is just a pointer to a log entry, which the display hook turns into
// text when the list draws, so the list has to be emptied before the log frees its entries. The
// opener and the start-up code share one window through g_window.
constexpr ULONG COLUMNS = 5;

struct ErrorWindowData {
    Object *list;
    Object *button;
};

MUI_CustomClass *g_class = nullptr;
// Set by ErrorWindow_Make and reset in on_Dispose, so that after the window is gone the next call
// makes a new one instead of returning a dead pointer.
Object *g_window = nullptr;

ErrorWindowData *data_of(IClass *cl, Object *obj)
{
    return static_cast<ErrorWindowData *>(INST_DATA(cl, obj));
}

// Titles for the title row (no entry), else the entry's five cell texts;
// all belong to the catalog or to the entry, which the log keeps.
IPTR display_row(Hook *, APTR array, APTR entry)
{
    auto columns = static_cast<CONST_STRPTR *>(array);
    auto *row = static_cast<const ErrorLogEntry *>(entry);
    for (ULONG i = 0; i < COLUMNS; i++)
        columns[i] = row ? ErrorLog_CellText(row, i) : ErrorLog_ColumnTitle(i);
    return 0;
}

Hook g_display = {display_row, nullptr};

// The list is made without a construct hook, so it stores the entry pointer itself and copies
// nothing.
void insert_row(Object *list, ErrorLogEntry *entry)
{
    DoMethod(list, MUIM_List_InsertSingle, entry, MUIV_List_Insert_Bottom);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The format has five parts, one for each of the COLUMNS texts that display_row fills in; the
    // two must change together.
    Object *list = MUI_NewObject(App_ListClassName, MUIA_Frame, MUIV_Frame_ReadList, MUIA_List_Title, TRUE,
                                 MUIA_List_Format, "BAR,BAR,BAR,BAR,BAR", MUIA_List_DisplayHook, &g_display,
                                 TAG_DONE);
    Object *view = list ? MUI_NewObject(App_ListviewClassName, MUIA_Listview_List, list, MUIA_Listview_Input,
                                        FALSE, MUIA_CycleChain, 1, TAG_DONE)
                        : nullptr;
    // Once the listview exists the list is its child and goes with it, so after this step only
    // view needs freeing.
    if (!view && list)
        MUI_DisposeObject(list);
    Object *button = GUI_MakeHelpButton(MSG_CLOSE, 0);
    Object *root = view && button
                       ? MUI_NewObject("Group.mui", MUIA_Group_Child, view, MUIA_Group_Child, button, TAG_DONE)
                       : nullptr;
    if (!root) {
        // Reached with one of the two missing, or with both present when the group could not be
        // made.
        for (Object *part : {view, button})
            if (part)
                MUI_DisposeObject(part);
        return 0;
    }
    TagItem tags[] = {
        {MUIA_Window_Title, IPTR(CatalogStrings[MSG_TREVANE_ERROR_WINDOW])},
        {MUIA_Window_ID, ERRORWINDOW_ID},
        {MUIA_Window_ScreenTitle, IPTR(TOOLKIT_PROGRAM_VERSION)},
        {MUIA_Window_NoMenus, TRUE},
        {MUIA_Window_RootObject, IPTR(root)},
        {MUIA_Window_ActiveObject, IPTR(button)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    *data_of(cl, obj) = {list, button};
    // Both ways of closing go through the application, after the current
    // event, so the list is emptied outside the button's own notification.
    DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 4, MUIM_Application_PushMethod, obj,
             1, MM_ErrorWindow_Clear);
    DoMethod(obj, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 4,
             MUIM_Application_PushMethod, obj, 1, MM_ErrorWindow_Clear);

    // From the registration on, every new entry is pushed to the window.
    // Holding the log stops new pushes; the ones made since registering are
    // for entries read here, so they are dropped and each entry shows once.
    ErrorLog_SetWindow(obj);
    ErrorLog_Obtain();
    MethodQueue_Forget(obj);
    for (ErrorLogEntry *entry = ErrorLog_First(); entry; entry = ErrorLog_Next(entry))
        insert_row(list, entry);
    // Released only after the last insert: an entry logged from now on is not in the list yet and
    // comes in through its own push.
    ErrorLog_Release();
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    // Unregistering comes before MethodQueue_Forget; the other way round, an entry logged in
    // between could queue a method for a window that is about to go. The test leaves another
    // window's registration alone.
    if (ErrorLog_GetWindow() == obj)
        ErrorLog_SetWindow(nullptr);
    MethodQueue_Forget(obj);
    // The list is still alive here; the superclass call below disposes of it along with the other
    // gadgets.
    DoMethod(data_of(cl, obj)->list, MUIM_List_Clear);
    if (g_window == obj)
        g_window = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

// The window object survives closing and stays registered, so the next logged entry reaches on_Add
// and opens it again.
IPTR on_Clear(IClass *cl, Object *obj)
{
    SetAttrs(obj, MUIA_Window_Open, FALSE, TAG_DONE);
    // The list lets go of the entries before the log frees them.
    DoMethod(data_of(cl, obj)->list, MUIM_List_Clear);
    ErrorLog_Clear();
    return 0;
}

IPTR on_Add(IClass *cl, Object *obj, const MP_ErrorWindow_Add *msg)
{
    if (!msg->entry)
        return 0;
    Object *list = data_of(cl, obj)->list;
    if (!GUI_GetAttr(obj, MUIA_Window_Open))
        SetAttrs(obj, MUIA_Window_Open, TRUE, TAG_DONE);
    insert_row(list, msg->entry);
    const IPTR entries = GUI_GetAttr(list, MUIA_List_Entries);
    // Rows count from 0: with 3 entries the new one is row 2. The test keeps an empty list from
    // turning 0 - 1 into a huge unsigned number.
    if (entries > 0)
        DoMethod(list, MUIM_List_Jump, entries - 1);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MM_ErrorWindow_Clear: return on_Clear(cl, obj);
    case MM_ErrorWindow_Add: return on_Add(cl, obj, reinterpret_cast<MP_ErrorWindow_Add *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL ErrorWindow_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(ErrorWindowData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void ErrorWindow_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *ErrorWindow_GetClass() { return g_class; }

BOOL ErrorWindow_Install()
{
    // The class has to exist before the maker is installed, since ErrorWindow_Make gives null
    // without it.
    if (!ErrorWindow_CreateClass())
        return FALSE;
    App_SetWindowMaker(APP_WINDOW_ERROR, ErrorWindow_Make);
    return TRUE;
}

Object *ErrorWindow_Make()
{
    // A failed creation leaves g_window null, so the next call tries again.
    if (!g_window && g_class)
        g_window = NewObject(g_class->mcc_Class, nullptr, TAG_DONE);
    return g_window;
}

Object *ErrorWindow_Prepare()
{
    // MUI opens only windows that belong to an application, so without one there is no use in
    // making the window here.
    if (!App_Object)
        return nullptr;
    Object *window = ErrorWindow_Make();
    if (window)
        DoMethod(App_Object, OM_ADDMEMBER, window);  // refused when it is a member already
    return window;
}

Object *ErrorWindow_List(Object *window)
{
    // The instance data is read without a check of the object's class, so window must come from
    // ErrorWindow_Make or be null.
    return window && g_class ? data_of(g_class->mcc_Class, window)->list : nullptr;
}

Object *ErrorWindow_Button(Object *window)
{
    return window && g_class ? data_of(g_class->mcc_Class, window)->button : nullptr;
}

CONST_STRPTR ErrorWindow_CellText(Object *window, LONG row, ULONG column)
{
    Object *list = ErrorWindow_List(window);
    if (!list || column >= COLUMNS)
        return "";
    APTR entry = nullptr;
    // A negative row leaves entry null, which display_row takes as the request for the titles. It
    // must not reach MUIM_List_GetEntry, where -1 means the active entry. From 0 up, a null entry
    // means that there is no such row, and returning here keeps the titles from being given in its
    // place.
    if (row >= 0) {
        DoMethod(list, MUIM_List_GetEntry, row, &entry);
        if (!entry)
            return "";
    }
    CONST_STRPTR columns[COLUMNS] = {};
    display_row(&g_display, columns, entry);
    return columns[column] ? columns[column] : "";
}
