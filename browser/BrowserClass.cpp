#include "browser/BrowserClass.h"

#include <new>

#include "browser/BrowserData.h"
#include "browser/HistoryListClass.h"

namespace {

MUI_CustomClass *g_class = nullptr;
BrowserHooks g_hooks = {};
Object *g_active = nullptr;
Object *g_activeTop = nullptr;
Object *g_main = nullptr;

IPTR browser_dispatch(IClass *cl, Object *obj, Msg msg) { return DoSuperMethodA(cl, obj, msg); }

}  // namespace

void Browser_SetHooks(const BrowserHooks *hooks) { g_hooks = hooks ? *hooks : BrowserHooks{}; }
const BrowserHooks *Browser_Hooks() { return &g_hooks; }

BOOL BrowserClass_Create()
{
    if (g_class)
        return TRUE;
    g_class = MUI_CreateCustomClass(nullptr, reinterpret_cast<CONST_STRPTR>("Group.mui"), nullptr,
                                    sizeof(BrowserData), browser_dispatch);
    return g_class != nullptr;
}

void BrowserClass_Delete()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *BrowserClass_Get() { return g_class; }

Object *Browser_ActiveObject() { return g_active; }
Object *Browser_ActiveTop() { return g_activeTop; }
Object *Browser_MainWindow() { return g_main; }

BOOL Browser_IsBrowser(Object *obj) { return obj && g_class && MUI_IsKindOf(obj, g_class->mcc_Class); }

BrowserData *Browser_Data(Object *obj)
{
    return Browser_IsBrowser(obj) ? static_cast<BrowserData *>(INST_DATA(g_class->mcc_Class, obj)) : nullptr;
}
