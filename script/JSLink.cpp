// The Link script class.

#include "script/JSLink.h"

#include <new>
#include <string>

#include "net/URL.h"
#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"
#include "script/JSRun.h"

namespace {

// Per-object data. The three strings belong to the object: on_New allocates them and on_Dispose
// deletes them.
struct LinkData {
    std::string *href;
    std::string *overText;  // given at creation
    std::string *outText;
    // Filled by on_SetProperty and read by on_Run; separate from the two texts above, which are
    // never run.
    LONG onMouseOver;       // code positions written by scripts, 0 none
    LONG onMouseOut;
};

// Ids that tie a row of link_table to its case in the handlers below.
enum LinkMember : LONG {
    MEMBER_HREF = 91,
    MEMBER_HASH = 92,
    MEMBER_HOSTNAME = 93,
    MEMBER_HOST = 94,
    MEMBER_PATHNAME = 95,
    MEMBER_PORT = 96,
    MEMBER_SEARCH = 97,
    MEMBER_RELOAD = 98,
    MEMBER_ONMOUSEOUT = 130,
    MEMBER_ONMOUSEOVER = 131,
};

// One table serves lookup, type queries and listing, so a new property needs a row here and a case
// in the handlers. The row with the null name marks the end.
const JSPropDesc link_table[] = {
    {"href", JSVALUE_STRING, MEMBER_HREF},
    {"hash", JSVALUE_STRING, MEMBER_HASH},
    {"hostname", JSVALUE_STRING, MEMBER_HOSTNAME},
    {"host", JSVALUE_STRING, MEMBER_HOST},
    {"pathname", JSVALUE_STRING, MEMBER_PATHNAME},
    {"port", JSVALUE_STRING, MEMBER_PORT},
    {"search", JSVALUE_STRING, MEMBER_SEARCH},
    {"reload", JSVALUE_FUNCTION, MEMBER_RELOAD},
    {"onmouseover", JSVALUE_FUNCTION, MEMBER_ONMOUSEOVER},
    {"onmouseout", JSVALUE_FUNCTION, MEMBER_ONMOUSEOUT},
    {nullptr, 0, 0},
};

// Null until JSLink_CreateClass succeeds, and again once JSLink_DeleteClass has freed the class.
IClass *link_class = nullptr;

// The class must be the one passed to the dispatcher, as each class in the hierarchy has its own
// part of the object's memory.
LinkData *data_of(IClass *cl, Object *obj) { return static_cast<LinkData *>(INST_DATA(cl, obj)); }

// A missing tag and a null text both give an empty string; a null result means the string object
// could not be allocated.
std::string *copy_of(const TagItem *tags, Tag tag)
{
    auto *text = reinterpret_cast<const char *>(GetTagData(tag, 0, tags));
    return new (std::nothrow) std::string(text ? text : "");
}

// A part of the href: URL_Parse cuts a copy, so the href stays whole.
void reply_part(JSReply *reply, const std::string &href, LONG member)
{
    std::string copy = href;
    URLParts parts{};
    URL_Parse(copy.data(), &parts);
    // The port is answered as a number, although its row in link_table says string; the other
    // parts go out as text.
    if (member == MEMBER_PORT) {
        JSReply_Integer(reply, parts.port);
        return;
    }
    const char *part = nullptr;
    switch (member) {
    case MEMBER_HASH: part = parts.fragment; break;
    case MEMBER_HOSTNAME:
    // Both names give the same part; no port is added for "host".
    case MEMBER_HOST: part = parts.host; break;
    case MEMBER_PATHNAME: part = parts.path; break;
    // Only "search" gets here, because on_GetProperty deals with href, reload and the two handlers
    // itself.
    default: part = parts.query; break;
    }
    // A part the URL doesn't have reads as empty text, not as undefined.
    JSReply_Text(reply, part ? part : "");
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The class name goes in front of the caller's tags, which stay chained behind it through
    // TAG_MORE and so still reach the superclass.
    TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("Link")},
                      {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet set{OM_NEW, tags, nullptr};
    auto *created = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set)));
    if (!created)
        return 0;
    // Uses the new object, since on OM_NEW the obj argument is not an instance yet.
    LinkData *data = data_of(cl, created);
    data->href = copy_of(msg->ops_AttrList, MA_JsLink_Href);
    data->overText = copy_of(msg->ops_AttrList, MA_JsLink_OnMouseOver);
    data->outText = copy_of(msg->ops_AttrList, MA_JsLink_OnMouseOut);
    if (!data->href || !data->overText || !data->outText) {
        // This comes back through on_Dispose, which deletes whichever strings were made; deleting
        // a null one does nothing.
        DisposeObject(created);
        return 0;
    }
    return reinterpret_cast<IPTR>(created);
}

// The strings go first, because the superclass call releases the memory that holds their pointers.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    LinkData *data = data_of(cl, obj);
    delete data->href;
    delete data->overText;
    delete data->outText;
    return DoSuperMethodA(cl, obj, msg);
}

// As a plain value a link is its URL. The caller gets a pointer into the object's own string, to
// be used only while the object lives.
IPTR on_GetValue(IClass *cl, Object *obj, MP_JsGetValue *msg)
{
    const std::string &href = *data_of(cl, obj)->href;
    *msg->type = JSVALUE_STRING;
    *msg->value = reinterpret_cast<IPTR>(href.c_str());
    *msg->length = ULONG(href.size());
    return 1;
}

