// The Hyperlinks page: underlining, and how long followed links stay
// marked (with a button that forgets them all now).

#include "ui/PrefsHyperlinksPageClass.h"

#include "core/GUI.h"
#include "include/PrefIds.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/PrefsPageClass.h"

namespace {

// The main loop's id that flushes the URL history.
constexpr IPTR RETURNID_FLUSH_HISTORY = 6;
// The history's own expiry when the setting is absent.
constexpr LONG DEFAULT_EXPIRY_DAYS = 30;

MUI_CustomClass *g_class = nullptr;

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    PrefsBindings b;
    Object *underline = PrefsGadget_Help(PrefsGadget_MakeCheckOn(b, PREF_GENERAL_UNDERLINELINKS, 259), 97);
    PrefsGadget_WatchChange(underline, MUIA_Selected);
    Object *expiry = PrefsGadget_Help(PrefsGadget_MakeInteger(b, PREF_NET_LINKEXPIRY, 260, DEFAULT_EXPIRY_DAYS), 98);
    Object *flush = GUI_MakeHelpButton(262, 99);
    Object *content = PrefsPage_Frame(
        256, {PrefsPage_LabelRow(259, underline),
              PrefsPage_Row({PrefsPage_Label(260), expiry, PrefsPage_Label(261), flush})});
    obj = reinterpret_cast<Object *>(PrefsPage_New(cl, obj, msg, content, b));
    if (obj)
        DoMethod(flush, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID,
                 RETURNID_FLUSH_HISTORY);
    return IPTR(obj);
}

}  // namespace

BOOL PrefsHyperlinksPageClass_Create()
{
    return PrefsPage_CreateClass(&g_class, 4, PrefsPage_NewOnlyDispatcher<on_New>);
}

void PrefsHyperlinksPageClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *PrefsHyperlinksPageClass_Get() { return g_class; }
