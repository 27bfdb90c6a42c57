// The location object of a window: the URL's parts, and loads queued to
// the window.

#include "browser/JSLocation.h"

#include <cstring>
#include <string>

#include "browser/BrowserClass.h"
#include "browser/BrowserData.h"
#include "browser/BrowserScript.h"
#include "core/MethodQueue.h"
#include "include/BrowserIds.h"
#include "include/DocumentIds.h"
#include "net/URL.h"
#include "platform/exec/Memory.h"
#include "platform/intuition/RootClass.h"
#include "script/JSContext.h"
#include "script/JSObject.h"
#include "script/JSRun.h"
#include "script/JSStack.h"

namespace {

// Null until JSLocation_CreateClass succeeds, and null again only after FreeClass has agreed to
// free the class.
IClass *location_class = nullptr;

// The window is a plain pointer that this object neither owns nor clears, so it can outlive the
// window. Reading the URL or queuing a load therefore asks Browser_IsAlive first.
struct LocationData {
    Object *window;
};

// Reading a method property replies its id negated (-98 for reload), while on_CallMethod compares
// against the positive number.
enum : LONG {
    LOCATION_HREF = 91,
    LOCATION_HASH = 92,
    LOCATION_HOSTNAME = 93,
    LOCATION_HOST = 94,
    LOCATION_PATHNAME = 95,
    LOCATION_PORT = 96,
    LOCATION_SEARCH = 97,
    LOCATION_RELOAD = 98,
    LOCATION_PROTOCOL = 99,
    LOCATION_REPLACE = 223,
};

// Lookup, type query and enumeration all use this table, and the null name ends it. A new string
// property also needs a case in reply_part, or it falls into the default there and answers with
// the scheme.
const JSPropDesc location_table[] = {
    {"href", JSVALUE_STRING, LOCATION_HREF},         {"hash", JSVALUE_STRING, LOCATION_HASH},
    {"hostname", JSVALUE_STRING, LOCATION_HOSTNAME}, {"host", JSVALUE_STRING, LOCATION_HOST},
    {"pathname", JSVALUE_STRING, LOCATION_PATHNAME}, {"port", JSVALUE_STRING, LOCATION_PORT},
    {"search", JSVALUE_STRING, LOCATION_SEARCH},     {"protocol", JSVALUE_STRING, LOCATION_PROTOCOL},
    {"reload", JSVALUE_FUNCTION, LOCATION_RELOAD},   {"replace", JSVALUE_FUNCTION, LOCATION_REPLACE},
    {nullptr, 0, 0},
};

LocationData *data_of(IClass *cl, Object *obj) { return static_cast<LocationData *>(INST_DATA(cl, obj)); }

// Gives a copy, and an empty string when the window is gone or has no URL, so callers need no null
// check.
std::string window_url(Object *window)
{
    CONST_STRPTR url = Browser_IsAlive(window) ? Browser_DocumentURL(window) : nullptr;
    return url ? reinterpret_cast<const char *>(url) : "";
}

// The caller's window of the run in progress, or NULL.
Object *caller_window()
{
    JSContext *context = JSRun_CurrentContext();
    return context ? static_cast<Object *>(context->window) : nullptr;
}

// What the URL says is reached only from the same site.
void check_reader(Object *window)
{
    // Outside a script run there is no caller to compare with, so the check applies only while a
    // context is current.
    if (JSContext *context = JSRun_CurrentContext(); context && !BrowserScript_SameOrigin(caller_window(), window))
        JSContext_Raise(context, JSERR_ORIGIN);
}

// Answers one string property from the whole URL. href needs no parsing and leaves early; every
// other id picks one field of the parsed parts.
void reply_part(JSReply *reply, LONG id, const std::string &url)
{
    if (id == LOCATION_HREF) {
        JSReply_Text(reply, url);
        return;
    }
    // URL_Parse takes a writable buffer, so it gets a private copy instead of the caller's const
    // string. The copy stays in scope until the reply has been made.
    std::string copy = url;
    URLParts parts{};
    URL_Parse(copy.data(), &parts);
    auto text = [](STRPTR part) { return std::string(part ? reinterpret_cast<const char *>(part) : ""); };
    switch (id) {
    case LOCATION_HASH: JSReply_Text(reply, text(parts.fragment)); break;
    case LOCATION_HOSTNAME:
    case LOCATION_HOST: JSReply_Text(reply, text(parts.host)); break;
    // The slash is put back in front of the parsed path: "a/b" becomes "/a/b", and a missing path
    // becomes "/".
    case LOCATION_PATHNAME: JSReply_Text(reply, "/" + text(parts.path)); break;
    // Port 0 means the URL named none, so the scheme's default is replied; an explicit 8080 is
    // replied as it is.
    case LOCATION_PORT: JSReply_Integer(reply, parts.port ? parts.port : URL_DefaultPort(parts.scheme)); break;
    // A null query gives an empty text, but one that is present and empty still gives "?".
    case LOCATION_SEARCH: JSReply_Text(reply, parts.query ? "?" + text(parts.query) : std::string()); break;
    default: JSReply_Text(reply, text(parts.scheme)); break;
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The class name goes in front and TAG_MORE chains to the creator's own tags, so the
    // superclass sees both without the caller's list being changed.
    TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("Location")},
                      {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet set{OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set)));
    // Instance data exists only once the superclass has made the object, so the window is stored
    // after that call.
    if (obj)
        data_of(cl, obj)->window = reinterpret_cast<Object *>(GetTagData(MA_JsLocation_Window, 0, msg->ops_AttrList));
    return reinterpret_cast<IPTR>(obj);
}

