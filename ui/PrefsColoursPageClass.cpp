// The Colours page: the four default pens of pages.

#include "ui/PrefsColoursPageClass.h"

#include "include/PrefIds.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "ui/PrefsPageClass.h"

namespace {

// Builds the settings page that edits four page pens, each tied to its stored setting through the
// PrefsBindings that on_New fills and PrefsPage_New receives. The page has no instance data or
// methods of its own beyond creation. The class pointer is NULL before
// PrefsColoursPageClass_Create.
MUI_CustomClass *g_class = nullptr;

Object *pen(PrefsBindings &b, ULONG id, ULONG label)
{
    Object *gadget = PrefsGadget_MakePen(b, id, label);
    PrefsGadget_WatchChange(gadget, MUIA_Pendisplay_Spec);
    return gadget;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    PrefsBindings b;
    // Nothing reads this switch; it shows its value and cannot be changed.
    Object *ignore = PrefsGadget_MakeCheck(b, PREF_GENERAL_IGNOREPAGECOLOURS, 0);
    PrefsPage_Set(ignore, MUIA_Disabled, TRUE);
    // Labels and pens alternate to fill two columns, so the eight objects make four rows. An
    // object added without its partner would shift the ones after it.
    Object *pens = PrefsPage_Group({PrefsPage_Label(269), pen(b, PREF_COLOUR_BACKGROUND, 269), PrefsPage_Label(270),
                                    pen(b, PREF_COLOUR_TEXT, 270), PrefsPage_Label(271), pen(b, PREF_COLOUR_LINK, 271),
                                    PrefsPage_Label(272), pen(b, PREF_COLOUR_VISITED, 272)},
                                   FALSE, 2);
    Object *content = PrefsPage_Frame(
        268, {pens, PrefsPage_HBar(),
              PrefsPage_Row({PrefsPage_HSpace(), ignore, PrefsPage_Label(273), PrefsPage_HSpace()})});
    return PrefsPage_New(cl, obj, msg, content, b);
}

}  // namespace

BOOL PrefsColoursPageClass_Create()
{
    return PrefsPage_CreateClass(&g_class, 4, PrefsPage_NewOnlyDispatcher<on_New>);
}

void PrefsColoursPageClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *PrefsColoursPageClass_Get() { return g_class; }
