// The test plug-in, "PROGDIR:Plugins/testplug.TPlug": a URL scheme and an
// embeddable type of our own, so the plug-in host, the EMBED element and
// the plug-ins window can be seen at work.
//
// - URL prefix "tplug:": "tplug:hooks" answers the hook codes received so
//   far ("4001 4006 ..."); any other URL a small HTML page naming it.
// - MIME type "application/x-trevane-test" and extension "tpt": an object
//   that fills its box with a colour, light grey until its data has come
//   and then the colour its data names ("#RRGGBB" or a colour name), with a
//   dark band across its top so the box's edges can be checked.
// - A settings object (a text) on hook 0x4003.
//
// Everything of the host is reached through the callback table. Main task,
// except the scheme entries, which the network server calls (they use only
// the hook log, under its own lock).

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "include/NetIds.h"
#include "include/PluginCallbacks.h"
#include "platform/base/TagItem.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/library/Library.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

constexpr ULONG BAND_COLOR = 0x202040;
constexpr ULONG WAITING_COLOR = 0xC0C0C0;
constexpr LONG BAND_HEIGHT = 4;

const PluginCallbacks *g_host = nullptr;
ULONG g_hostSize = 0;
MUI_CustomClass *g_class = nullptr;
Object *g_settings = nullptr;
std::mutex g_logLock;
std::string g_hookLog;

struct Document {
    std::string text;
};

struct EmbedData {
    void *request;
    ULONG color;
};

const TagItem g_query[] = {
    {PLUGINTAG_VERSION, 1},
    {PLUGINTAG_REVISION, 4},
    {PLUGINTAG_COPYRIGHT, IPTR("Trevane developers")},
    {PLUGINTAG_INFO, IPTR("Test plug-in: a scheme and a coloured box")},
    {PLUGINTAG_NAME, IPTR("Trevane test plug-in")},
    {PLUGINTAG_URLPREFIX, IPTR("tplug:")},
    {PLUGINTAG_MIMETYPE, IPTR("application/x-trevane-test")},
    {PLUGINTAG_EXTENSIONS, IPTR("tpt")},
    {PLUGINTAG_APIVERSION, 2},
    {PLUGINTAG_HOOKS, 1},
    {PLUGINTAG_REPORTSLENGTH, 1},
    {TAG_DONE, 0},
};

bool host_has(size_t entryEnd)
{
    return g_host && g_hostSize >= entryEnd;
}

#define HOST_HAS(field) host_has(offsetof(PluginCallbacks, field) + sizeof(g_host->field))

// The tag list's own walk: the host's helpers are not ours to call.
IPTR tag_data(Tag wanted, IPTR fallback, const TagItem *tags)
{
    for (int guard = 0; tags && guard < 4096; ++guard) {
        if (tags->ti_Tag == TAG_DONE)
            break;
        if (tags->ti_Tag == TAG_MORE) {
            tags = reinterpret_cast<const TagItem *>(tags->ti_Data);
            continue;
        }
        if (tags->ti_Tag == TAG_SKIP) {
            tags += 1 + tags->ti_Data;
            continue;
        }
        if (tags->ti_Tag == wanted)
            return tags->ti_Data;
        ++tags;
    }
    return fallback;
}

std::string escaped(const char *text)
{
    std::string out;
    for (; *text; ++text) {
        switch (*text) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += *text; break;
        }
    }
    return out;
}

// --- The embedded object.

void read_color(EmbedData *data)
{
    if (!data->request || !HOST_HAS(pc_ParseColor))
        return;
    g_host->pc_Lock();
    const char *bytes = g_host->pc_GetData(data->request);
    ULONG length = g_host->pc_GetReceived(data->request);
    std::string text = bytes ? std::string(bytes, length) : std::string();
    g_host->pc_Unlock();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == 0))
        text.pop_back();
    UBYTE red = 0;
    UBYTE green = 0;
    UBYTE blue = 0;
    g_host->pc_ParseColor(text.c_str(), &red, &green, &blue);
    data->color = ULONG(red) << 16 | ULONG(green) << 8 | blue;
}

IPTR embed_dispatcher(IClass *cl, Object *obj, MethodMsg *msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        auto *made = reinterpret_cast<Object *>(g_host->pc_DoSuperMethod(cl, obj, msg));
        if (!made)
            return 0;
        auto *data = static_cast<EmbedData *>(g_host->pc_InstData(cl, made));
        auto *set = reinterpret_cast<opSet *>(msg);
        data->request = reinterpret_cast<void *>(tag_data(PLUGINOBJ_REQUEST, 0, set->ops_AttrList));
        data->color = WAITING_COLOR;
        // The data is ours to take: keep it in memory until it is complete.
        if (data->request)
            g_host->pc_Complete(data->request);
        return IPTR(made);
    }
    case MUIM_AskMinMax: {
        g_host->pc_DoSuperMethod(cl, obj, msg);
        MUI_MinMax *mm = reinterpret_cast<MUIP_AskMinMax *>(msg)->MinMaxInfo;
        mm->MinWidth = mm->MinHeight = 1;
        mm->MaxWidth = mm->MaxHeight = 10000;
        return 0;
    }
    case MUIM_Draw: {
        g_host->pc_DoSuperMethod(cl, obj, msg);
        if (!(reinterpret_cast<MUIP_Draw *>(msg)->flags & MADF_DRAWOBJECT))
            return 0;
        auto *data = static_cast<EmbedData *>(g_host->pc_InstData(cl, obj));
        LONG box[4];
        g_host->pc_GetBox(obj, box);
        g_host->pc_FillRect(obj, box[0], box[1], box[2], box[3], data->color);
        g_host->pc_FillRect(obj, box[0], box[1], box[2], BAND_HEIGHT, BAND_COLOR);
        return 0;
    }
    case MM_Transfer_Done: {
        auto *data = static_cast<EmbedData *>(g_host->pc_InstData(cl, obj));
        if (data->request && g_host->pc_GetState(data->request) > 0) {
            read_color(data);
            g_host->pc_Redraw(obj);
        }
        return 0;
    }
    default:
        return g_host->pc_DoSuperMethod(cl, obj, msg);
    }
}

