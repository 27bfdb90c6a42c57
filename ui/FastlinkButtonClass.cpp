// One fastlink button: label, bubble help, dragging and drops.

#include "ui/FastlinkButtonClass.h"

#include <cstdio>
#include <string>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/PrefsEdit.h"
#include "core/Time.h"
#include "include/AppIds.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "include/UIIds.h"
#include "net/URLHistory.h"
#include "platform/base/TagItem.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Shows one stored fastlink as a text button and lets links be dropped on it. The button holds
// only an index; the Fastlink_ functions at the end map it to setting ids and read or write the
// label and URL there. A drop changes the settings first and then calls refresh, which reads the
// label back into the button. Texts got from the settings last only until the next write, so
// on_DragDrop copies them before it stores anything.
constexpr char NO_TITLE[] = "[No Title]";

// The texts are looked up at each use, so no pointer kept here can go stale when a setting
// changes.
struct FastlinkButtonData {
    LONG index;  // n
};

MUI_CustomClass *g_class = nullptr;
// The last bubble text (the window shows it before asking for another).
std::string g_help;

FastlinkButtonData *data_of(IClass *cl, Object *obj) { return static_cast<FastlinkButtonData *>(INST_DATA(cl, obj)); }

std::string text_or_empty(CONST_STRPTR text) { return text ? reinterpret_cast<const char *>(text) : ""; }

// Works in two passes: the first snprintf only measures, the second writes. The buffer has one
// byte more for the terminating zero, which the last resize cuts off. The arguments must fit the
// conversions in the catalog's pattern in type and order, which the compiler cannot check.
template <typename... Args>
std::string format(ULONG number, Args... args)
{
    const char *pattern = reinterpret_cast<const char *>(CatalogStrings[number]);
    int length = std::snprintf(nullptr, 0, pattern, args...);
    // A negative length is a formatting error and 0 an empty result; both give an empty string.
    if (length <= 0)
        return std::string();
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, args...);
    text.resize(size_t(length));
    return text;
}

IPTR get_attr(Object *obj, IPTR attribute)
{
    IPTR value = 0;
    return obj && GetAttr(attribute, obj, &value) ? value : 0;
}

