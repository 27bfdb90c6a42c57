// The print window: the print settings, and a plain word that printing is
// not supported.

#include "ui/PrintWindowClass.h"

#include <string>
#include <vector>

#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/Prefs.h"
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
#include "ui/LinkHandOff.h"

namespace {

// Instance data of the print window. The gadgets belong to the window's object tree and go with
// it, so these pointers are not to be disposed of separately. on_Close needs cycle to find the
// chosen mode.
struct PrintWindowData {
    Object *source;
    Object *cycle;
    Object *print;
    Object *close;
};

MUI_CustomClass *g_class = nullptr;
// The labels of the mode cycle; the fourth entry stays NULL and ends the list. The array is static
// because the cycle gadget goes on using it after on_New has returned.
CONST_STRPTR g_modes[4] = {nullptr, nullptr, nullptr, nullptr};

// The application has no public screen of its own here.
constexpr CONST_STRPTR PUBLIC_SCREEN = "Workbench";

PrintWindowData *data_of(IClass *cl, Object *obj) { return static_cast<PrintWindowData *>(INST_DATA(cl, obj)); }

// Builds the gadgets from the inside out, then has the superclass make the window around them. A
// group is tried only when all its parts exist, so one failed part leaves root NULL and the
// function cleans up and returns 0.
IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // Filled anew for each window, so the labels follow the catalog strings in force at that time.
    g_modes[0] = CatalogStrings[MSG_GRAPHICAL_DUMP_WITH_BACKGROUND];
    g_modes[1] = CatalogStrings[MSG_GRAPHICAL_DUMP_WITHOUT_BACKGROUND];
    g_modes[2] = CatalogStrings[MSG_TEXT_ONLY_502];
    const LONG mode = Prefs_GetInt(PREF_GENERAL_PRINTMODE, 0);
    // Read from the tags directly, because the heading is needed before the window object exists.
    // Without a title the heading is empty.
    auto title = reinterpret_cast<CONST_STRPTR>(GetTagData(MA_PrintWindow_Title, 0, msg->ops_AttrList));
    Object *heading = MUI_NewObject("Text.mui", MUIA_Frame, MUIV_Frame_Text, MUIA_Text_Literal, TRUE,
                                    MUIA_Text_Contents, title ? title : "", TAG_DONE);
    Object *label = MUI_MakeObject(MUIO_Label, CatalogStrings[MSG_PRINT_MODE], 0);
    // A stored mode outside 0 to 2 would point past the three labels, so it selects 0: a stored 5
    // shows the first entry.
    Object *cycle = MUI_NewObject("Cycle.mui", MUIA_Cycle_Entries, g_modes, MUIA_Cycle_Active,
                                  mode >= 0 && mode <= 2 ? mode : 0, MUIA_CycleChain, TRUE, TAG_DONE);
    Object *note = MUI_NewObject("Text.mui", MUIA_Text_Contents, PRINTWINDOW_NOT_SUPPORTED, TAG_DONE);
    Object *print = GUI_MakeButton(MSG_PRINT_496);
    Object *close = GUI_MakeButton(MSG_CLOSE);
    Object *row = label && cycle ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, label,
                                                 MUIA_Group_Child, cycle, TAG_DONE)
                                 : nullptr;
    Object *buttons = print && close ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child,
                                                     print, MUIA_Group_Child, close, TAG_DONE)
                                     : nullptr;
    Object *root = heading && row && note && buttons
                       ? MUI_NewObject("Group.mui", MUIA_Group_Child, heading, MUIA_Group_Child, row,
                                       MUIA_Group_Child, note, MUIA_Group_Child, buttons, TAG_DONE)
                       : nullptr;
    if (!root) {
        // A group owns its members, so each part is disposed of through its outermost owner. If
        // row was made but buttons was not, row takes label and cycle with it, and print and close
        // are listed singly.
        for (Object *part : {heading, row ? nullptr : label, row ? nullptr : cycle, row, note,
                             buttons ? nullptr : print, buttons ? nullptr : close, buttons})
            MUI_DisposeObject(part);
        return 0;
    }
    SetAttrs(print, MUIA_Disabled, TRUE, TAG_DONE);
    TagItem tags[] = {
        {MUIA_Window_Title, IPTR(CatalogStrings[MSG_PRINT_PAGE])},
        {MUIA_Window_ID, PRINTWINDOW_ID},
        {MUIA_Window_RootObject, IPTR(root)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    *data_of(cl, obj) = {reinterpret_cast<Object *>(GetTagData(MA_PrintWindow_Source, 0, msg->ops_AttrList)),
                         cycle, print, close};
    // The close gadget and the Close button lead to the same method, so both store the print mode.
    DialogWindow_PushOn(obj, MUIA_Window_CloseRequest, TRUE, obj, MM_PrintWindow_Close);
    DialogWindow_PushOn(close, MUIA_Pressed, FALSE, obj, MM_PrintWindow_Close);
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    // Comes before the superclass call, while the window is still a whole object.
    DialogWindow_Forget(obj);
    return DoSuperMethodA(cl, obj, msg);
}

// The cycle is fetched before the call because the window is disposed of inside it; neither obj
// nor its data may be used afterwards. There is no way to leave without storing the mode.
IPTR on_Close(IClass *cl, Object *obj)
{
    DialogWindow_CloseStoring(obj, data_of(cl, obj)->cycle, PREF_GENERAL_PRINTMODE);
    return 0;
}

// Returns 1 when the program was started, and 0 when it was not or when the path is NULL or empty.
// The three strings are separate arguments, so a path with spaces stays one argument.
IPTR on_OpenPrinterPrefs(const MP_PrintWindow_OpenPrinterPrefs *msg)
{
    if (!msg->program || !*msg->program)
        return 0;
    return LinkHandOff_Start({msg->program, "PUBSCREEN", PUBLIC_SCREEN}) ? 1 : 0;
}

// Nothing is printed, and nothing says it was.
IPTR on_Print()
{
    App_Beep();
    return 0;
}

// Routes the window's own methods; everything else goes to Window.mui unchanged.
IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MM_PrintWindow_Close: return on_Close(cl, obj);
    case MM_PrintWindow_OpenPrinterPrefs:
        return on_OpenPrinterPrefs(reinterpret_cast<MP_PrintWindow_OpenPrinterPrefs *>(msg));
    case MM_PrintWindow_Print: return on_Print();
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL PrintWindow_CreateClass()
{
    // May be called again: an existing class is kept and reported as success.
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(PrintWindowData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void PrintWindow_DeleteClass()
{
    // If the class cannot be deleted the pointer stays, so the accessors keep working and a later
    // call can try again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *PrintWindow_GetClass() { return g_class; }

Object *PrintWindow_Part(Object *window, ULONG index)
{
    // The class is compared before the instance data is touched, so another object gives NULL, as
    // does an index of 3 or more.
    if (!window || !g_class || OCLASS(window) != g_class->mcc_Class)
        return nullptr;
    PrintWindowData *data = data_of(g_class->mcc_Class, window);
    Object *parts[] = {data->cycle, data->print, data->close};
    return index < 3 ? parts[index] : nullptr;
}