// Unlike on_ToString, this lends the browser's own URL string without copying it, so the reply is
// good only as long as that string is. The length leaves out the terminator.
IPTR on_GetValue(IClass *cl, Object *obj, MP_JsGetValue *msg)
{
    Object *window = data_of(cl, obj)->window;
    check_reader(window);
    CONST_STRPTR url = Browser_IsAlive(window) ? Browser_DocumentURL(window) : nullptr;
    *msg->type = JSVALUE_STRING;
    *msg->value = reinterpret_cast<IPTR>(url ? url : reinterpret_cast<CONST_STRPTR>(""));
    *msg->length = url ? ULONG(std::strlen(reinterpret_cast<const char *>(url))) : 0;
    return 1;
}

IPTR on_SetValue(IClass *cl, Object *obj, MP_JsSetValue *msg)
{
    // The text is measured by msg->length, not by a terminator; a null value becomes an empty
    // string.
    std::string url(static_cast<const char *>(msg->value), msg->value ? size_t(msg->length) : 0);
    JSLocation_Go(data_of(cl, obj)->window, url.c_str(), true);
    return 1;
}

IPTR on_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg)
{
    const JSPropDesc *row = JSProps_Find(location_table, msg->name);
    if (!row)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    // Methods are answered before the origin check, because a script of another site may navigate
    // the window though it may not read its URL.
    if (row->type == JSVALUE_FUNCTION) {
        JSReply_Method(msg->reply, -row->id);
        return 1;
    }
    Object *window = data_of(cl, obj)->window;
    check_reader(window);
    reply_part(msg->reply, row->id, window_url(window));
    return 1;
}

// Only href can be assigned here. Any other name returns 0 and is not passed to the superclass.
IPTR on_SetProperty(IClass *cl, Object *obj, MP_JsSetProperty *msg)
{
    if (!msg->name || std::strcmp(msg->name, "href") != 0)
        return 0;
    std::string url;
    // A string arrives as counted text. For an object, value points to the object pointer, hence
    // the extra dereference before it is turned into text.
    if (msg->type == JSVALUE_STRING)
        url.assign(static_cast<const char *>(msg->value), size_t(msg->length));
    else if (msg->type == JSVALUE_OBJECT && msg->value)
        (void)JSObject_ToText(*static_cast<JSObject *const *>(msg->value), &url);
    JSLocation_Go(data_of(cl, obj)->window, url.c_str(), true);
    return 1;
}

