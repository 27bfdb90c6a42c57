// PluginListClass: the plug-ins window's list of plug-ins with pictures.

#include "ui/PluginListClass.h"

#include <cstdio>
#include <new>
#include <vector>

#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/PluginHost.h"
#include "include/CatalogIds.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/PluginsWindowClass.h"

namespace {

// Lists the plug-ins with a picture each and passes the selected one's details to the plug-ins
// window. Setup makes the pictures and cleanup frees them; in between, the display hook writes a
// picture's handle into the row text. The handles run parallel to Plugin_List(), so a row finds
// its own through its node's index there. A change of the active row queues MM_PluginList_ShowInfo
// with the application, which then reads the active plug-in's tags and sets the window's fields.
constexpr LONG PICTURE_WIDTH = 24;
constexpr LONG PICTURE_HEIGHT = 14;
constexpr IPTR LINE_HEIGHT = 17;
constexpr IPTR VERSION_DEFAULT = 42;
constexpr IPTR REVISION_DEFAULT = 23;
constexpr size_t LINE_MAX = 1023;

// Both arrays have count elements, or are null with count 0, so a test against count is enough
// before reading them.
struct PluginListData {
    IPTR *handles;      // one a plug-in, in list order
    Object **bitmaps;
    ULONG count;
};

MUI_CustomClass *g_class = nullptr;
// The list made last: the display hook reads its picture handles.
PluginListData *g_current = nullptr;
// Keeps the text alive after display_row returns, as the list gets only a pointer. The next row or
// PluginList_RowText overwrites it.
std::string g_rowText;

PluginListData *data_of(IClass *cl, Object *obj) { return static_cast<PluginListData *>(INST_DATA(cl, obj)); }

void set_attr(Object *obj, IPTR attribute, IPTR value) { SetAttrs(obj, attribute, value, TAG_DONE); }

LONG index_of(const PluginNode *node)
{
    const std::vector<PluginNode *> &list = Plugin_List();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == node)
            return LONG(i);
    return -1;
}

// A plug-in's own texts are shown as they are meant, but no escape of
// theirs reaches the text engine.
std::string plain(const char *text)
{
    return reinterpret_cast<const char *>(GUI_StripEscapes(text ? text : ""));
}

std::string row_text(const PluginNode *node)
{
    std::string text;
    LONG index = index_of(node);
    // The picture is left out when there is no list, the node is not in Plugin_List() (-1), its
    // index lies beyond count, or the handle is 0, as before setup and after cleanup.
    if (g_current && index >= 0 && ULONG(index) < g_current->count && g_current->handles[index]) {
        char picture[32];
        // MUI draws a list image for this escape, with the handle in hexadecimal: 0x2a40 gives
        // "\033O[00002a40] ". It is put before the name after plain() has run, which would strip
        // it.
        std::snprintf(picture, sizeof picture, "\033O[%08lx] ", static_cast<unsigned long>(g_current->handles[index]));
        text = picture;
    }
    return text + plain(node->pn_Display.pdi_Name ? node->pn_Display.pdi_Name : node->pn_Name);
}

IPTR display_row(Hook *, APTR array, APTR entry)
{
    auto columns = static_cast<CONST_STRPTR *>(array);
    g_rowText = entry ? row_text(static_cast<const PluginNode *>(entry)) : std::string();
    columns[0] = g_rowText.c_str();
    return 0;
}

Hook g_display = {display_row, nullptr};

// One catalog line with one value, cut to what the line may hold.
std::string line(ULONG number, const char *value)
{
    char text[LINE_MAX + 1];
    std::snprintf(text, sizeof text, CatalogStrings[number], plain(value).c_str());
    return text;
}

