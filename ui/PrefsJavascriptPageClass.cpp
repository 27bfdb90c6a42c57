// The Javascript page: scripts on or off, and what happens to their
// errors.

#include "ui/PrefsJavascriptPageClass.h"

#include "core/GUI.h"
#include "include/PrefIds.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/PrefsPageClass.h"

namespace {

// Builds four gadgets tied to settings, lays them out in two frames and gives the layout and the
// bindings to PrefsPage_New, which makes the page object. From then on the shared page class holds
// the bindings and writes the settings back at disposal, so on_New is the one handler needed here.
// A notification from the logging checkbox keeps the log file gadget locked while logging is off.
MUI_CustomClass *g_class = nullptr;

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    PrefsBindings b;
    Object *enable = PrefsGadget_Help(PrefsGadget_MakeCheckOn(b, PREF_JS_ENABLE, 389), 160);
    Object *warn = PrefsGadget_Help(PrefsGadget_MakeCheckOn(b, PREF_JS_WARNERRORS, 391), 161);
    Object *log = PrefsGadget_Help(PrefsGadget_MakeCheck(b, PREF_JS_LOGERRORS, 392), 162);
    Object *file = PrefsGadget_MakeFile(b, PREF_JS_LOGFILE, 255, 392, FALSE);
    Object *content = PrefsPage_Group(
        {PrefsPage_Frame(388, {PrefsPage_LabelRow(389, enable)}),
         PrefsPage_Frame(390, {PrefsPage_LabelRow(391, warn), PrefsPage_Row({PrefsPage_Label(392), log, file})})});
    obj = reinterpret_cast<Object *>(PrefsPage_New(cl, obj, msg, content, b));
    if (obj) {
        // The file stays stored while logging is off; it only cannot be edited.
        PrefsPage_Set(file, MUIA_Disabled, !GUI_GetAttr(log, MUIA_Selected));
        // The notification covers later changes, the call above the state at opening. Ticking log
        // triggers with TRUE, so the file gadget gets MUIA_Disabled FALSE.
        DoMethod(log, MUIM_Notify, MUIA_Selected, MUIV_EveryTime, file, 3, MUIM_Set, MUIA_Disabled,
                 MUIV_NotTriggerValue);
    }
    return IPTR(obj);
}

}  // namespace

BOOL PrefsJavascriptPageClass_Create()
{
    return PrefsPage_CreateClass(&g_class, 4, PrefsPage_NewOnlyDispatcher<on_New>);
}

void PrefsJavascriptPageClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *PrefsJavascriptPageClass_Get() { return g_class; }
