// The Download page: where files go, the download window's habits, and
// the time-out and retries of a transfer.

#include "ui/PrefsDownloadPageClass.h"

#include "core/GUI.h"
#include "core/PrefsGlobals.h"
#include "include/PrefIds.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "ui/PrefsPageClass.h"

namespace {

struct PrefsDownloadPageData {
    Object *timeout;
    Object *retries;
};

MUI_CustomClass *g_class = nullptr;
CONST_STRPTR g_cleanup[4];

PrefsDownloadPageData *data_of(IClass *cl, Object *obj)
{
    return static_cast<PrefsDownloadPageData *>(INST_DATA(cl, obj));
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    PrefsBindings b;
    PrefsGadget_FillCatalogArray(g_cleanup, 525, 3);
    Object *drawer = PrefsGadget_Help(PrefsGadget_MakeFile(b, PREF_DOWNLOAD_DIR, 255, 326, TRUE), 100);
    // The download window closes by itself only when the setting says so.
    Object *autoclose = PrefsGadget_Help(PrefsGadget_MakeCheck(b, PREF_GENERAL_DLAUTOCLOSE, 528), 101);
    Object *cleanup = PrefsGadget_Help(PrefsGadget_MakeCycle(b, g_cleanup, PREF_GENERAL_DLCLEANUP, 524), 102);
    Object *timeout = PrefsGadget_MakeInteger(b, PREF_NET_DLTIMEOUT, 784, Prefs_Globals.downloadTimeout);
    Object *retries = PrefsGadget_MakeInteger(b, PREF_NET_DLRETRIES, 785, Prefs_Globals.downloadRetries);
    Object *content = PrefsPage_Group(
        {PrefsPage_Frame(257, {PrefsPage_Row({PrefsPage_Label(326), drawer}), PrefsPage_LabelRow(528, autoclose),
                               PrefsPage_LabelRow(524, cleanup)}),
         PrefsPage_Frame(783, {PrefsPage_Row({PrefsPage_Label(784), timeout, PrefsPage_Label(785), retries})})});
    obj = reinterpret_cast<Object *>(PrefsPage_New(cl, obj, msg, content, b));
    if (obj)
        *data_of(cl, obj) = {timeout, retries};
    return IPTR(obj);
}

// The two numbers act at once, before Ok; the window puts them back from
// the store after Cancel.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    PrefsDownloadPageData *data = data_of(cl, obj);
    Prefs_Globals.downloadTimeout = LONG(GUI_GetAttr(data->timeout, MUIA_String_Integer));
    Prefs_Globals.downloadRetries = LONG(GUI_GetAttr(data->retries, MUIA_String_Integer));
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

BOOL PrefsDownloadPageClass_Create()
{
    return PrefsPage_CreateClass(&g_class, sizeof(PrefsDownloadPageData),
                                 PrefsPage_NewDisposeDispatcher<on_New, on_Dispose>);
}

void PrefsDownloadPageClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *PrefsDownloadPageClass_Get() { return g_class; }