// --- Methods, in dispatcher order.

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    TagItem tags[] = {
        {MUIA_Frame, MUIV_Frame_InputList},
        {MUIA_List_DisplayHook, reinterpret_cast<IPTR>(&g_display)},
        {MUIA_List_MinLineHeight, LINE_HEIGHT},
        {MUIA_List_AdjustWidth, TRUE},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    PluginListData *data = data_of(cl, obj);
    g_current = data;
    data->count = ULONG(GetTagData(MA_PluginList_Count, 0, msg->ops_AttrList));
    if (data->count) {
        // The () zeroes the elements. Zero means no picture to row_text and on_Cleanup, so slots
        // that setup never fills must not hold chance values.
        data->handles = new (std::nothrow) IPTR[data->count]();
        data->bitmaps = new (std::nothrow) Object *[data->count]();
        if (!data->handles || !data->bitmaps) {
            // One of the two may have been made, and delete[] accepts null for the other. With
            // count 0 the list goes on without pictures instead of failing.
            delete[] data->handles;
            delete[] data->bitmaps;
            data->handles = nullptr;
            data->bitmaps = nullptr;
            data->count = 0;
        }
    }
    // The 4 counts the values for the application, the 1 those of the pushed method, its ID alone.
    // Being pushed, it runs later from the queue, not inside the list's own change of the active
    // row.
    DoMethod(obj, MUIM_Notify, MUIA_List_Active, MUIV_EveryTime, MUIV_Notify_Application, 4,
             MUIM_Application_PushMethod, IPTR(obj), 1, MM_PluginList_ShowInfo);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    PluginListData *data = data_of(cl, obj);
    delete[] data->handles;
    delete[] data->bitmaps;
    data->handles = nullptr;
    data->bitmaps = nullptr;
    // A list made since may own g_current. It is cleared only when it points at this object's
    // data, which the superclass call frees.
    if (g_current == data)
        g_current = nullptr;
    // A pushed MM_PluginList_ShowInfo may still be waiting and would reach an object that is gone.
    if (App_Object)
        DoMethod(App_Object, MUIM_Application_KillPushMethod, obj, 0);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return 0;
    PluginListData *data = data_of(cl, obj);
    const std::vector<PluginNode *> &list = Plugin_List();
    // Bounded by both sizes: with a count of 5 and 7 plug-ins the last two rows have no picture,
    // and with 3 plug-ins two slots stay zero.
    for (ULONG i = 0; i < data->count && i < list.size(); ++i) {
        const PluginDisplayInfo &display = list[i]->pn_Display;
        Object *bitmap = MUI_NewObject("Bitmap.mui", MUIA_Bitmap_Bitmap, IPTR(display.pdi_Image),
                                       MUIA_Bitmap_SourceColors, IPTR(display.pdi_Palette), MUIA_Bitmap_Width,
                                       PICTURE_WIDTH, MUIA_FixWidth, PICTURE_WIDTH, MUIA_Bitmap_Height,
                                       PICTURE_HEIGHT, MUIA_FixHeight, PICTURE_HEIGHT, MUIA_Bitmap_Transparent,
                                       IPTR(-1), TAG_DONE);
        data->bitmaps[i] = bitmap;
        // A bitmap that cannot be made does not fail the setup; its row shows the name alone.
        data->handles[i] = bitmap ? DoMethod(obj, MUIM_List_CreateImage, IPTR(bitmap), 0) : 0;
    }
    return 1;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    PluginListData *data = data_of(cl, obj);
    for (ULONG i = 0; i < data->count; ++i) {
        // The list image goes before the bitmap object it was made from, and both before the
        // superclass cleans up. The zeroes keep row_text from using a dead handle until the next
        // setup.
        if (data->handles[i])
            DoMethod(obj, MUIM_List_DeleteImage, data->handles[i]);
        if (data->bitmaps[i])
            MUI_DisposeObject(data->bitmaps[i]);
        data->handles[i] = 0;
        data->bitmaps[i] = nullptr;
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_ShowInfo(Object *obj)
{
    // The list is taken from the current window, not from obj. As the method comes through the
    // queue, the window may have gone by now.
    Object *window = PluginsWindow_Current();
    if (!window)
        return 0;
    (void)obj;
    Object *view = reinterpret_cast<Object *>(GUI_GetAttr(window, MA_PluginsWindow_List));
    APTR entry = nullptr;
    if (view)
        DoMethod(view, MUIM_List_GetEntry, MUIV_List_GetEntry_Active, IPTR(&entry));
    auto *node = static_cast<PluginNode *>(entry);
    if (!node)
        return 0;
    // A tag the plug-in lacks sets nothing below, so the clearing has to come before the new
    // texts.
    DoMethod(window, MM_PluginsWindow_ClearInfo);
    std::string name = plain(node->pn_Name);
    set_attr(window, MA_PluginsWindow_Name, IPTR(name.c_str()));
    // These stand when a tag is missing: a list with only PLUGINTAG_VERSION 3 ends as version 3,
    // revision 23, api 1. Of repeated number tags the last one counts.
    IPTR version = VERSION_DEFAULT;
    IPTR revision = REVISION_DEFAULT;
    IPTR api = 1;
    const TagItem *state = node->pn_Tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        // An address only for the string tags; the number cases read ti_Data itself.
        auto text = reinterpret_cast<const char *>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case PLUGINTAG_VERSION: version = tag->ti_Data; break;
        case PLUGINTAG_REVISION: revision = tag->ti_Data; break;
        case PLUGINTAG_COPYRIGHT: set_attr(window, MA_PluginsWindow_Copyright, IPTR(plain(text).c_str())); break;
        case PLUGINTAG_INFO: set_attr(window, MA_PluginsWindow_Info, IPTR(plain(text).c_str())); break;
        case PLUGINTAG_URLPREFIX:
            set_attr(window, MA_PluginsWindow_AddLine, IPTR(line(MSG_URL_METHOD_AVAILABLE, text).c_str()));
            break;
        case PLUGINTAG_MIMETYPE:
            set_attr(window, MA_PluginsWindow_AddLine, IPTR(line(MSG_MIME_TYPE_IS_NOW, text).c_str()));
            break;
        case PLUGINTAG_APIVERSION: api = tag->ti_Data; break;
        case PLUGINTAG_EXTENSIONS:
            set_attr(window, MA_PluginsWindow_AddLine, IPTR(line(MSG_MIME_EXTENSION_IS_NOW, text).c_str()));
            break;
        default: break;
        }
    }
    DoMethod(window, MM_PluginsWindow_SelectPlugin, IPTR(node));
    // Sent after the loop, since the three tags may come in any order.
    DoMethod(window, MM_PluginsWindow_SetVersion, version, revision, api);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MM_PluginList_ShowInfo: return on_ShowInfo(obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL PluginList_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "List.mui", nullptr, sizeof(PluginListData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void PluginList_DeleteClass()
{
    // The pointer stays set when MUI refuses, and PluginList_CreateClass then keeps the same
    // class.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *PluginList_GetClass() { return g_class; }

// The index counts in Plugin_List() order, whatever order the rows have.
IPTR PluginList_ImageHandle(ULONG index)
{
    return g_current && index < g_current->count ? g_current->handles[index] : 0;
}

const char *PluginList_RowText(APTR node)
{
    g_rowText = node ? row_text(static_cast<const PluginNode *>(node)) : std::string();
    return g_rowText.c_str();
}
