// The General page: transfer animation, home page, and the switches that
// change how the windows look and behave.

#include "ui/PrefsGeneralPageClass.h"

#include <string>

#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/PrefsEdit.h"
#include "core/PrefsGlobals.h"
#include "include/AppIds.h"
#include "include/BrowserIds.h"
#include "include/PrefIds.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/PrefsPageClass.h"
#include "ui/URLStringClass.h"

namespace {

// What home page choice 0 shows: the program's own start page.
constexpr CONST_STRPTR PORTAL_URL = "about:";
// Index of the last of the four texts that on_New puts into g_choices; a list with another order
// needs another number here.
constexpr LONG CHOICE_OTHER = 3;

// The instance data of one page. The gadgets belong to the page's object tree and are not disposed
// of here, while otherText is the page's own allocation and ends in on_Dispose.
struct PrefsGeneralPageData {
    Object *homeChoice;
    Object *homeField;
    Object *smoothScroll;
    Object *singleWindow;
    // State of the smooth scrolling switch when the page was built; on_Dispose compares with it
    // and tells the windows only if the state differs.
    LONG smoothAtOpen;
    // The choice the field currently reflects. The hook is told only the new choice, so the old
    // one has to be kept here.
    LONG shownChoice;
    std::string *otherText;  // the typed home page while another choice is shown
    // MUI keeps the address of this hook, so it lies in the instance data and lasts as long as the
    // object.
    Hook choiceHook;
};

MUI_CustomClass *g_class = nullptr;
// Four texts and a closing NULL, which remains from static initialisation. The array is static
// because the cycle gadget goes on using it.
CONST_STRPTR g_choices[5];

PrefsGeneralPageData *data_of(IClass *cl, Object *obj)
{
    return static_cast<PrefsGeneralPageData *>(INST_DATA(cl, obj));
}

// Choices 0 to 2 put their own address into the field and lock it; Other
// brings back what the user had typed there.
void apply_choice(PrefsGeneralPageData *data, LONG choice)
{
    // This must come before the field is overwritten, and only on leaving Other. In the sequence
    // 3, 0, 1, 3 the typed text is saved on the step to 0, the step to 1 leaves the copy alone,
    // and the last step puts it back.
    if (data->shownChoice == CHOICE_OTHER && choice != CHOICE_OTHER)
        *data->otherText = GUI_GetString(data->homeField);
    CONST_STRPTR text = nullptr;
    switch (choice) {
    case 0: text = PORTAL_URL; break;
    case 1: text = "about:"; break;
    case 2: text = ""; break;
    // If Other is already shown, the field holds the newest text, and NULL keeps the older copy
    // from replacing it.
    default: text = data->shownChoice == CHOICE_OTHER ? nullptr : data->otherText->c_str(); break;
    }
    if (text)
        SetAttrs(data->homeField, MUIA_NoNotify, TRUE, MUIA_String_Contents, IPTR(text), TAG_DONE);
    SetAttrs(data->homeField, MUIA_Disabled, choice != CHOICE_OTHER, TAG_DONE);
    data->shownChoice = choice;
}

IPTR on_choice(Hook *hook, APTR, APTR message)
{
    // The first message value is the new active entry, which the notification puts in place of
    // MUIV_TriggerValue.
    apply_choice(static_cast<PrefsGeneralPageData *>(hook->h_Data), LONG(static_cast<IPTR *>(message)[0]));
    return 0;
}

// Either variant starts out locked; apply_choice unlocks the field when Other is the active
// choice.
Object *make_home_field()
{
    CONST_STRPTR url = PrefsEdit_GetString(PREF_HOME_URL, "");
    const IPTR key = IPTR(UBYTE(GUI_GetLabelKey(CatalogStrings[249])));
    if (MUI_CustomClass *urlClass = URLString_GetClass())
        return NewObject(urlClass->mcc_Class, nullptr, MUIA_String_Contents, url, MUIA_CycleChain, TRUE,
                         MUIA_ControlChar, key, MUIA_Disabled, TRUE, MUIA_ShortHelp, CatalogStrings[93], TAG_DONE);
    return MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_String_MaxLen, 256, MUIA_String_Contents,
                         url, MUIA_CycleChain, TRUE, MUIA_ControlChar, key, MUIA_Disabled, TRUE, TAG_DONE);
}