void refresh(Object *obj, LONG index)
{
    CONST_STRPTR label = Fastlink_Label(index);
    SetAttrs(obj, MUIA_Text_Contents, IPTR(label ? label : ""), TAG_DONE);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    TagItem tags[] = {
        {MUIA_Frame, MUIV_Frame_Button},
        {MUIA_Background, MUII_ButtonBack},
        {MUIA_InputMode, MUIV_InputMode_RelVerify},
        {MUIA_Font, MUIV_Font_Tiny},
        {MUIA_Draggable, TRUE},
        {MUIA_Text_PreParse, IPTR("\033c")},
        {MUIA_Text_Literal, TRUE},
        {MUIA_CycleChain, 1},
        {MUIA_Weight, 1},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    FastlinkButtonData *data = data_of(cl, obj);
    // Instance data exists only after the superclass has made the object, so the index is set here
    // and the label filled in afterwards. The cast through SIPTR keeps the sign of a negative
    // index.
    data->index = LONG(SIPTR(GetTagData(MA_FastlinkButton_Index, 0, msg->ops_AttrList)));
    refresh(obj, data->index);
    return IPTR(obj);
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    FastlinkButtonData *data = data_of(cl, obj);
    switch (msg->opg_AttrID) {
    // An absent URL is answered with TRUE and a null value, so whoever asks must test the value as
    // well as the result.
    case MA_Drag_URL: *msg->opg_Storage = IPTR(Fastlink_URL(data->index)); return TRUE;
    case MA_Drag_Title: *msg->opg_Storage = IPTR(Fastlink_Label(data->index)); return TRUE;
    case MA_FastlinkButton_Index: *msg->opg_Storage = IPTR(SIPTR(data->index)); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_DragQuery(Object *obj, MUIP_DragQuery *msg)
{
    // A button whose own fastlink has no URL yields null here and is refused as a source.
    return msg->obj != obj && get_attr(msg->obj, MA_Drag_URL) ? MUIV_DragQuery_Accept : MUIV_DragQuery_Refuse;
}

IPTR on_CreateShortHelp(IClass *cl, Object *obj)
{
    CONST_STRPTR url = Fastlink_URL(data_of(cl, obj)->index);
    // Only a pointer is returned, so the text has to live on in g_help; the next request from any
    // button replaces it. The history is asked for "" when there is no URL.
    g_help = FastlinkButton_HelpText(url, URLHistory_GetVisitTime(url ? url : ""), Time_Now());
    return IPTR(g_help.c_str());
}

IPTR on_DragDrop(IClass *cl, Object *obj, MUIP_DragDrop *msg)
{
    FastlinkButtonData *data = data_of(cl, obj);
    Object *dragged = msg->obj;
    // Copies: the texts of a fastlink button live in the store, which the
    // writes below replace.
    auto url = reinterpret_cast<CONST_STRPTR>(get_attr(dragged, MA_Drag_URL));
    auto title = reinterpret_cast<CONST_STRPTR>(get_attr(dragged, MA_Drag_Title));
    const std::string droppedURL = text_or_empty(url), droppedTitle = text_or_empty(title);
    // The exchange needs both texts. A fastlink button that lacks its label is treated like any
    // other link: its URL is copied here and its own fastlink stays as it was.
    if (OCLASS(dragged) == cl && url && title) {
        const LONG j = data_of(cl, dragged)->index;
        // This button's texts are saved before the first write. With button 2 dropped on button 5,
        // j is 2: fastlink 2 gets the texts of 5, then fastlink 5 gets the dropped ones.
        const std::string ownURL = text_or_empty(Fastlink_URL(data->index));
        const std::string ownLabel = text_or_empty(Fastlink_Label(data->index));
        (void)Fastlink_Store(j, ownLabel.c_str(), ownURL.c_str());
        (void)Fastlink_Store(data->index, droppedTitle.c_str(), droppedURL.c_str());
        refresh(dragged, j);
    } else {
        (void)Fastlink_Store(data->index, title ? droppedTitle.c_str() : NO_TITLE, droppedURL.c_str());
    }
    refresh(obj, data->index);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_DragQuery: return on_DragQuery(obj, reinterpret_cast<MUIP_DragQuery *>(msg));
    case MUIM_CreateShortHelp: return on_CreateShortHelp(cl, obj);
    case MUIM_DragDrop: return on_DragDrop(cl, obj, reinterpret_cast<MUIP_DragDrop *>(msg));
    case MM_FastlinkButton_Refresh: refresh(obj, data_of(cl, obj)->index); return 0;
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

BOOL store_string(ULONG id, CONST_STRPTR text)
{
    // Null is stored as an empty string, so the old text does not remain in the setting.
    if (!text)
        text = "";
    return PrefsEdit_IsOpen() ? PrefsEdit_SetString(id, text) : Prefs_SetString(id, text);
}

}  // namespace

BOOL FastlinkButton_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Text.mui", nullptr, sizeof(FastlinkButtonData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void FastlinkButton_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
    // This ends the life of the text last handed out for a bubble, so no bubble may still be using
    // it.
    g_help.clear();
}

MUI_CustomClass *FastlinkButton_GetClass() { return g_class; }

std::string FastlinkButton_HelpText(CONST_STRPTR url, int64_t visit, int64_t now)
{
    // The URL may come from a page: its escapes are not the bubble's.
    const std::string shown = text_or_empty(GUI_StripEscapes(url));
    if (visit == 0)
        return format(MSG_THIS_FASTLINK_GOES_TO, shown.c_str());
    const std::string date = text_or_empty(Time_Format(visit));
    // Days are whole periods of 86400 seconds, rounded down: 90000 seconds give 1, 86399 give 0.
    // Without the comparison a visit later than now would give a negative difference, which turns
    // into a huge unsigned number.
    const unsigned days = now > visit ? unsigned((now - visit) / 86400) : 0u;
    return format(MSG_LAST_VISITED_ON_DAYS, shown.c_str(), date.c_str(), days);
}

CONST_STRPTR Fastlink_Label(LONG n)
{
    // The id is the base plus n, so fastlink 3 reads PREF_FASTLINK_LABEL + 3. A negative n is
    // caught before the cast, which would make a huge offset of it.
    return n < 0 ? nullptr : PrefsEdit_GetString(PREF_FASTLINK_LABEL + ULONG(n), nullptr);
}

CONST_STRPTR Fastlink_URL(LONG n) { return n < 0 ? nullptr : PrefsEdit_GetString(PREF_FASTLINK_URL + ULONG(n), nullptr); }

BOOL Fastlink_Store(LONG n, CONST_STRPTR label, CONST_STRPTR url)
{
    if (n < 0)
        return FALSE;
    // Both writes are made before the results are combined; joining the calls with && would skip
    // the label whenever the URL failed.
    BOOL urlStored = store_string(PREF_FASTLINK_URL + ULONG(n), url);
    BOOL labelStored = store_string(PREF_FASTLINK_LABEL + ULONG(n), label);
    return urlStored && labelStored;
}

LONG Fastlink_Count()
{
    // A negative stored count is read as 0, so loops over the fastlinks do not run and an append
    // starts at index 0.
    LONG count = PrefsEdit_GetInt(PREF_FASTLINK_COUNT, FASTLINK_DEFAULT_COUNT);
    return count < 0 ? 0 : count;
}
