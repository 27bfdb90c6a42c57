// The status-bar clock.

#include "ui/ClockClass.h"

#include <cstdio>

#include "core/GUI.h"
#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/ContextMenu.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MenustripClass.h"

namespace {

// Shows the time as a row of small text objects, brought up to date by a one-second timer. on_New
// builds the texts and the context menu, on_Setup hands the timer node to the application and
// on_Cleanup takes it back, and between them each tick reads the time through now() and writes it
// into the texts. Turning the seconds on or off, from the menu or by method, goes through
// on_ShowSeconds, which changes the row, the menu's check mark and the stored setting together.
struct ClockData {
    ULONG showSeconds;
    LONG lastHour;    // -1: not written yet
    LONG lastMinute;  // -1: not written yet
    // The application keeps the address of this node while it is registered, so it must be removed
    // before the instance data goes.
    MUI_InputHandlerNode tick;
    // Not a child of the group: the clock disposes of it itself. NULL when it could not be made.
    Object *contextMenu;
    Object *inner;    // the horizontal group of the texts
    Object *hours;
    Object *colon;
    Object *minutes;
    Object *secondColon;  // only while the seconds are shown
    Object *seconds;
};

// The user data of the menu item, by which the choice is recognised and the check mark is set.
constexpr IPTR MENU_SECONDS = 1;

MUI_CustomClass *g_class = nullptr;
// When set, takes the place of the system clock; NULL goes back to local time.
ClockTimeSource g_timeSource = nullptr;

ClockData *data_of(IClass *cl, Object *obj) { return static_cast<ClockData *>(INST_DATA(cl, obj)); }

Object *make_text(CONST_STRPTR text)
{
    return MUI_NewObject("Text.mui", MUIA_Text_SetMax, TRUE, MUIA_Font, MUIV_Font_Tiny, MUIA_Text_Contents, text,
                         TAG_DONE);
}

void set_text(Object *obj, CONST_STRPTR text) { SetAttrs(obj, MUIA_Text_Contents, text, TAG_DONE); }

// Pads to two digits, so 7 becomes "07" and the row keeps its length.
void set_number(Object *obj, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    set_text(obj, text);
}

void now(struct tm *out)
{
    if (g_timeSource) {
        g_timeSource(out);
        return;
    }
    const time_t seconds = time(nullptr);
    localtime_r(&seconds, out);
}

// The item starts with the mark that fits the setting; MENUTOGGLE makes it one that can be
// switched off again.
Object *make_menu(bool checked)
{
    const NewMenu menu[] = {
        {NM_TITLE, "Clock", nullptr, 0, 0, nullptr},
        {NM_ITEM, "Show seconds", nullptr, UWORD(CHECKIT | MENUTOGGLE | (checked ? CHECKED : 0)), 0,
         reinterpret_cast<APTR>(MENU_SECONDS)},
        {NM_END, nullptr, nullptr, 0, 0, nullptr},
    };
    return MUI_MakeMenustrip(menu);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    const bool seconds = Prefs_GetInt(PREF_GENERAL_CLOCKSECONDS, 0) != 0;
    Object *hours = make_text("00");
    Object *colon = make_text(":");
    Object *minutes = make_text("00");
    Object *inner = hours && colon && minutes
                        ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Frame,
                                        MUIV_Frame_Text, MUIA_Background, MUII_TextBack, MUIA_Group_Child, hours,
                                        MUIA_Group_Child, colon, MUIA_Group_Child, minutes, TAG_DONE)
                        : nullptr;
    // The menu may fail without harm, the clock then just has none; without the group of texts
    // there is no clock.
    Object *strip = make_menu(seconds);
    if (!inner) {
        for (Object *part : {hours, colon, minutes, strip})
            if (part)
                MUI_DisposeObject(part);
        return 0;
    }
    TagItem tags[] = {{MUIA_Group_Child, IPTR(inner)},
                      {MUIA_ContextMenu, IPTR(strip)},
                      {TAG_MORE, IPTR(msg->ops_AttrList)}};
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    // The strip was passed as an attribute only, so it is still the clock's to free when the
    // superclass fails.
    if (!obj) {
        if (strip)
            MUI_DisposeObject(strip);
        return 0;
    }
    ClockData *data = data_of(cl, obj);
    *data = {};
    // No hour or minute is -1, so the first tick writes both texts.
    data->lastHour = -1;
    data->lastMinute = -1;
    data->tick.ihn_Object = obj;
    data->tick.ihn_Flags = MUIIHNF_TIMER;
    data->tick.ihn_Millis = 1000;
    data->tick.ihn_Method = MM_Clock_Tick;
    data->contextMenu = strip;
    data->inner = inner;
    data->hours = hours;
    data->colon = colon;
    data->minutes = minutes;
    // The clock is made without seconds and then switched, so both ways of getting them share
    // add_seconds. showSeconds is still 0 here, or the call would be taken for no change.
    if (seconds)
        DoMethod(obj, MM_Clock_ShowSeconds, 1);
    // Puts in the right time at once, as the timer starts only with on_Setup.
    DoMethod(obj, MM_Clock_Tick);
    return IPTR(obj);
}

// The pointer is fetched before the superclass call, which frees the instance data holding it.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    if (Object *strip = data_of(cl, obj)->contextMenu)
        MUI_DisposeObject(strip);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_ContextMenuChoice(IClass *cl, Object *obj, const MUIP_ContextMenuChoice *msg)
{
    // Turns round the clock's own state instead of reading the item's mark.
    if (msg->item && GUI_GetAttr(msg->item, MUIA_UserData) == MENU_SECONDS)
        DoMethod(obj, MM_Clock_ShowSeconds, data_of(cl, obj)->showSeconds ? 0 : 1);
    return 0;
}

