// Plugin objects: one loaded page plug-in each.

#include "script/JSPlugin.h"

#include <vector>

#include "core/PluginList.h"
#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"

namespace {

struct PluginData {
    // Only compared as an address, not followed here, since the plug-in may be gone; null when the
    // object was made without MA_JsPlugin_Node.
    const PluginNode *node;
};

enum PluginMember : LONG {
    MEMBER_NAME = 23,
    MEMBER_ENABLEDPLUGIN = 201,
    MEMBER_DESCRIPTION = 202,
    MEMBER_FILENAME = 205,
};

const JSPropDesc plugin_table[] = {
    {"name", JSVALUE_STRING, MEMBER_NAME},
    {"filename", JSVALUE_STRING, MEMBER_FILENAME},
    {"description", JSVALUE_STRING, MEMBER_DESCRIPTION},
    {"enabledPlugin", JSVALUE_BOOLEAN, MEMBER_ENABLEDPLUGIN},
    {nullptr, 0, 0},
};

IClass *plugin_class = nullptr;

// The plug-in's entry in the list, found again at each read so that an
// object kept past the unloading reads nothing of the plug-in.
bool find_entry(const PluginNode *node, PluginListEntry *entry)
{
    if (!node)
        return false;
    // The match is copied out, so the caller does not depend on how long the list's elements live;
    // the copy's name and tags are still pointers.
    for (const PluginListEntry &candidate : PluginList_Loaded())
        if (candidate.node == node) {
            *entry = candidate;
            return true;
        }
    return false;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The class name goes ahead of the caller's tags, and TAG_MORE carries on into their list
    // without copying it.
    TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("Plugin")},
                      {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet set{OM_NEW, tags, nullptr};
    auto *created = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set)));
    // Instance data exists only once the superclass has made the object, so the node is stored
    // afterwards, from the caller's own tag list.
    if (created)
        static_cast<PluginData *>(INST_DATA(cl, created))->node =
            reinterpret_cast<const PluginNode *>(GetTagData(MA_JsPlugin_Node, 0, msg->ops_AttrList));
    return reinterpret_cast<IPTR>(created);
}

IPTR on_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg)
{
    const JSPropDesc *row = JSProps_Find(plugin_table, msg->name);
    if (!row)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    PluginListEntry entry{};
    bool loaded = find_entry(static_cast<PluginData *>(INST_DATA(cl, obj))->node, &entry);
    switch (row->id) {
    // The name comes from the object and not from the entry, so it stays readable after the
    // plug-in has left the list.
    case MEMBER_NAME: {
        IPTR name = 0;
        GetAttr(MA_JsName, obj, &name);
        JSReply_Text(msg->reply, name ? reinterpret_cast<const char *>(name) : "");
        return 1;
    }
    case MEMBER_FILENAME: JSReply_Text(msg->reply, loaded && entry.name ? entry.name : ""); return 1;
    case MEMBER_DESCRIPTION: {
        // An unloaded plug-in and one without the tag both give 0 here and end as the empty text.
        IPTR text = loaded ? GetTagData(PLUGIN_TAG_DESCRIPTION, 0, entry.tags) : 0;
        JSReply_Text(msg->reply, text ? reinterpret_cast<const char *>(text) : "");
        return 1;
    }
    default:
        // A number, though the member is listed as a truth value.
        JSReply_Integer(msg->reply, 1);
        return 1;
    }
}

// The type comes from the table alone, so a member is found whether or not the plug-in is still
// loaded.
IPTR on_FindProperty(IClass *cl, Object *obj, MP_JsFindProperty *msg)
{
    if (const JSPropDesc *row = JSProps_Find(plugin_table, msg->name))
        return row->type;
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case MM_JsGetProperty: return on_GetProperty(cl, obj, reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsFindProperty: return on_FindProperty(cl, obj, reinterpret_cast<MP_JsFindProperty *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

bool JSPlugin_CreateClass()
{
    // The Array class must exist by now, as it is the superclass; the size given reserves the
    // PluginData that INST_DATA finds in each object.
    plugin_class = MakeClass(nullptr, nullptr, JSArray_GetClass(), sizeof(PluginData), 0);
    if (plugin_class)
        SetClassDispatcher(plugin_class, dispatcher);
    return plugin_class != nullptr;
}

void JSPlugin_DeleteClass()
{
    // FreeClass refuses while objects or subclasses remain; the pointer is then kept, so a later
    // call can try again.
    if (plugin_class && FreeClass(plugin_class))
        plugin_class = nullptr;
}

IClass *JSPlugin_GetClass() { return plugin_class; }
