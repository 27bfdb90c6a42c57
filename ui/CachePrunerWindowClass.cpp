// The cache pruner window.

#include "ui/CachePrunerWindowClass.h"

#include <algorithm>

#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/CachePruner.h"
#include "net/DiskCache.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/AppClass.h"

namespace {

// Runs the cache pruner's window as a MUI subclass. on_New builds the gadgets from the current
// cache size and registers the window with the pruner; a press of the button returns as
// MM_Pruner_StartStop, which starts or stops a run. The remaining MM_Pruner_ methods bring gauge,
// slider, button and status text up to date. g_window holds the window that CachePrunerWindow_Open
// shows again on later calls, until on_Dispose cuts its ties with the pruner and clears it. The
// class must be made before the first open.
struct CachePrunerWindowData {
    // The gadgets belong to the window's root group and go with it; these pointers are not freed
    // here.
    Object *button;
    Object *gauge;
    Object *slider;
    Object *status;
    LONG maxKB;  // PREF_CACHE_DISKSIZE when the window was made
};

MUI_CustomClass *g_class = nullptr;
Object *g_window = nullptr;

CachePrunerWindowData *data_of(IClass *cl, Object *obj)
{
    return static_cast<CachePrunerWindowData *>(INST_DATA(cl, obj));
}

void set(Object *obj, IPTR attribute, IPTR value) { SetAttrs(obj, attribute, value, TAG_DONE); }

// Whole KB, rounded down: 2047 bytes count as 1. A negative size is raised to 0 first, as it would
// turn into a huge unsigned value.
IPTR total_kb() { return IPTR(std::max<int64_t>(0, DiskCache_TotalSize()) / 1024); }

// The gauge has room for the larger of limit and current size, the slider goes up to the smaller.
// With a limit of 8192 and 3000 KB in use, the gauge shows 3000 of 8192 and the slider runs from 0
// to 3000, set to 1500; with 10000 KB in use, the gauge ends at 10000 and the slider at 8192, set
// to 4096.
IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    const LONG maxKB = Prefs_GetInt(PREF_CACHE_DISKSIZE, 8192);
    const IPTR total = total_kb();
    const IPTR sliderMax = std::min<IPTR>(total, IPTR(std::max<LONG>(maxKB, 0)));
    // A run may already be going when the window is made, so slider, status and button start in
    // the matching state.
    const BOOL running = CachePruner_IsRunning();

    Object *gauge = MUI_NewObject("Gauge.mui", MUIA_Gauge_Horiz, TRUE, MUIA_Gauge_Max,
                                  std::max<IPTR>(IPTR(std::max<LONG>(maxKB, 0)), total), MUIA_Gauge_Current, total,
                                  MUIA_Gauge_InfoText, CatalogStrings[MSG_K_USED], TAG_DONE);
    Object *label = MUI_NewObject("Text.mui", MUIA_Text_Contents, CatalogStrings[MSG_PRUNE_TO], TAG_DONE);
    Object *slider = MUI_NewObject("Slider.mui", MUIA_Numeric_Min, 0, MUIA_Numeric_Max, sliderMax,
                                   MUIA_Numeric_Value, sliderMax / 2, MUIA_Disabled, running, TAG_DONE);
    Object *status = MUI_NewObject(
        "Text.mui", MUIA_Frame, MUIV_Frame_Text, MUIA_Text_Contents,
        CatalogStrings[running ? MSG_CACHE_PRUNING_ALREADY_IN : MSG_READY_726], TAG_DONE);
    Object *button = GUI_MakeButton(running ? MSG_STOP_719 : MSG_START);
    Object *row = label && slider
                      ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, label,
                                      MUIA_Group_Child, slider, TAG_DONE)
                      : nullptr;
    Object *root = gauge && row && status && button
                       ? MUI_NewObject("Group.mui", MUIA_Group_Child, gauge, MUIA_Group_Child, row,
                                       MUIA_Group_Child, status, MUIA_Group_Child, button, TAG_DONE)
                       : nullptr;
    // Label and slider are disposed of singly only when there is no row, since a row takes its
    // children along.
    if (!root) {
        // Whatever was made and not taken by a group.
        for (Object *part : {gauge, status, button, row ? nullptr : label, row ? nullptr : slider, row})
            if (part)
                MUI_DisposeObject(part);
        return 0;
    }
    // The caller's own attributes are chained on through TAG_MORE.
    TagItem tags[] = {
        {MUIA_Window_Title, IPTR(CatalogStrings[MSG_TREVANE_CACHE_PRUNER])},
        {MUIA_Window_ID, CACHEPRUNERWINDOW_ID},
        {MUIA_Window_RootObject, IPTR(root)},
        {MUIA_Window_DefaultObject, IPTR(button)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    // The instance data exists only after the superclass has made the object, which is why the
    // gadgets were kept in locals until now.
    CachePrunerWindowData *data = data_of(cl, obj);
    *data = {button, gauge, slider, status, maxKB};
    // MUIA_Pressed turning FALSE is the release of the button, so the action comes at the end of a
    // click.
    DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MM_Pruner_StartStop);
    // Closing only hides the window; object and gadgets remain for the next
    // CachePrunerWindow_Open.
    DoMethod(obj, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, obj, 3, MUIM_Set, MUIA_Window_Open, FALSE);
    // Registered last: the methods the pruner calls use the gadget pointers without checking them.
    CachePruner_SetWindow(obj);
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    // No call may reach the window once it is gone: the pruner is told
    // first, a run is stopped, and what was queued meanwhile is dropped.
    if (CachePruner_GetWindow() == obj)
        CachePruner_SetWindow(nullptr);
    CachePruner_Stop();
    MethodQueue_Forget(obj);
    if (g_window == obj)
        g_window = nullptr;
    // The superclass goes last because it frees the object and its instance data.
    return DoSuperMethodA(cl, obj, msg);
}