IPTR on_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg)
{
    const JSPropDesc *row = JSProps_Find(link_table, msg->name);
    // The mouse handlers can be set but not read back here; a read is left to the superclass.
    if (!row || row->id == MEMBER_ONMOUSEOVER || row->id == MEMBER_ONMOUSEOUT)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    if (row->id == MEMBER_RELOAD) {
        // Reading reload gives a method, identified by the negated member id, -98.
        JSReply_Method(msg->reply, -row->id);
        return 1;
    }
    const std::string &href = *data_of(cl, obj)->href;
    if (row->id == MEMBER_HREF)
        JSReply_Text(msg->reply, href);
    else
        reply_part(msg->reply, href, row->id);
    return 1;
}

IPTR on_SetProperty(IClass *cl, Object *obj, MP_JsSetProperty *msg)
{
    const JSPropDesc *row = JSProps_Find(link_table, msg->name);
    // An unknown name is refused at once, without asking the superclass, unlike in the other
    // property methods.
    if (!row)
        return 0;
    LinkData *data = data_of(cl, obj);
    switch (row->id) {
    // Accepted but not stored: href keeps the value given at creation, and so do the parts cut
    // from it.
    case MEMBER_HREF: return 1;
    case MEMBER_ONMOUSEOVER:
    case MEMBER_ONMOUSEOUT: {
        // Only a function can be a handler; any other type is refused and the earlier handler
        // stays.
        if (msg->type != JSVALUE_FUNCTION || !msg->value)
            return 0;
        // For a function the value points to its code position, which is copied out here.
        LONG position = *static_cast<const LONG *>(msg->value);
        (row->id == MEMBER_ONMOUSEOVER ? data->onMouseOver : data->onMouseOut) = position;
        return 1;
    }
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_FindProperty(IClass *cl, Object *obj, MP_JsFindProperty *msg)
{
    // Answers with the type from the table, without looking at the object's data.
    if (const JSPropDesc *row = JSProps_Find(link_table, msg->name))
        return row->type;
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_ListProperties(IClass *cl, Object *obj, MP_JsListProperties *msg)
{
    // Own names go in before those the superclass adds.
    JS_EnumerateTable(msg->names, link_table);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_CallMethod(IClass *cl, Object *obj, MP_JsCallMethod *msg)
{
    // Reload does nothing, but 1 reports the call as handled.
    if (msg->member == MEMBER_RELOAD)
        return 1;
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_ToString(IClass *cl, Object *obj, MP_JsToString *msg)
{
    *msg->text = *data_of(cl, obj)->href;
    return 1;
}

// Runs the stored handler in three steps: emit a call to its position into the runtime, look up
// the document and base URL, then execute from the start of that call.
IPTR on_Run(IClass *cl, Object *obj, MP_JsLink_Run *msg, bool over)
{
    LONG position = over ? data_of(cl, obj)->onMouseOver : data_of(cl, obj)->onMouseOut;
    if (!position || !msg->runtime)
        return 0;
    LONG start = JSCode_EmitCall(msg->runtime, position);
    // A negative start means the call could not be emitted, so nothing is run.
    if (start < 0)
        return 0;
    IPTR document = 0;
    // The document stays 0 when there is no window or it doesn't answer the attribute.
    if (msg->window)
        GetAttr(MA_JsLink_RunArg, static_cast<Object *>(msg->window), &document);
    IPTR base = 0;
    GetAttr(MA_JsBaseURL, obj, &base);
    // Receives the script's output, which is dropped along with the result; 1 therefore means the
    // handler was started, not that it succeeded.
    std::string text;
    (void)JSRun_ExecuteToText(msg->window, reinterpret_cast<JSObject *>(document), obj,
                              reinterpret_cast<const char *>(base), msg->runtime, start, &text,
                              reinterpret_cast<const char *>(base));
    return 1;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MM_JsGetValue: return on_GetValue(cl, obj, reinterpret_cast<MP_JsGetValue *>(msg));
    // Assigning to the link as a whole is accepted and ignored, like a write to href.
    case MM_JsSetValue: return 1;
    case MM_JsGetProperty: return on_GetProperty(cl, obj, reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsSetProperty: return on_SetProperty(cl, obj, reinterpret_cast<MP_JsSetProperty *>(msg));
    case MM_JsFindProperty: return on_FindProperty(cl, obj, reinterpret_cast<MP_JsFindProperty *>(msg));
    case MM_JsListProperties: return on_ListProperties(cl, obj, reinterpret_cast<MP_JsListProperties *>(msg));
    case MM_JsCallMethod: return on_CallMethod(cl, obj, reinterpret_cast<MP_JsCallMethod *>(msg));
    case MM_JsToString: return on_ToString(cl, obj, reinterpret_cast<MP_JsToString *>(msg));
    case MM_JsLink_RunMouseOver: return on_Run(cl, obj, reinterpret_cast<MP_JsLink_Run *>(msg), true);
    case MM_JsLink_RunMouseOut: return on_Run(cl, obj, reinterpret_cast<MP_JsLink_Run *>(msg), false);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

// The object class is the superclass, so it must have been created before this is called. On
// failure the pointer stays null and false is returned.
bool JSLink_CreateClass()
{
    link_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), sizeof(LinkData), 0);
    if (link_class)
        SetClassDispatcher(link_class, dispatcher);
    return link_class != nullptr;
}

void JSLink_DeleteClass()
{
    // FreeClass refuses while objects or subclasses remain; the pointer is then kept so that a
    // later call can try again.
    if (link_class && FreeClass(link_class))
        link_class = nullptr;
}

IClass *JSLink_GetClass() { return link_class; }
