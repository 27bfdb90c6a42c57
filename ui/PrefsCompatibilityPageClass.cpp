// The Compatibility page: the program's own identity, and the three
// identities it may pretend to have (User-Agent and the navigator names).

#include "ui/PrefsCompatibilityPageClass.h"

#include <cstdio>

#include "core/System.h"
#include "include/PrefIds.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "ui/PrefsPageClass.h"

namespace {

// Builds a two-column page whose first row shows the real identity as framed text and whose other
// three rows hold editable strings bound to settings. on_New does the work: it formats the shared
// text buffers, collects the cells in label and content pairs, and gives them to PrefsPage_New
// with the bindings.
constexpr ULONG FIELD_LENGTH = 63;

MUI_CustomClass *g_class = nullptr;
char g_realAgent[160];
char g_realVersion[128];

Object *framed(CONST_STRPTR text, ULONG help)
{
    Object *shown = PrefsPage_Text(text);
    PrefsPage_Set(shown, MUIA_Frame, MUIV_Frame_Text);
    PrefsPage_Set(shown, MUIA_Background, MUII_TextBack);
    return PrefsGadget_Help(shown, help);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    PrefsBindings b;
    // The version text comes first because the agent text below contains it. Both are cut to fit
    // their buffers, at 127 and 159 characters.
    std::snprintf(g_realVersion, sizeof g_realVersion, "3.3.123 (%s; %s)", System_OSName(), System_ProcessorText());
    std::snprintf(g_realAgent, sizeof g_realAgent, "AmigaTrevane/%s", g_realVersion);
    std::vector<Object *> cells = {
        PrefsPage_Text("Real:"), framed(g_realAgent, 731),
        MUI_NewObject("Rectangle.mui", MUIA_Weight, 0, TAG_DONE),
        PrefsPage_Row({framed("AmigaTrevane", 732), framed("AmigaTrevane", 733), framed(g_realVersion, 734)}),
    };
    static const CONST_STRPTR rowLabels[] = {"_1", "_2", "_3"};
    // The three settings of a kind have consecutive ids, so row n adds n to the base id. For n = 1
    // that is PREF_NET_SPOOFAGENT + 1, with the label "_2" and the control character '2'.
    for (ULONG n = 0; n < 3; ++n) {
        Object *agent = PrefsGadget_Help(
            PrefsGadget_MakeString(b, PREF_NET_SPOOFAGENT + n, FIELD_LENGTH, 0, "", PREFSCHECK_HEADER), 731);
        PrefsPage_Set(agent, MUIA_ControlChar, IPTR('1' + n));
        Object *appName = PrefsGadget_Help(PrefsGadget_MakeString(b, PREF_NET_SPOOFAPPNAME + n, FIELD_LENGTH, 0), 732);
        Object *codeName =
            PrefsGadget_Help(PrefsGadget_MakeString(b, PREF_NET_SPOOFCODENAME + n, FIELD_LENGTH, 0), 733);
        Object *version = PrefsGadget_Help(PrefsGadget_MakeString(b, PREF_NET_SPOOFVERSION + n, FIELD_LENGTH, 0), 734);
        // Four cells make two grid lines: the label and the agent, then an empty rectangle that
        // fills the label column so the three names stand under the agent.
        cells.insert(cells.end(), {MUI_MakeObject(MUIO_Label, rowLabels[n], 0), agent,
                                   MUI_NewObject("Rectangle.mui", MUIA_Weight, 0, TAG_DONE),
                                   PrefsPage_Row({appName, codeName, version})});
    }
    return PrefsPage_New(cl, obj, msg, PrefsPage_Frame(730, {PrefsPage_Group(cells, FALSE, 2)}), b);
}

}  // namespace

BOOL PrefsCompatibilityPageClass_Create()
{
    return PrefsPage_CreateClass(&g_class, 4, PrefsPage_NewOnlyDispatcher<on_New>);
}

void PrefsCompatibilityPageClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *PrefsCompatibilityPageClass_Get() { return g_class; }