// Locks the slider during a run and lets the button name the action it now offers. on_StartStop
// also calls it directly, to switch the look without waiting for a queued message.
IPTR on_Done(IClass *cl, Object *obj, const MP_Pruner_Done *msg)
{
    CachePrunerWindowData *data = data_of(cl, obj);
    set(data->slider, MUIA_Disabled, msg->running ? TRUE : FALSE);
    set(data->button, MUIA_Text_Contents, IPTR(CatalogStrings[msg->running ? MSG_STOP_719 : MSG_START]));
    return 0;
}

IPTR on_StartStop(IClass *cl, Object *obj)
{
    CachePrunerWindowData *data = data_of(cl, obj);
    if (!CachePruner_IsRunning()) {
        set(data->button, MUIA_Disabled, TRUE);
        set(data->status, MUIA_Text_Contents, IPTR(CatalogStrings[MSG_PREPARING_TO_READ_CACHE]));
        MP_Pruner_Done running = {MM_Pruner_Done, 1};
        on_Done(cl, obj, &running);
        // The slider counts KB, the target bytes. Widening before the multiplication keeps large
        // values whole: 4194304 KB is 4 GB, more than 32 bits hold. The target is set before the
        // start so that the run begins with it.
        CachePruner_SetTarget(int64_t(GUI_GetAttr(data->slider, MUIA_Numeric_Value)) * 1024);
        // The window already looks busy at this point, so a failed start has to switch it back.
        if (!CachePruner_Start()) {
            App_Beep();
            MP_Pruner_Done idle = {MM_Pruner_Done, 0};
            on_Done(cl, obj, &idle);
        }
        set(data->button, MUIA_Disabled, FALSE);
    } else {
        CachePruner_Stop();
        MP_Pruner_Done idle = {MM_Pruner_Done, 0};
        on_Done(cl, obj, &idle);
    }
    return 0;
}

// One number serves twice: as the gauge's level and, when setSliderMax is set, as the new upper
// end of the slider.
IPTR on_Progress(IClass *cl, Object *obj, const MP_Pruner_Progress *msg)
{
    CachePrunerWindowData *data = data_of(cl, obj);
    set(data->gauge, MUIA_Gauge_Current, msg->kbytes);
    if (msg->setSliderMax)
        set(data->slider, MUIA_Numeric_Max, msg->kbytes);
    return 0;
}

IPTR on_Status(IClass *cl, Object *obj, const MP_Pruner_Status *msg)
{
    set(data_of(cl, obj)->status, MUIA_Text_Contents, IPTR(msg->text));
    return 0;
}

IPTR on_Size(IClass *cl, Object *obj, const MP_Pruner_Size *msg)
{
    CachePrunerWindowData *data = data_of(cl, obj);
    // The gauge's range only grows here: from 8192, a size of 9000 raises it to 9000, and a later
    // 5000 leaves it there. It is raised before the level is set, so the level lies within it. The
    // slider does follow downwards, but stays within the limit read when the window was made.
    if (msg->kbytes > GUI_GetAttr(data->gauge, MUIA_Gauge_Max))
        set(data->gauge, MUIA_Gauge_Max, msg->kbytes);
    set(data->gauge, MUIA_Gauge_Current, msg->kbytes);
    set(data->slider, MUIA_Numeric_Max, std::min<IPTR>(msg->kbytes, IPTR(std::max<LONG>(data->maxKB, 0))));
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MM_Pruner_Done: return on_Done(cl, obj, reinterpret_cast<MP_Pruner_Done *>(msg));
    case MM_Pruner_StartStop: return on_StartStop(cl, obj);
    case MM_Pruner_Progress: return on_Progress(cl, obj, reinterpret_cast<MP_Pruner_Progress *>(msg));
    case MM_Pruner_Status: return on_Status(cl, obj, reinterpret_cast<MP_Pruner_Status *>(msg));
    case MM_Pruner_Size: return on_Size(cl, obj, reinterpret_cast<MP_Pruner_Size *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL CachePrunerWindowClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(CachePrunerWindowData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void CachePrunerWindowClass_Delete()
{
    // MUI refuses to delete a class that still has objects; the pointer is then kept, so a later
    // call can try again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *CachePrunerWindowClass_Get() { return g_class; }

Object *CachePrunerWindow_Open()
{
    if (!g_window && g_class && App_Object) {
        // From OM_ADDMEMBER on, the application owns the window and disposes of it with its other
        // members; g_window is just a reference.
        g_window = NewObject(g_class->mcc_Class, nullptr, TAG_DONE);
        if (g_window)
            DoMethod(App_Object, OM_ADDMEMBER, g_window);
    }
    if (!g_window) {
        App_Beep();
        return nullptr;
    }
    set(g_window, MUIA_Window_Open, TRUE);
    return g_window;
}

Object *CachePrunerWindow_Part(Object *window, ULONG index)
{
    if (!window || !g_class)
        return nullptr;
    // The window must be an object of this class: its instance data is located by the class
    // offset, with no check.
    CachePrunerWindowData *data = data_of(g_class->mcc_Class, window);
    switch (index) {
    case 0: return data->gauge;
    case 1: return data->slider;
    case 2: return data->status;
    case 3: return data->button;
    default: return nullptr;
    }
}