IPTR on_CallMethod(IClass *cl, Object *obj, MP_JsCallMethod *msg)
{
    Object *window = data_of(cl, obj)->window;
    if (msg->member == LOCATION_RELOAD) {
        // Reload does not pass through JSLocation_Go, which does its own check, so the window is
        // tested here.
        if (Browser_IsAlive(window))
            MethodQueue_Push(window, 1, MM_Browser_Reload);
        msg->reply->type = JSVALUE_UNDEFINED;
        return 1;
    }
    if (msg->member != LOCATION_REPLACE)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    if (*msg->argc < 1)
        return 0;
    // The pop and the decrement belong together: argc must keep matching what is left on the
    // stack. With no argument the method has already returned 0 and popped nothing.
    std::string url = JSStack_PopText(msg->context);
    --*msg->argc;
    JSLocation_Go(window, url.c_str(), false);
    msg->reply->type = JSVALUE_UNDEFINED;
    return 1;
}

IPTR on_ToString(IClass *cl, Object *obj, MP_JsToString *msg)
{
    Object *window = data_of(cl, obj)->window;
    check_reader(window);
    *msg->text = window_url(window);
    return 1;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case MM_JsGetValue: return on_GetValue(cl, obj, reinterpret_cast<MP_JsGetValue *>(msg));
    case MM_JsSetValue: return on_SetValue(cl, obj, reinterpret_cast<MP_JsSetValue *>(msg));
    case MM_JsGetProperty: return on_GetProperty(cl, obj, reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsSetProperty: return on_SetProperty(cl, obj, reinterpret_cast<MP_JsSetProperty *>(msg));
    case MM_JsFindProperty: return JSProps_QueryType(reinterpret_cast<MP_JsFindProperty *>(msg)->name, location_table, nullptr);
    case MM_JsListProperties:
        // The table's names are added first, then the superclass handles the same message for its
        // own.
        JS_EnumerateTable(reinterpret_cast<MP_JsListProperties *>(msg)->names, location_table);
        return DoSuperMethodA(cl, obj, msg);
    case MM_JsCallMethod: return on_CallMethod(cl, obj, reinterpret_cast<MP_JsCallMethod *>(msg));
    case MM_JsToString: return on_ToString(cl, obj, reinterpret_cast<MP_JsToString *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// Makes a copy that can be handed over to the queued method; the extra byte holds the terminator,
// so "abc" takes 4 bytes. Null when memory is short.
char *copy_text(const std::string &text)
{
    auto *copy = static_cast<char *>(AllocVec(text.size() + 1, 0));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

bool JSLocation_CreateClass()
{
    if (location_class)
        return true;
    // The class has no public name and hangs below JSObject's class, which must therefore exist
    // before this call and be freed after this class.
    location_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), sizeof(LocationData), 0);
    if (location_class)
        SetClassDispatcher(location_class, dispatcher);
    return location_class != nullptr;
}

void JSLocation_DeleteClass()
{
    // FreeClass refuses while objects of the class remain. The pointer is then kept, so a later
    // call can try again.
    if (location_class && FreeClass(location_class))
        location_class = nullptr;
}

IClass *JSLocation_GetClass() { return location_class; }

void JSLocation_Go(Object *window, const char *url, bool history)
{
    if (!Browser_IsAlive(window) || !url)
        return;
    CONST_STRPTR base = Browser_DocumentURL(window);
    std::string target = URL_Join(base, reinterpret_cast<CONST_STRPTR>(url));
    // The queued method runs after this function has returned and target is gone, so it needs a
    // copy of its own.
    char *copy = copy_text(target);
    if (!copy)
        return;
    // A javascript: URL names who sent it, so it runs only for the window's
    // own site.
    char *referrer = nullptr;
    // The test looks at the joined target, not at the text passed in. With no live calling window
    // the referrer is an empty copy, not null.
    if (Browser_HasPrefix(reinterpret_cast<CONST_STRPTR>(copy), "javascript:")) {
        Object *caller = caller_window();
        referrer = copy_text(Browser_IsAlive(caller) ? window_url(caller) : std::string());
    }
    // The flags tell the receiver which strings it now owns. An ordinary URL sent by replace
    // carries GOTOURL_OWNS_URL alone; an href assignment adds GOTOURL_HISTORY.
    ULONG flags = GOTOURL_OWNS_URL | (referrer ? GOTOURL_OWNS_REFERRER : 0) | (history ? GOTOURL_HISTORY : 0);
    // The 5 counts the method id and its four arguments. After the push, copy and referrer belong
    // to the queued load and must not be touched here.
    MethodQueue_Push(window, 5, MM_Browser_GotoURL, copy, referrer, nullptr, flags);
}