// MUI gives the object its application only from setup to cleanup, so the timer is added after the
// superclass has set up and removed before it cleans up. A failed setup adds nothing, as no
// cleanup follows it.
IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    if (Object *app = _app(obj))
        DoMethod(app, MUIM_Application_AddInputHandler, &data_of(cl, obj)->tick);
    return TRUE;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    if (Object *app = _app(obj))
        DoMethod(app, MUIM_Application_RemInputHandler, &data_of(cl, obj)->tick);
    return DoSuperMethodA(cl, obj, msg);
}

// Without seconds the colon blinks: shown at even seconds, blank at odd ones. With them it is left
// alone and the seconds text moves instead. Minutes and hours are written only when they change,
// which spares needless redraws.
IPTR on_Tick(IClass *cl, Object *obj)
{
    ClockData *data = data_of(cl, obj);
    struct tm time = {};
    now(&time);
    if (data->showSeconds)
        set_number(data->seconds, time.tm_sec);
    else
        set_text(data->colon, (time.tm_sec & 1) ? " " : ":");
    // Hour and minute apart, so a jump of whole hours shows at once.
    if (time.tm_min != data->lastMinute) {
        set_number(data->minutes, time.tm_min);
        data->lastMinute = time.tm_min;
    }
    if (time.tm_hour != data->lastHour) {
        set_number(data->hours, time.tm_hour);
        data->lastHour = time.tm_hour;
    }
    return 0;
}

// Both texts are made before the group is touched. If either fails, showSeconds stays 0 and the
// row remains as it was.
void add_seconds(ClockData *data)
{
    Object *secondColon = make_text(":");
    Object *seconds = secondColon ? make_text("00") : nullptr;
    if (!seconds) {
        if (secondColon)
            MUI_DisposeObject(secondColon);
        return;
    }
    DoMethod(data->inner, OM_ADDMEMBER, secondColon);
    DoMethod(data->inner, OM_ADDMEMBER, seconds);
    data->secondColon = secondColon;
    data->seconds = seconds;
    data->showSeconds = 1;
    // The last tick may have blanked this colon at an odd second, and on_Tick leaves it alone
    // while the seconds are shown.
    set_text(data->colon, ":");
}

// Called only while the seconds are shown, so both pointers are set. A text must leave the group
// before it is disposed of, or the group would keep a dead child.
void remove_seconds(ClockData *data)
{
    for (Object *part : {data->secondColon, data->seconds}) {
        DoMethod(data->inner, OM_REMMEMBER, part);
        MUI_DisposeObject(part);
    }
    data->secondColon = data->seconds = nullptr;
    data->showSeconds = 0;
}

IPTR on_ShowSeconds(IClass *cl, Object *obj, const MP_Clock_ShowSeconds *msg)
{
    ClockData *data = data_of(cl, obj);
    // Values other than 0 and 1 are ignored, as is a request for the present state. The latter
    // matters: a second add would lose the pointers to the first pair.
    if (msg->show > 1 || (msg->show == 1) == (data->showSeconds != 0))
        return 0;
    // MUI wants changes to a group's children between these two calls; the second one lays the row
    // out again.
    DoMethod(data->inner, MUIM_Group_InitChange);
    if (msg->show)
        add_seconds(data);
    else
        remove_seconds(data);
    DoMethod(data->inner, MUIM_Group_ExitChange);
    // Replaces the "00" of a new seconds text at once instead of up to a second later.
    DoMethod(obj, MM_Clock_Tick);
    // The pop-up menu does not move the check mark itself.
    if (data->contextMenu) {
        // Takes the state reached, not the one asked for: if add_seconds failed, the mark stays
        // off.
        DoMethod(data->contextMenu, MUIM_SetUData, MENU_SECONDS, MUIA_Menuitem_Checked, IPTR(data->showSeconds));
        // The setting is saved from the mark read back from the menu; starting at 0, it counts as
        // off if no item answers.
        IPTR checked = 0;
        DoMethod(data->contextMenu, MUIM_GetUData, MENU_SECONDS, MUIA_Menuitem_Checked, &checked);
        Prefs_SetInt(PREF_GENERAL_CLOCKSECONDS, checked ? 1 : 0);
    }
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MUIM_ContextMenuChoice:
        return on_ContextMenuChoice(cl, obj, reinterpret_cast<MUIP_ContextMenuChoice *>(msg));
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MM_Clock_Tick: return on_Tick(cl, obj);
    case MM_Clock_ShowSeconds: return on_ShowSeconds(cl, obj, reinterpret_cast<MP_Clock_ShowSeconds *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL Clock_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, sizeof(ClockData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void Clock_DeleteClass()
{
    // The pointer is cleared only when MUI has really deleted the class, which it does not while
    // clocks exist.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *Clock_GetClass() { return g_class; }

void Clock_SetTimeSource(ClockTimeSource source) { g_timeSource = source; }

// Joins the texts from left to right, giving "12:34" or "12:34:56", or "12 34" while the colon is
// blank. The seconds pointers are NULL when not shown and are passed over.
std::string Clock_Shown(Object *clock)
{
    if (!clock || !g_class)
        return std::string();
    ClockData *data = data_of(g_class->mcc_Class, clock);
    std::string shown;
    for (Object *part : {data->hours, data->colon, data->minutes, data->secondColon, data->seconds})
        if (part)
            if (auto text = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(part, MUIA_Text_Contents)))
                shown += text;
    return shown;
}
