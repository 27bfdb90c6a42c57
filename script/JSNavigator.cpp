// The navigator object.

#include "script/JSNavigator.h"

#include <cstdio>
#include <string>

#include "core/PluginList.h"
#include "core/Prefs.h"
#include "core/System.h"
#include "include/PrefIds.h"
#include "net/Http.h"
#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"
#include "script/JSGC.h"
#include "script/JSPlugin.h"
#include "script/JSStack.h"

namespace {

// on_New sets neither field, so both rely on the instance memory being cleared when the object is
// made.
struct NavigatorData {
    JSObject *plugins;    // NULL until first read
    JSObject *mimeTypes;  // NULL until first read
};

// A method is replied as its negated id and called by the positive one, so the ids must be
// distinct and above zero.
enum NavigatorMember : LONG {
    MEMBER_APPNAME = 14,
    MEMBER_APPCODENAME = 15,
    MEMBER_APPVERSION = 16,
    MEMBER_MIMETYPES = 18,
    MEMBER_PLATFORM = 19,
    MEMBER_PLUGINS = 20,
    MEMBER_USERAGENT = 21,
    MEMBER_JAVAENABLED = 22,
    MEMBER_PLAYMP3 = 237,
    MEMBER_STOPMP3 = 238,
};

// The type column picks the route in on_GetProperty: texts come from member_text, functions are
// replied as methods, and the two objects are the arrays. The row order is the order of listing.
const JSPropDesc navigator_table[] = {
    {"appName", JSVALUE_STRING, MEMBER_APPNAME},
    {"appCodeName", JSVALUE_STRING, MEMBER_APPCODENAME},
    {"appVersion", JSVALUE_STRING, MEMBER_APPVERSION},
    {"userAgent", JSVALUE_STRING, MEMBER_USERAGENT},
    {"platform", JSVALUE_STRING, MEMBER_PLATFORM},
    {"javaEnabled", JSVALUE_FUNCTION, MEMBER_JAVAENABLED},
    {"playmp3", JSVALUE_FUNCTION, MEMBER_PLAYMP3},
    {"stopmp3", JSVALUE_FUNCTION, MEMBER_STOPMP3},
    {"plugins", JSVALUE_OBJECT, MEMBER_PLUGINS},
    {"mimeTypes", JSVALUE_OBJECT, MEMBER_MIMETYPES},
    {nullptr, 0, 0},
};

constexpr const char *own_name = "AmigaTrevane";
constexpr const char *own_version = "3.3.123";

IClass *navigator_class = nullptr;

NavigatorData *data_of(IClass *cl, Object *obj) { return static_cast<NavigatorData *>(INST_DATA(cl, obj)); }

// The chosen identity: 0 the program's own, 1 to 3 the spoof settings.
LONG identity()
{
    // A setting outside 1 to 3, such as 5, counts as 0. This keeps the sum in identity_text within
    // three preference ids.
    LONG value = Prefs_GetInt(PREF_NET_SPOOF, 0);
    return value >= 1 && value <= 3 ? value : 0;
}

// The texts of the three identities must have consecutive ids: identity 2 reads firstId + 1. The
// program's own identity reads no preference text.
std::string identity_text(ULONG firstId, const char *own)
{
    LONG n = identity();
    if (n == 0)
        return own;
    std::string text;
    Prefs_CopyString(ULONG(firstId + ULONG(n) - 1), own, text);
    return text;
}

// The User-Agent is not put together here but asked from the network side, so scripts see the text
// that Http_UserAgent gives. The default case is the platform: the system's name for the own
// identity, "Win32" for each of the three others.
std::string member_text(LONG member)
{
    switch (member) {
    case MEMBER_APPNAME: return identity_text(PREF_NET_SPOOFAPPNAME, own_name);
    case MEMBER_APPCODENAME: return identity_text(PREF_NET_SPOOFCODENAME, own_name);
    case MEMBER_APPVERSION: return identity_text(PREF_NET_SPOOFVERSION, own_version);
    case MEMBER_USERAGENT: return Http_UserAgent();
    default: return identity() == 0 ? System_OSName() : "Win32";
    }
}

// The name a plug-in is listed by when it has no name tag: its place in
// the list, so the name is the same in both arrays.
std::string unnamed(size_t place)
{
    // Seven letters, up to 16 hexadecimal digits and the zero need 24 bytes. Place 10 gives
    // "Unnameda".
    char text[32];
    std::snprintf(text, sizeof text, "Unnamed%lx", static_cast<unsigned long>(place));
    return text;
}

// Stores a new Plugin object for the plug-in under `key`; a plug-in that
// cannot be made is left out.
void add_plugin(JSObject *array, const char *key, const PluginListEntry &entry, const char *name)
{
    JSObject *plugin = JS_NewObjectTags(JSPlugin_GetClass(), MA_JsPlugin_Node, entry.node, MA_JsName, name);
    if (!plugin)
        return;
    // The value of a property message is the address of the object pointer, not the pointer
    // itself; the base class reads the JSObject * through it.
    MP_JsSetProperty set{MM_JsSetProperty, key, &plugin, sizeof plugin, JSVALUE_OBJECT};
    JS_Do(array, reinterpret_cast<Msg>(&set));
}

// Entries are stored under names, not numbers. The array-like mark makes the base class take a
// digit name it cannot find as a position, so index 0 reads the first entry.
JSObject *new_list() { return JS_NewObjectTags(JSArray_GetClass(), MA_JsArrayLike, TRUE); }

// navigator.plugins: each plug-in once for each of its names, by name.
JSObject *build_plugins()
{
    JSObject *array = new_list();
    if (!array)
        return nullptr;
    std::vector<PluginListEntry> list = PluginList_Loaded();
    for (size_t i = 0; i < list.size(); ++i) {
        // Stays false when each name tag is missing or empty, and the plug-in is then listed once
        // under its place in the list.
        bool named = false;
        const TagItem *state = list[i].tags;
        while (const TagItem *tag = NextTagItem(&state)) {
            if (tag->ti_Tag != PLUGIN_TAG_NAME || !tag->ti_Data)
                continue;
            const char *name = reinterpret_cast<const char *>(tag->ti_Data);
            add_plugin(array, name, list[i], name);
            named = true;
        }
        if (!named) {
            std::string name = unnamed(i);
            // The local text may go after the call: parse_tags copies the object's name, and the
            // property node has its own copy of the key.
            add_plugin(array, name.c_str(), list[i], name.c_str());
        }
    }
    return array;
}

// navigator.mimeTypes: for each type a plug-in renders, the plug-in (by
// its first name) under the type.
JSObject *build_mime_types()
{
    JSObject *array = new_list();
    if (!array)
        return nullptr;
    std::vector<PluginListEntry> list = PluginList_Loaded();
    for (size_t i = 0; i < list.size(); ++i) {
        // GetTagData gives the first name tag's value, or 0 without one. The name is settled
        // before the walk, so a plug-in with several types shows the same name under each.
        auto *name = reinterpret_cast<const char *>(GetTagData(PLUGIN_TAG_NAME, 0, list[i].tags));
        std::string listed = name ? std::string(name) : unnamed(i);
        const TagItem *state = list[i].tags;
        while (const TagItem *tag = NextTagItem(&state))
            if (tag->ti_Tag == PLUGIN_TAG_MIMETYPE && tag->ti_Data)
                add_plugin(array, reinterpret_cast<const char *>(tag->ti_Data), list[i], listed.c_str());
    }
    return array;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("Navigator")},
                      {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet set{OM_NEW, tags, nullptr};
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set));
}