// --- Entry points.

void log_hook(ULONG code)
{
    char word[16];
    std::lock_guard<std::mutex> hold(g_logLock);
    std::snprintf(word, sizeof word, "%s%lx", g_hookLog.empty() ? "" : " ", static_cast<unsigned long>(code));
    g_hookLog += word;
}

extern "C" const TagItem *plugin_query()
{
    return g_query;
}

extern "C" void *plugin_open(const char *url)
{
    if (!url)
        return nullptr;
    auto *document = new Document;
    if (std::strcmp(url, "tplug:hooks") == 0) {
        std::lock_guard<std::mutex> hold(g_logLock);
        document->text = g_hookLog;
    } else {
        document->text = "<HTML><HEAD><TITLE>Test plug-in</TITLE></HEAD><BODY><H1>Test plug-in</H1>"
                         "<P>This page came from the test plug-in for " + escaped(url) + ".</P></BODY></HTML>";
    }
    return document;
}

extern "C" const void *plugin_data(void *handle)
{
    return handle ? static_cast<Document *>(handle)->text.data() : nullptr;
}

extern "C" LONG plugin_length(void *handle)
{
    return handle ? LONG(static_cast<Document *>(handle)->text.size()) : -1;
}

extern "C" void plugin_close(void *handle)
{
    delete static_cast<Document *>(handle);
}

extern "C" IClass *plugin_class(const char *)
{
    if (!g_class && HOST_HAS(pc_DisposeObject))
        g_class = g_host->pc_CreateClass("Area.mui", sizeof(EmbedData), embed_dispatcher);
    return g_class ? g_host->pc_ClassOf(g_class) : nullptr;
}

extern "C" void plugin_callbacks(const PluginCallbacks *table, ULONG size)
{
    if (table && table->pc_Version == PLUGINCALLBACKS_VERSION) {
        g_host = table;
        g_hostSize = size;
    }
}

extern "C" void plugin_cleanup()
{
    if (g_class && g_host->pc_DeleteClass(g_class))
        g_class = nullptr;
}

extern "C" void plugin_start() {}

extern "C" void plugin_hook(ULONG code, PluginDisplayInfo *display)
{
    log_hook(code);
    if (!display || !HOST_HAS(pc_DisposeObject))
        return;
    if (code == PLUGINHOOK_GETSETTINGS) {
        if (!g_settings) {
            const TagItem tags[] = {{MUIA_Text_Contents, IPTR("Test plug-in settings")}, {TAG_DONE, 0}};
            g_settings = g_host->pc_NewObject("Text.mui", tags);
        }
        display->pdi_SettingsObject = g_settings;
    } else if (code == PLUGINHOOK_DROPSETTINGS) {
        g_host->pc_DisposeObject(g_settings);
        g_settings = nullptr;
        display->pdi_SettingsObject = nullptr;
    }
}

void unused_slot() {}

const LibraryFunction g_vectors[] = {
    reinterpret_cast<LibraryFunction>(plugin_query),      // -30
    reinterpret_cast<LibraryFunction>(plugin_open),       // -36
    reinterpret_cast<LibraryFunction>(plugin_data),       // -42
    unused_slot,                                          // -48
    reinterpret_cast<LibraryFunction>(plugin_close),      // -54
    reinterpret_cast<LibraryFunction>(plugin_class),      // -60
    reinterpret_cast<LibraryFunction>(plugin_callbacks),  // -66
    reinterpret_cast<LibraryFunction>(plugin_cleanup),    // -72
    reinterpret_cast<LibraryFunction>(plugin_start),      // -78
    reinterpret_cast<LibraryFunction>(plugin_hook),       // -84
    unused_slot,                                          // -90
    reinterpret_cast<LibraryFunction>(plugin_length),     // -96
};

const LibraryTable g_table = {LIBRARY_ABI_VERSION, "testplug", 1, 4, sizeof g_vectors / sizeof g_vectors[0],
                              g_vectors};

}  // namespace

extern "C" __attribute__((visibility("default"))) const LibraryTable *TrevaneLibrary_Init(void)
{
    return &g_table;
}