// The label, the check and the spaces of one switch in the Misc grid.
Object *misc(PrefsBindings &b, ULONG id, ULONG label, ULONG help, bool on, bool watched, Object **out = nullptr)
{
    Object *check = PrefsGadget_Help(on ? PrefsGadget_MakeCheckOn(b, id, label) : PrefsGadget_MakeCheck(b, id, label),
                                     help);
    if (watched)
        PrefsGadget_WatchChange(check, MUIA_Selected);
    if (out)
        *out = check;
    return PrefsPage_Row({PrefsPage_HSpace(), PrefsPage_Label(label), check, PrefsPage_HSpace()});
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    PrefsBindings b;
    PrefsGadget_FillCatalogArray(g_choices, 638, 4);
    Object *hide = PrefsGadget_Help(PrefsGadget_MakeCheckOn(b, PREF_GENERAL_HIDEANIMATION, 251), 92);
    Object *choice = PrefsGadget_Help(PrefsGadget_MakeCycle(b, g_choices, PREF_GENERAL_HOMEPAGECHOICE, 637), 642);
    Object *field = make_home_field();
    // This field comes from no PrefsGadget maker, so its binding is added by hand.
    if (field)
        b.push_back({field, PREF_HOME_URL, PREFSBIND_STRING, PREFSCHECK_NONE});
    Object *loadOnStart = PrefsGadget_MakeCheckOn(b, PREF_GENERAL_LOADHOMEONSTART, 696);
    Object *smooth = nullptr, *single = nullptr;
    Object *content = PrefsPage_Group({
        PrefsPage_Frame(250, {PrefsPage_LabelRow(251, hide)}),
        PrefsPage_Frame(248, {PrefsPage_Row({PrefsPage_HSpace(), PrefsPage_Label(637), choice, field,
                                             PrefsPage_HSpace()}),
                              PrefsPage_LabelRow(696, loadOnStart)}),
        PrefsPage_Frame(258,
                        {misc(b, PREF_GENERAL_BORDERSCROLLERS, 550, 94, true, true),
                         misc(b, PREF_GENERAL_SAVEONEXIT, 267, 95, true, false),
                         misc(b, PREF_GENERAL_ERRORREQUESTERS, 694, 96, true, false),
                         misc(b, PREF_GENERAL_CLOCK, 797, 0, true, true),
                         misc(b, PREF_GENERAL_SINGLEWINDOW, 799, 0, false, false, &single),
                         misc(b, PREF_GENERAL_SMOOTHSCROLL, 798, 0, true, false, &smooth)},
                        2),
    });
    // Allocated before the page exists: on failure here content still has no parent and can be
    // disposed of directly.
    auto *otherText = new (std::nothrow) std::string(PrefsEdit_GetString(PREF_HOME_URL, ""));
    if (!otherText) {
        if (content)
            MUI_DisposeObject(content);
        return 0;
    }
    obj = reinterpret_cast<Object *>(PrefsPage_New(cl, obj, msg, content, b));
    if (!obj) {
        delete otherText;
        return 0;
    }
    // shownChoice starts as Other because the field still holds the stored address. The first
    // apply_choice therefore saves that address or, when Other is active, leaves it in place and
    // just unlocks the field.
    PrefsGeneralPageData *data = data_of(cl, obj);
    *data = {choice, field, smooth, single, LONG(GUI_GetAttr(smooth, MUIA_Selected)), CHOICE_OTHER, otherText, {}};
    data->choiceHook = {on_choice, data};
    apply_choice(data, LONG(GUI_GetAttr(choice, MUIA_Cycle_Active)));
    // The entry set at creation triggers no notification, which is why apply_choice is called by
    // hand above.
    DoMethod(choice, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_CallHook,
             &data->choiceHook, MUIV_TriggerValue);
    return IPTR(obj);
}

// The switches are read and otherText is freed before the superclass call, because that call
// disposes of the gadgets and ends the life of the instance data.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    PrefsGeneralPageData *data = data_of(cl, obj);
    // Smooth scrolling and single-window mode act at once, before Ok; the
    // window puts both back from the store after Cancel.
    const LONG smooth = LONG(GUI_GetAttr(data->smoothScroll, MUIA_Selected));
    Prefs_Globals.smoothScroll = smooth;
    if (smooth != data->smoothAtOpen && App_Object)
        DoMethod(App_Object, MM_App_BroadcastToWindows, MM_Browser_SetSmoothScroll, smooth);
    Prefs_Globals.singleWindow = LONG(GUI_GetAttr(data->singleWindow, MUIA_Selected));
    delete data->otherText;
    data->otherText = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

BOOL PrefsGeneralPageClass_Create()
{
    return PrefsPage_CreateClass(&g_class, sizeof(PrefsGeneralPageData),
                                 PrefsPage_NewDisposeDispatcher<on_New, on_Dispose>);
}

void PrefsGeneralPageClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *PrefsGeneralPageClass_Get() { return g_class; }
