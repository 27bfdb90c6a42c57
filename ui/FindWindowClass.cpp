// The find window: finds text on the page of a browser window.

#include "ui/FindWindowClass.h"

#include "browser/BrowserData.h"
#include "browser/PageViewClass.h"
#include "browser/PageViewFind.h"
#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/Prefs.h"
#include "core/Toolkit.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "platform/base/TagItem.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/NotifyClass.h"
#include "ui/AppClass.h"
#include "ui/DialogWindow.h"

namespace {

// Searches a page for the text typed into a small window. Each window is made for one target and
// remembers where the last match was, so that repeated searches move on through the page and then
// start again at the top. The gadgets do no work themselves: their notifications are turned into
// MM_FindWindow methods sent to the window, which the dispatcher hands to on_Find and on_Close.
// The case setting is read when a window is made, and its cycle gadget is handed over with the
// same setting on closing.
struct FindWindowData {
    Object *target;
    Object *field;
    Object *cycle;
    Object *find;
    Object *close;
    // Starts out value-initialised or as PageFindPosition's own defaults say, and is passed to
    // PageView_Find by address, so it carries over from one search to the next.
    PageFindPosition at;
};

MUI_CustomClass *g_class = nullptr;
// The cycle gadget goes on using this array after creation, so it cannot be a local of on_New. The
// third element stays null and ends the list.
CONST_STRPTR g_cases[3] = {nullptr, nullptr, nullptr};

FindWindowData *data_of(IClass *cl, Object *obj) { return static_cast<FindWindowData *>(INST_DATA(cl, obj)); }

// The target may be the page view itself or an object with browser data. It is resolved at each
// search rather than stored, so a browser's present page view is the one searched.
Object *page_view_of(Object *target)
{
    if (!target)
        return nullptr;
    if (OCLASS(target) == PageViewClass_Get()->mcc_Class)
        return target;
    BrowserData *browser = Browser_Data(target);
    return browser ? browser->pageView : nullptr;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    g_cases[0] = CatalogStrings[MSG_IGNORE_CASE];
    g_cases[1] = CatalogStrings[MSG_CASE_SENSITIVE];
    // Any nonzero setting becomes 1, so the value is a valid index into g_cases: 0 ignores case, 1
    // respects it.
    const LONG caseMode = Prefs_GetInt(PREF_GENERAL_FINDCASE, 0) ? 1 : 0;
    Object *label = MUI_MakeObject(MUIO_Label, CatalogStrings[MSG_SEARCH_FOR], MUIO_Label_DoubleFrame);
    Object *field = MUI_NewObject("String.mui", MUIA_Frame, MUIV_Frame_String, MUIA_String_MaxLen, 256,
                                  MUIA_String_Contents, "", MUIA_CycleChain, TRUE, TAG_DONE);
    Object *cycle = MUI_NewObject("Cycle.mui", MUIA_Cycle_Entries, g_cases, MUIA_Cycle_Active, caseMode,
                                  MUIA_Font, MUIV_Font_Button, MUIA_CycleChain, TRUE, TAG_DONE);
    Object *find = GUI_MakeButton(MSG_FIND);
    Object *close = GUI_MakeButton(MSG_CLOSE);
    // The tree is built from the inside out, and a group is tried only when its parts exist. One
    // failure therefore leaves root null, and a single test below covers them all.
    Object *row = label && field ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, label,
                                                 MUIA_Group_Child, field, TAG_DONE)
                                 : nullptr;
    Object *buttons = find && close ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, find,
                                                    MUIA_Group_Child, close, TAG_DONE)
                                    : nullptr;
    Object *root = row && cycle && buttons ? MUI_NewObject("Group.mui", MUIA_Group_Child, row, MUIA_Group_Child,
                                                           cycle, MUIA_Group_Child, buttons, TAG_DONE)
                                           : nullptr;
    if (!root) {
        // A group that was made owns its children, so they are listed singly only when their group
        // is missing; otherwise they would be freed twice. If just the cycle failed, row and
        // buttons are disposed of and take label, field, find and close with them.
        for (Object *part : {row ? nullptr : label, row ? nullptr : field, row, cycle, buttons ? nullptr : find,
                             buttons ? nullptr : close, buttons})
            MUI_DisposeObject(part);
        return 0;
    }
    TagItem tags[] = {
        {MUIA_Window_Title, IPTR(CatalogStrings[MSG_FIND_IN_PAGE_509])},
        {MUIA_Window_ScreenTitle, IPTR(TOOLKIT_PROGRAM_VERSION)},
        {MUIA_Window_ID, FINDWINDOW_ID},
        {MUIA_Window_RootObject, IPTR(root)},
        {MUIA_Window_ActiveObject, IPTR(field)},
        {MUIA_Window_DefaultObject, IPTR(field)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    FindWindowData *data = data_of(cl, obj);
    *data = {reinterpret_cast<Object *>(GetTagData(MA_FindWindow_Target, 0, msg->ops_AttrList)), field, cycle,
             find, close, {}};
    // The close gadget and the Close button share one method. The Find button and Return in the
    // field, which triggers MUIA_String_Acknowledge, share the other.
    DialogWindow_PushOn(obj, MUIA_Window_CloseRequest, TRUE, obj, MM_FindWindow_Close);
    DialogWindow_PushOn(close, MUIA_Pressed, FALSE, obj, MM_FindWindow_Close);
    DialogWindow_PushOn(find, MUIA_Pressed, FALSE, obj, MM_FindWindow_Find);
    DialogWindow_PushOn(field, MUIA_String_Acknowledge, MUIV_EveryTime, obj, MM_FindWindow_Find);
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    // Done before the superclass call, while obj is still a valid object.
    DialogWindow_Forget(obj);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Close(IClass *cl, Object *obj)
{
    // The cycle goes along with the setting that on_New reads, so the choice made here can serve
    // the next window.
    DialogWindow_CloseStoring(obj, data_of(cl, obj)->cycle, PREF_GENERAL_FINDCASE);
    return 0;
}

IPTR on_Find(IClass *cl, Object *obj)
{
    FindWindowData *data = data_of(cl, obj);
    auto text = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(data->field, MUIA_String_Contents));
    // With nothing to look for, the remembered position is left alone.
    if (!text || !*text) {
        App_Beep();
        return 0;
    }
    Object *view = page_view_of(data->target);
    const BOOL caseSensitive = GUI_GetAttr(data->cycle, MUIA_Cycle_Active) ? TRUE : FALSE;
    // Noted before the search, because the call can change the position. A negative run means that
    // the search starts at the top.
    const bool fromTop = data->at.run < 0;
    if (PageView_Find(view, text, caseSensitive, FALSE, &data->at))
        return 1;
    // Past the last match the search goes round to the top.
    if (!fromTop && PageView_Find(view, text, caseSensitive, FALSE, &data->at))
        return 1;
    App_Beep();
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MM_FindWindow_Close: return on_Close(cl, obj);
    case MM_FindWindow_Find: return on_Find(cl, obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL FindWindow_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(FindWindowData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void FindWindow_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *FindWindow_GetClass() { return g_class; }

Object *FindWindow_Open(Object *target)
{
    // Each call makes a new window with its own target and position; an open one is not looked for
    // or reused.
    Object *window = g_class && App_Object ? NewObject(g_class->mcc_Class, nullptr, MA_FindWindow_Target, target,
                                                       TAG_DONE)
                                           : nullptr;
    if (!window) {
        App_Beep();
        return nullptr;
    }
    // The window must belong to the application before it is opened, since MUI does not open one
    // that has no application.
    DoMethod(App_Object, OM_ADDMEMBER, window);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    return window;
}

Object *FindWindow_Part(Object *window, ULONG index)
{
    // The class is checked first because data_of would read another object's memory as this
    // class's data.
    if (!window || !g_class || OCLASS(window) != g_class->mcc_Class)
        return nullptr;
    FindWindowData *data = data_of(g_class->mcc_Class, window);
    // This order is what callers rely on: 0 is the field, 1 the cycle, 2 Find and 3 Close. An
    // index of 4 or more gives null.
    Object *parts[] = {data->field, data->cycle, data->find, data->close};
    return index < 4 ? parts[index] : nullptr;
}
