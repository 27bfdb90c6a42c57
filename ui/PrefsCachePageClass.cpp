// The Cache page: the disk cache (drawer, size, clean-ups, verification)
// and the memory cache, each with a button that empties it now.

#include "ui/PrefsCachePageClass.h"

#include "core/GUI.h"
#include "include/AppIds.h"
#include "include/PrefIds.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/AppClass.h"
#include "ui/PrefsPageClass.h"

namespace {

// Builds the page's gadgets, ties the setting gadgets to their preference ids through one
// PrefsBindings record, and hands the finished tree and the record to PrefsPage_New. The class
// keeps no data of its own and supplies only on_New; the two flush buttons bypass the bindings and
// message the application directly.
MUI_CustomClass *g_class = nullptr;
// Three labels and a closing null. Static, because the cycle gadget goes on reading the array
// after on_New has returned.
CONST_STRPTR g_verify[4];

Object *flush_button(ULONG label, ULONG help, IPTR which)
{
    Object *button = GUI_MakeHelpButton(label, help);
    // Fires on release and takes effect at once, whether or not the settings are saved later. The
    // 2 counts the method and its argument, which names the cache to flush.
    if (button)
        DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 2, MM_App_FlushCache, which);
    return button;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    PrefsBindings b;
    // Must be filled before the cycle gadget below is made from it.
    PrefsGadget_FillCatalogArray(g_verify, 307, 3);
    Object *disk = PrefsGadget_Help(PrefsGadget_MakeInteger(b, PREF_CACHE_DISKSIZE, 302), 121);
    PrefsPage_Set(disk, MUIA_Weight, 50);
    Object *days = PrefsGadget_Help(PrefsGadget_MakeInteger(b, PREF_CLEANUP_DAYS, 549), 123);
    Object *drawer = PrefsGadget_Help(PrefsGadget_MakeFile(b, PREF_CACHE_DIR, 255, 301, TRUE), 120);
    Object *verify = PrefsGadget_Help(PrefsGadget_MakeCycle(b, g_verify, PREF_CACHE_VERIFY, 306), 124);
    Object *memory = PrefsGadget_Help(PrefsGadget_MakeInteger(b, PREF_CACHE_MEMSIZE, 302), 125);
    PrefsPage_Set(memory, MUIA_Weight, 50);
    Object *images = PrefsGadget_Help(PrefsGadget_MakeCheck(b, PREF_CACHE_IMAGES, 433), 127);
    // Labels and gadgets alternate to fill the two columns of each frame; a gadget with companions
    // is wrapped in a row so that it still counts as one cell.
    Object *content = PrefsPage_Group({
        PrefsPage_Frame(300,
                        {PrefsPage_Label(301), drawer, PrefsPage_Label(302),
                         PrefsPage_Row({disk, PrefsPage_Label(303), flush_button(304, 122, APP_FLUSH_PRUNER)}),
                         PrefsPage_Label(549), PrefsPage_Row({days, PrefsPage_Label(306), verify})},
                        2),
        PrefsPage_Frame(305,
                        {PrefsPage_Label(302),
                         PrefsPage_Row({memory, PrefsPage_Label(303), flush_button(630, 126, APP_FLUSH_MEMORY)}),
                         PrefsPage_Label(433), PrefsPage_Row({images, PrefsPage_HSpace()})},
                        2),
    });
    return PrefsPage_New(cl, obj, msg, content, b);
}

}  // namespace

BOOL PrefsCachePageClass_Create()
{
    return PrefsPage_CreateClass(&g_class, 4, PrefsPage_NewOnlyDispatcher<on_New>);
}

void PrefsCachePageClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *PrefsCachePageClass_Get() { return g_class; }