// The arrays are held by the instance data alone and are in no property list, so the base class
// would not mark them. Without these two calls the collector could free an array that the object
// still points at.
IPTR on_SetContext(IClass *cl, Object *obj, MP_JsSetContext *msg)
{
    NavigatorData *data = data_of(cl, obj);
    JSGC_MarkLater(data->plugins, LONG(msg->generation));
    JSGC_MarkLater(data->mimeTypes, LONG(msg->generation));
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg)
{
    // The table comes first, so a script cannot hide a built-in member by storing a property of
    // the same name.
    const JSPropDesc *row = JSProps_Find(navigator_table, msg->name);
    if (!row)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    NavigatorData *data = data_of(cl, obj);
    switch (row->type) {
    case JSVALUE_FUNCTION: JSReply_Method(msg->reply, -row->id); return 1;
    case JSVALUE_STRING: JSReply_Text(msg->reply, member_text(row->id)); return 1;
    default: break;
    }
    // Functions and texts have returned above; only the rows for plugins and mimeTypes get here.
    JSObject **array = row->id == MEMBER_PLUGINS ? &data->plugins : &data->mimeTypes;
    // The array is kept, so repeated reads give the same object. A build that fails leaves NULL,
    // this read answers 0, and the next read tries again.
    if (!*array)
        *array = row->id == MEMBER_PLUGINS ? build_plugins() : build_mime_types();
    if (!*array)
        return 0;
    JSReply_Object(msg->reply, *array);
    return 1;
}

IPTR on_FindProperty(IClass *cl, Object *obj, MP_JsFindProperty *msg)
{
    if (const JSPropDesc *row = JSProps_Find(navigator_table, msg->name))
        return row->type;
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Lists the table's names ahead of those a script has added.
IPTR on_ListProperties(IClass *cl, Object *obj, MP_JsListProperties *msg)
{
    JS_EnumerateTable(msg->names, navigator_table);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// No sound is ever played: the three methods only answer false.
IPTR on_CallMethod(IClass *cl, Object *obj, MP_JsCallMethod *msg)
{
    // javaEnabled and stopmp3 take nothing from the stack. playmp3 needs one argument, which is
    // popped and counted off so that stack and count agree; without it the call answers 0.
    switch (msg->member) {
    case MEMBER_JAVAENABLED: break;
    case MEMBER_PLAYMP3:
        if (*msg->argc < 1)
            return 0;
        (void)JSStack_PopText(msg->context);
        --*msg->argc;
        break;
    case MEMBER_STOPMP3: break;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
    JSReply_Boolean(msg->reply, FALSE);
    return 1;
}

// OM_DISPOSE is not handled here: the two arrays are left to the collector.
IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case MM_JsSetContext: return on_SetContext(cl, obj, reinterpret_cast<MP_JsSetContext *>(msg));
    case MM_JsGetProperty: return on_GetProperty(cl, obj, reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsFindProperty: return on_FindProperty(cl, obj, reinterpret_cast<MP_JsFindProperty *>(msg));
    case MM_JsListProperties: return on_ListProperties(cl, obj, reinterpret_cast<MP_JsListProperties *>(msg));
    case MM_JsCallMethod: return on_CallMethod(cl, obj, reinterpret_cast<MP_JsCallMethod *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

// The instance part holds the two array pointers, which each navigator object has for itself.
bool JSNavigator_CreateClass()
{
    navigator_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), sizeof(NavigatorData), 0);
    if (navigator_class)
        SetClassDispatcher(navigator_class, dispatcher);
    return navigator_class != nullptr;
}

// A refused FreeClass (objects still exist) leaves the pointer set, so JSNavigator_GetClass goes
// on answering the class.
void JSNavigator_DeleteClass()
{
    if (navigator_class && FreeClass(navigator_class))
        navigator_class = nullptr;
}

IClass *JSNavigator_GetClass() { return navigator_class; }
