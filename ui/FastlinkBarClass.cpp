// The fastlinks bar: appends dropped links as new fastlinks.

#include "ui/FastlinkBarClass.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/App.h"
#include "core/MethodQueue.h"
#include "core/PrefsEdit.h"
#include "include/AppIds.h"
#include "include/PrefIds.h"
#include "net/URL.h"
#include "platform/base/Latin1.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "ui/FastlinkButtonClass.h"

namespace {

// Turns a link dropped on the bar into a fastlink at the end of the stored list. The query accepts
// an object that offers a URL; the drop copies its texts, finds a label, looks for a duplicate,
// and then stores the fastlink and the raised count. No button is made here: a queued broadcast
// has the windows rebuild their bars from the settings.
constexpr size_t HOST_MAX = 127;

MUI_CustomClass *g_class = nullptr;

// Gives null both when the object lacks the attribute and when its value is null, so the query and
// the drop judge an object alike.
CONST_STRPTR dragged_text(Object *obj, IPTR attribute)
{
    IPTR value = 0;
    return obj && GetAttr(attribute, obj, &value) ? reinterpret_cast<CONST_STRPTR>(value) : nullptr;
}

bool has_prefix(const std::string &text, const char *prefix)
{
    const size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; i++)
        if (ToLower(UBYTE(text[i])) != UBYTE(prefix[i]))
            return false;
    return true;
}

IPTR on_DragQuery(MUIP_DragQuery *msg)
{
    return dragged_text(msg->obj, MA_Drag_URL) ? MUIV_DragQuery_Accept : MUIV_DragQuery_Refuse;
}

IPTR on_DragDrop(MUIP_DragDrop *msg, Object *obj)
{
    CONST_STRPTR url = dragged_text(msg->obj, MA_Drag_URL);
    if (!url)
        return 0;
    // Copies: a dragged fastlink's texts live in the store.
    const std::string link = url;
    CONST_STRPTR title = dragged_text(msg->obj, MA_Drag_Title);
    std::string label = title ? title : "";
    // An empty title counts as a missing one. The label can still end up empty, when the URL has
    // no host.
    if (label.empty())
        label = FastlinkBar_TitleFromURL(link.c_str());

    const LONG count = Fastlink_Count();
    // URLs are compared exactly, case included. Indices 0 to count - 1 are in use, so the new
    // fastlink goes to index count: with 8 stored it becomes number 8 and the count 9.
    for (LONG i = 0; i < count; i++) {
        CONST_STRPTR other = Fastlink_URL(i);
        if (other && link == other) {
            App_Beep();
            return 0;
        }
    }
    (void)Fastlink_Store(count, label.c_str(), link.c_str());
    (void)(PrefsEdit_IsOpen() ? PrefsEdit_SetInt(PREF_FASTLINK_COUNT, count + 1)
                              : Prefs_SetInt(PREF_FASTLINK_COUNT, count + 1));
    // This bar is rebuilt too: the broadcast runs after the drop is over.
    MethodQueue_Push(App_Object ? App_Object : obj, 2, MM_App_BroadcastToWindows, MM_Browser_BuildFastlinks);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case MUIM_DragQuery: return on_DragQuery(reinterpret_cast<MUIP_DragQuery *>(msg));
    case MUIM_DragDrop: return on_DragDrop(reinterpret_cast<MUIP_DragDrop *>(msg), obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL FastlinkBar_CreateClass()
{
    // The instance size is 0 because the bar keeps no data of its own; what it needs is in the
    // settings.
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, 0, dispatcher);
    return g_class ? TRUE : FALSE;
}

void FastlinkBar_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *FastlinkBar_GetClass() { return g_class; }

std::string FastlinkBar_TitleFromURL(CONST_STRPTR url)
{
    // URL_Parse gets a writable copy, which must stay alive as long as parts is read.
    std::string copy = url ? url : "";
    URLParts parts{};
    URL_Parse(copy.data(), &parts);
    if (!parts.host || !*parts.host)
        return std::string();
    std::string host(parts.host, std::min(std::strlen(parts.host), HOST_MAX));
    if (has_prefix(host, "www.") || has_prefix(host, "ftp."))
        host.erase(0, 4);
    const size_t dot = host.find('.');
    if (dot != std::string::npos)
        host.resize(dot);
    return host;
}
