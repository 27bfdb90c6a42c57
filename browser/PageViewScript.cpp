// The page view as the script object "document".

#include "browser/PageViewScript.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "browser/BrowserClass.h"
#include "browser/BrowserScript.h"
#include "browser/PageViewClass.h"
#include "browser/PageViewData.h"
#include "core/MethodQueue.h"
#include "document/FormClass.h"
#include "document/HTMLDoc.h"
#include "document/HTMLParse.h"
#include "document/ImageClass.h"
#include "document/LinkAreaClass.h"
#include "include/BrowserIds.h"
#include "include/ScriptIds.h"
#include "net/Cookie.h"
#include "net/NetRequest.h"
#include "net/URL.h"
#include "platform/base/Latin1.h"
#include "platform/exec/Memory.h"
#include "platform/intuition/IClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "script/JSClasses.h"
#include "script/JSContext.h"
#include "script/JSGC.h"
#include "script/JSRun.h"
#include "script/JSStack.h"
#include "script/JSValue.h"

// What the view keeps for its scripts; it lives as long as the view, across
// the documents it shows.
struct PageViewScriptState {
    // Given out by PageViewScript_NewDocument and copied into each collection made for the
    // document.
    ULONG serial = 0;  // the shown document's number (0: none)
    // The generation the document was last marked in. A mark request with the same number ends at
    // once, which stops cycles through objects that lead back here.
    LONG generation = -1;
    bool open = false;                // open() ran and its close() has not
    std::vector<std::string> writes;  // the write list, in call order
    JSPropertyList properties;        // names scripts set on the document
    bool replacing = false;           // a close() waits for its run to end
    std::string replacement;          // what that close() joined
    bool domainSet = false;           // a script set document.domain (kept by open/close)
};

namespace {

// The ids tie the table below to the switches in the read, write and call functions. None may be
// 0, because check_caller gets 0 for a name that is not in the table.
enum Member : LONG {
    MEMBER_URL = 76,
    MEMBER_TITLE = 83,
    MEMBER_COOKIE = 81,
    MEMBER_WRITE = 79,
    MEMBER_OPEN = 58,
    MEMBER_CLOSE = 90,
    MEMBER_GETELEMENTBYID = 294,
    MEMBER_REFERRER = 87,
    MEMBER_WRITELN = 80,
    MEMBER_IMAGES = 82,
    MEMBER_DOCUMENT = 57,
    MEMBER_LOCATION = 59,
    MEMBER_FORMS = 86,
    MEMBER_LINKS = 84,
    MEMBER_FRAMES = 207,
    MEMBER_ANCHORS = 85,
    MEMBER_EMBEDS = 89,
    MEMBER_PLUGINS = 20,
    MEMBER_HISTORY = 216,
    MEMBER_ALL = 296,
    MEMBER_LASTMODIFIED = 78,
    MEMBER_ONLOAD = 127,
    MEMBER_ONUNLOAD = 138,
    MEMBER_DOMAIN = 77,
    MEMBER_WIDTH = 101,
    MEMBER_HEIGHT = 100,
};

// The type column is what PageViewScript_FindProperty answers, and it decides whether a read gives
// a method or a value. The row with the null name ends the table and has to stay last.
const JSPropDesc document_table[] = {
    {"URL", JSVALUE_STRING, MEMBER_URL},
    {"title", JSVALUE_STRING, MEMBER_TITLE},
    {"cookie", JSVALUE_STRING, MEMBER_COOKIE},
    {"write", JSVALUE_FUNCTION, MEMBER_WRITE},
    {"open", JSVALUE_FUNCTION, MEMBER_OPEN},
    {"close", JSVALUE_FUNCTION, MEMBER_CLOSE},
    {"getElementById", JSVALUE_FUNCTION, MEMBER_GETELEMENTBYID},
    {"referrer", JSVALUE_STRING, MEMBER_REFERRER},
    {"writeln", JSVALUE_FUNCTION, MEMBER_WRITELN},
    {"images", JSVALUE_OBJECT, MEMBER_IMAGES},
    {"document", JSVALUE_OBJECT, MEMBER_DOCUMENT},
    {"location", JSVALUE_OBJECT, MEMBER_LOCATION},
    {"forms", JSVALUE_OBJECT, MEMBER_FORMS},
    {"links", JSVALUE_OBJECT, MEMBER_LINKS},
    {"frames", JSVALUE_OBJECT, MEMBER_FRAMES},
    {"anchors", JSVALUE_OBJECT, MEMBER_ANCHORS},
    {"embeds", JSVALUE_OBJECT, MEMBER_EMBEDS},
    {"plugins", JSVALUE_OBJECT, MEMBER_PLUGINS},
    {"history", JSVALUE_OBJECT, MEMBER_HISTORY},
    {"all", JSVALUE_OBJECT, MEMBER_ALL},
    {"lastModified", JSVALUE_STRING, MEMBER_LASTMODIFIED},
    {"onload", JSVALUE_FUNCTION, MEMBER_ONLOAD},
    {"onunload", JSVALUE_FUNCTION, MEMBER_ONUNLOAD},
    {"domain", JSVALUE_STRING, MEMBER_DOMAIN},
    {"width", JSVALUE_NUMBER, MEMBER_WIDTH},
    {"height", JSVALUE_NUMBER, MEMBER_HEIGHT},
    {nullptr, 0, 0},
};

// The cookie value a script may set is cut here, as the line it reads.
constexpr size_t cookie_max = 16383;

PageViewData *data_of(IClass *cl, Object *obj) { return static_cast<PageViewData *>(INST_DATA(cl, obj)); }

// --- Collections: an Array of the page elements of one kind, by position,
// with each element's name as a second name. Its length counts positions
// only (an Array would count the names too).

IClass *g_collection_class = nullptr;

// The documents shown now, by number: a collection made for a document that
// has gone holds elements that are gone too, and empties itself.
// Never destroyed: views may still go while the program ends.
std::unordered_set<ULONG> &live_documents()
{
    static auto *live = new std::unordered_set<ULONG>;
    return *live;
}
ULONG g_next_serial = 0;

// The count covers the numbered positions, not the extra names. Both fields stay 0 until
// new_collection has filled the list.
struct CollectionData {
    ULONG count;
    ULONG serial;  // the document its elements belong to
};

// Runs before any message that could reach an element. Once the document's number is out of the
// live set its elements may be freed, so the whole list goes before a pointer in it can be used. A
// count of 0 means there is nothing to forget.
void forget_gone_elements(Object *obj, CollectionData *data)
{
    if (!data->count || live_documents().count(data->serial))
        return;
    if (JSPropertyList *list = JSObject_PropertyList(static_cast<JSObject *>(obj)))
        JS_FreePropertyList(list);
    data->count = 0;
}

IPTR collection_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // For OM_NEW the object is not an instance yet, so this pointer must not be used there; that
    // case works out its own from the object the superclass returns.
    auto *data = static_cast<CollectionData *>(INST_DATA(cl, obj));
    // The messages handled here must not go through the check for gone elements: the object is
    // being made or taken down, or is only marked or asked for its mark.
    switch (msg->MethodID) {
    case OM_NEW: {
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (obj)
            *static_cast<CollectionData *>(INST_DATA(cl, obj)) = CollectionData{0, 0};
        return reinterpret_cast<IPTR>(obj);
    }
    case MM_JsSetContext:
        // The elements belong to the page tree, which marks them itself.
        if (JSObjectData *base = JSObject_Data(static_cast<JSObject *>(obj)))
            base->generation = LONG(reinterpret_cast<MP_JsSetContext *>(msg)->generation);
        return 1;
    case OM_DISPOSE:
    case MM_JsGetContext: return DoSuperMethodA(cl, obj, msg);
    default: forget_gone_elements(obj, data); break;
    }
    switch (msg->MethodID) {
    case MM_JsGetProperty: {
        auto *m = reinterpret_cast<MP_JsGetProperty *>(msg);
        // Only the length is answered here; positions and names are ordinary properties that the
        // array class looks up.
        if (std::strcmp(m->name, "length") != 0)
            return DoSuperMethodA(cl, obj, msg);
        JSReply_Integer(m->reply, LONG(data->count));
        return 1;
    }
    case MM_JsSetProperty:
        // The page decides what a collection holds.
        return 0;
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

IClass *collection_class()
{
    // Made on first use, as it needs the array class as its superclass. While that is missing the
    // answer is null and the next call tries again.
    if (!g_collection_class && JSArray_GetClass()) {
        g_collection_class = MakeClass(nullptr, nullptr, JSArray_GetClass(), sizeof(CollectionData), 0);
        if (g_collection_class)
            SetClassDispatcher(g_collection_class, collection_dispatch);
    }
    return g_collection_class;
}

enum class Kind { Images, Forms, Links, Embeds };

bool is_of(Object *obj, MUI_CustomClass *wanted)
{
    if (!wanted)
        return false;
    // Goes up the superclasses, so an object of a derived class counts as well.
    for (IClass *cl = OCLASS(obj); cl; cl = cl->cl_Super)
        if (cl == wanted->mcc_Class)
            return true;
    return false;
}

bool is_kind(Object *obj, Kind kind)
{
    switch (kind) {
    case Kind::Images: return is_of(obj, Image_GetClass());
    case Kind::Forms: return is_of(obj, FormClass_Get());
    case Kind::Links: return is_of(obj, LinkAreaClass_Get());
    case Kind::Embeds: {
        // The EMBED element is known by the class name it answers.
        IPTR name = 0;
        return GetAttr(MA_JsClassName, obj, &name) && name && std::strcmp(reinterpret_cast<const char *>(name), "Embed") == 0;
    }
    }
    return false;
}

// The elements of the kind under the view, depth first; frames' documents
// (browser objects inside a frameset) are their own and are not entered.
std::vector<Object *> elements_of(Object *view, Kind kind)
{
    std::vector<Object *> found;
    // One child list cursor per open level, in place of recursion, so a deeply nested page does
    // not use up the program's stack.
    std::vector<APTR> states;
    auto enter = [&states](Object *obj) {
        IPTR list = 0;
        if (GetAttr(MUIA_Group_ChildList, obj, &list) && list)
            states.push_back(reinterpret_cast<MinList *>(list)->mlh_Head);
    };
    MUI_CustomClass *browser = BrowserClass_Get();
    enter(view);
    while (!states.empty()) {
        // NextObject moves the cursor inside the vector, so after a deeper level is popped the
        // walk goes on behind the child that was entered.
        Object *child = NextObject(&states.back());
        if (!child) {
            states.pop_back();
        } else if (is_kind(child, kind)) {
            // A found element is not entered, so one of the same kind inside it is not listed.
            found.push_back(child);
        } else if (!is_of(child, browser)) {
            enter(child);
        }
    }
    return found;
}

// Builds a new collection at each read, so a collection a script keeps is a picture of the page at
// the time it was made. The answer is null when the class or the object cannot be made.
JSObject *new_collection(PageViewScriptState *state, Object *view, Kind kind)
{
    IClass *cl = collection_class();
    JSObject *collection = cl ? JS_NewObjectTags(cl, TAG_DONE) : nullptr;
    JSPropertyList *list = collection ? JSObject_PropertyList(collection) : nullptr;
    if (!list)
        return collection;
    std::vector<Object *> elements = elements_of(view, kind);
    ULONG count = 0;
    for (Object *element : elements) {
        // Stops at the first failure instead of skipping an element, so the positions from 0 to
        // count - 1 have no gap.
        if (!JS_SetProperty(list, std::to_string(count).c_str(), static_cast<JSObject *>(element)))
            break;
        ++count;
    }
    // The names come after all positions, and only for the elements that got one. The first
    // element with a name keeps it: with images called "logo", "logo" and "7", "logo" is position
    // 0, the second is reached only as 1 and the third only as 2.
    for (ULONG i = 0; i < count; ++i) {
        IPTR name = 0;
        std::string alias;
        if (GetAttr(MA_JsName, elements[i], &name) && name && *reinterpret_cast<const char *>(name))
            alias = reinterpret_cast<const char *>(name);
        else
            alias = "unnamed" + std::to_string(i);  // its position, never its address
        // A name made of digits would stand for another position.
        if (!JS_IsIndexName(alias.c_str()) && !JS_FindProperty(list, alias.c_str()))
            (void)JS_SetProperty(list, alias.c_str(), static_cast<JSObject *>(elements[i]));
    }
    *static_cast<CollectionData *>(INST_DATA(cl, static_cast<Object *>(collection))) = CollectionData{count, state->serial};
    return collection;
}

// --- Reading.

std::string url_of(PageViewData *data)
{
    CONST_STRPTR url = data->request ? NetRequest_GetURL(data->request) : nullptr;
    return url ? url : "";
}

std::string cookie_text(PageViewData *data)
{
    std::string url = url_of(data);
    URLParts parts{};
    // The parser gets the local string's own buffer, so url has to stay alive and unchanged for as
    // long as parts is read.
    URL_Parse(url.data(), &parts);
    if (!parts.host || !*parts.host)
        return "";
    std::string line;
    bool secure = parts.scheme && std::strcmp(parts.scheme, "https") == 0;
    Cookie_BuildHeader(parts.host, parts.path ? parts.path : "", line, secure ? TRUE : FALSE);
    // Keeps the first header line only: "Cookie: a=1" with its line end loses that here, and the
    // return below leaves " a=1".
    size_t end = line.find("\r\n");
    if (end != std::string::npos)
        line.resize(end);
    // "Cookie:" off; the blank after it stays.
    return line.size() > 7 ? line.substr(7) : "";
}

void set_cookie(PageViewData *data, const char *value, IPTR length)
{
    std::string url = url_of(data);
    URLParts parts{};
    URL_Parse(url.data(), &parts);
    if (!parts.host || !*parts.host)
        return;
    // The text is taken by its length, not up to a terminator; a value of 20000 characters is cut
    // to 16383.
    std::string text(value, length > cookie_max ? cookie_max : length);
    // The user's cookie policy applies to scripts as to servers.
    (void)Cookie_ParseSetCookie(text.c_str(), parts.host);
}

void set_domain(PageViewData *data, const std::string &value)
{
    // The former domain is dropped before the checks, so a refused value leaves the document
    // without one, and document.domain then reads as an empty string.
    std::free(data->domain);
    data->domain = nullptr;
    data->script->domainSet = false;
    std::string url = url_of(data);
    // Strnicmp gives 0 for equal text, so a local page in any letter case leaves here without a
    // domain.
    if (Strnicmp(url.c_str(), "file:", 5) == 0)
        return;
    URLParts parts{};
    URL_Parse(url.data(), &parts);
    if (!PageViewScript_MayShortenDomain(parts.host, value.c_str()))
        return;
    std::string domain = value;
    for (char &c : domain)
        c = char(ToLower(UBYTE(c)));
    // The copy comes from strdup because it is given back with free above. When memory runs out
    // the flag stays false, so it is never set without a domain behind it.
    data->domain = strdup(domain.c_str());
    data->script->domainSet = data->domain != nullptr;
}

IPTR pass_to_browser(PageViewData *data, Msg msg) { return data->browser ? DoMethodA(data->browser, msg) : 0; }

// A script of another window may hold this document from when it showed a
// page of its site: each use is checked against the page shown now. Its
// location stays open (navigating, as the window's).
void check_caller(PageViewData *data, LONG member)
{
    JSContext *context = JSRun_CurrentContext();
    // Without a running script, or for a script of the same browser window, there is nothing to
    // compare.
    if (!context || !data->browser || context->window == data->browser || member == MEMBER_LOCATION)
        return;
    if (!BrowserScript_SameOrigin(static_cast<Object *>(context->window), data->browser))
        JSContext_Raise(context, JSERR_ORIGIN);
}

// --- Writing into the page.

void write_arguments(PageViewScriptState *state, MP_JsCallMethod *msg, bool newline)
{
    // Each argument becomes an entry of its own. The count goes down with every pop, also for text
    // that could not be kept, so it matches what is left on the script stack.
    for (; *msg->argc > 0; --*msg->argc) {
        std::string text = JSStack_PopText(msg->context);
        if (newline)
            text += '\n';
        try {
            state->writes.push_back(std::move(text));
        } catch (const std::bad_alloc &) {
            // The argument's text is dropped.
        }
    }
}

// Empties the list as it joins, so the same text cannot be shown by a close() and handed out by
// PageViewScript_JoinWrites as well.
std::string join_writes(PageViewScriptState *state)
{
    std::string joined;
    for (const std::string &text : state->writes)
        joined += text;
    state->writes.clear();
    return joined;
}

IPTR get_element_by_id(Object *obj, MP_JsCallMethod *msg)
{
    if (*msg->argc <= 0)
        return 0;
    const char *text = JSStack_PeekString(msg->context, 0);
    std::string id = text ? text : "";
    MP_JsFind find{MM_JsFindById, id.c_str()};
    auto found = reinterpret_cast<JSObject *>(PageViewScript_Find(obj, &find));
    // The argument is only peeked at above and leaves the stack after the search. The count
    // follows, so further arguments stay there and are still counted.
    JSStack_Drop(msg->context);
    --*msg->argc;
    JSReply_Object(msg->reply, found);
    return 1;
}

IPTR close_document(PageViewData *data, Object *obj)
{
    PageViewScriptState *state = data->script;
    // Without an open() there is nothing to close. During captured writing the text stays in the
    // list, for PageViewScript_JoinWrites to fetch.
    if (!state->open || data->captureWrites)
        return 1;
    state->open = false;
    // Overwrites what an earlier close() of the same run joined: after two rounds of open, write
    // and close, only the second text is shown.
    state->replacement = join_writes(state);
    // The running script still uses the old document: it goes when the run ends.
    if (!state->replacing) {
        // The flag keeps it to one queued replacement, however many times the script closes the
        // document.
        state->replacing = true;
        MethodQueue_Push(obj, 1, IPTR(MM_PageView_ReplaceDocument));
    }
    return 1;
}

}  // namespace

BOOL PageViewScript_MayShortenDomain(CONST_STRPTR host, CONST_STRPTR value)
{
    if (!host || !value || !*host || !*value)
        return FALSE;
    std::string wanted = value, own = host;
    for (char &c : wanted)
        c = char(ToLower(UBYTE(c)));
    for (char &c : own)
        c = char(ToLower(UBYTE(c)));
    // The host itself is allowed before the stricter tests, so a numeric address or a single-label
    // host can still be set to its own value.
    if (wanted == own)
        return TRUE;
    // An address has no parent domain; a parent has two labels at least.
    if (Cookie_HostIsAddress(host) || wanted.front() == '.' || wanted.find('.') == std::string::npos ||
        wanted.size() >= own.size())
        return FALSE;
    size_t at = own.size() - wanted.size();
    return own.compare(at, std::string::npos, wanted) == 0 && own[at - 1] == '.' ? TRUE : FALSE;
}

// Has to succeed before the other functions here are used: apart from PageViewScript_SetDomain and
// PageViewScript_Free, they take the state as present.
BOOL PageViewScript_Init(PageViewData *data)
{
    data->script = new (std::nothrow) PageViewScriptState;
    return data->script ? TRUE : FALSE;
}

void PageViewScript_NewDocument(PageViewData *data)
{
    PageViewScriptState *state = data->script;
    // From here on, collections made for the former document empty themselves at their next use.
    live_documents().erase(state->serial);
    // 0 stands for no document, so it is skipped when the counter wraps around.
    if (++g_next_serial == 0)
        ++g_next_serial;
    state->serial = g_next_serial;
    try {
        live_documents().insert(state->serial);
    } catch (const std::bad_alloc &) {
        // Collections of this document then empty themselves at once.
    }
    // What was written for the old document and not shown goes with it.
    state->writes.clear();
    state->open = false;
    // A replacement still in the queue finds this flag cleared and leaves the new document alone.
    state->replacing = false;
    state->replacement.clear();
    state->domainSet = false;
}

// Reports a domain only if a script set it, and leaves *domain untouched when the answer is FALSE.
BOOL PageViewScript_SetDomain(Object *view, std::string *domain)
{
    MUI_CustomClass *mcc = PageViewClass_Get();
    // The class must be the page view's own, since the instance data is read directly below.
    if (!view || !mcc || OCLASS(view) != mcc->mcc_Class)
        return FALSE;
    auto *data = static_cast<PageViewData *>(INST_DATA(mcc->mcc_Class, view));
    if (!data->script || !data->script->domainSet || !data->domain)
        return FALSE;
    *domain = data->domain;
    return TRUE;
}

void PageViewScript_Free(PageViewData *data)
{
    if (data->script) {
        live_documents().erase(data->script->serial);
        // The list is part of the state, so its nodes have to go before the state is deleted.
        JS_FreePropertyList(&data->script->properties);
    }
    delete data->script;
    // With the pointer cleared, a second call does nothing.
    data->script = nullptr;
}

IPTR PageViewScript_SetContext(IClass *cl, Object *obj, MP_JsSetContext *msg)
{
    PageViewScriptState *state = data_of(cl, obj)->script;
    if (state->generation == LONG(msg->generation))
        return 1;
    state->generation = LONG(msg->generation);
    // An exec list ends at the node without a successor, which is the list's own tail and carries
    // no value. The values scripts stored here are marked through this loop; otherwise the
    // collector could free them while the document still names them.
    for (MinNode *n = state->properties.list.mlh_Head; n->mln_Succ; n = n->mln_Succ)
        JSGC_MarkLater(reinterpret_cast<JSPropertyNode *>(n)->value, LONG(msg->generation));
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR PageViewScript_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg)
{
    PageViewData *data = data_of(cl, obj);
    PageViewScriptState *state = data->script;
    // The order of lookup is the table, then page elements by name, then what scripts set. An
    // element called "title" therefore cannot hide the document's title, but an element does hide
    // a script's property of the same name.
    const JSPropDesc *row = JSProps_Find(document_table, msg->name);
    check_caller(data, row ? row->id : 0);
    if (!row) {
        MP_JsFind find{MM_JsFindByName, msg->name};
        if (auto found = reinterpret_cast<JSObject *>(PageViewScript_Find(obj, &find))) {
            JSReply_Object(msg->reply, found);
            return 1;
        }
        if (JSPropertyNode *node = JS_FindProperty(&state->properties, msg->name)) {
            JSReply_Object(msg->reply, node->value);
            return 1;
        }
        return 0;
    }
    if (row->type == JSVALUE_FUNCTION) {
        // A method is handed out as its negated id; PageViewScript_CallMethod switches on the
        // positive one.
        JSReply_Method(msg->reply, -row->id);
        return 1;
    }
    HTMLDoc *doc = data->doc;
    switch (row->id) {
    case MEMBER_URL: JSReply_Text(msg->reply, url_of(data)); return 1;
    case MEMBER_TITLE: JSReply_String(msg->reply, doc && doc->title ? doc->title : ""); return 1;
    case MEMBER_COOKIE: JSReply_Text(msg->reply, cookie_text(data)); return 1;
    case MEMBER_REFERRER: {
        CONST_STRPTR referrer = data->request ? NetRequest_GetReferrer(data->request) : nullptr;
        JSReply_Text(msg->reply, referrer ? referrer : "");
        return 1;
    }
    case MEMBER_LASTMODIFIED: {
        CONST_STRPTR modified = data->request ? NetRequest_GetHeader(data->request, "LAST-MODIFIED") : nullptr;
        JSReply_Text(msg->reply, modified ? modified : "");
        return 1;
    }
    case MEMBER_DOMAIN: JSReply_Text(msg->reply, data->domain ? data->domain : ""); return 1;
    case MEMBER_WIDTH: JSReply_Integer(msg->reply, data->virtualWidth); return 1;
    case MEMBER_HEIGHT: JSReply_Integer(msg->reply, data->virtualHeight); return 1;
    // Both give the view itself, so document.all.name goes through the same lookup as
    // document.name.
    case MEMBER_DOCUMENT:
    case MEMBER_ALL: JSReply_Object(msg->reply, static_cast<JSObject *>(obj)); return 1;
    case MEMBER_IMAGES: JSReply_Object(msg->reply, new_collection(state, obj, Kind::Images)); return 1;
    case MEMBER_FORMS: JSReply_Object(msg->reply, new_collection(state, obj, Kind::Forms)); return 1;
    // Links and anchors are the same set here, as are embeds and plugins below.
    case MEMBER_LINKS:
    case MEMBER_ANCHORS: JSReply_Object(msg->reply, new_collection(state, obj, Kind::Links)); return 1;
    case MEMBER_EMBEDS:
    case MEMBER_PLUGINS: JSReply_Object(msg->reply, new_collection(state, obj, Kind::Embeds)); return 1;
    // These belong to the window: the message goes on unchanged and the browser fills in the
    // reply. Without a browser the answer is 0.
    case MEMBER_LOCATION:
    case MEMBER_FRAMES:
    case MEMBER_HISTORY: return pass_to_browser(data, reinterpret_cast<Msg>(msg));
    default: return 0;
    }
}

IPTR PageViewScript_SetProperty(IClass *cl, Object *obj, MP_JsSetProperty *msg)
{
    PageViewData *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(document_table, msg->name);
    check_caller(data, row ? row->id : 0);
    if (!row) {
        // Under a name of its own a script can keep only an object; other types are answered with
        // 0 and not stored.
        if (msg->type != JSVALUE_OBJECT || !msg->value)
            return 0;
        // The message carries the address of the object pointer, not the pointer itself.
        JSObject *value = *static_cast<JSObject *const *>(msg->value);
        return JS_SetProperty(&data->script->properties, msg->name, value) ? 1 : 0;
    }
    // Takes the string by its length; any other type counts as empty text. A domain set to a
    // number is thus refused like an empty one.
    auto text = [msg] {
        return msg->type == JSVALUE_STRING && msg->value ? std::string(static_cast<const char *>(msg->value), msg->length)
                                                         : std::string();
    };
    switch (row->id) {
    case MEMBER_TITLE: {
        if (!data->browser)
            return 0;
        std::string title = text();
        DoMethod(data->browser, MM_Browser_SetTitle, title.c_str());
        return 1;
    }
    case MEMBER_COOKIE:
        if (msg->type != JSVALUE_STRING || !msg->value)
            return 0;
        set_cookie(data, static_cast<const char *>(msg->value), msg->length);
        return 1;
    case MEMBER_DOMAIN: set_domain(data, text()); return 1;
    case MEMBER_LOCATION: return pass_to_browser(data, reinterpret_cast<Msg>(msg));
    case MEMBER_ONLOAD:
    case MEMBER_ONUNLOAD: {
        // The handler's start position; the parser sets the BODY's handlers
        // this way too, and the view runs both.
        if (msg->type != JSVALUE_FUNCTION || !msg->value || msg->length < sizeof(LONG))
            return 0;
        // The value comes as raw bytes, so it is copied rather than read through a LONG pointer,
        // which would need it aligned.
        std::memcpy(row->id == MEMBER_ONLOAD ? &data->onload : &data->onunload, msg->value, sizeof(LONG));
        return 1;
    }
    default: return 0;
    }
}

IPTR PageViewScript_FindProperty(IClass *cl, Object *obj, MP_JsFindProperty *msg)
{
    PageViewData *data = data_of(cl, obj);
    // Searches in the same order as PageViewScript_GetProperty; the two have to agree, or a name
    // could be reported with another type than it reads as. 0 means the name is unknown.
    if (const JSPropDesc *row = JSProps_Find(document_table, msg->name))
        return row->type;
    MP_JsFind find{MM_JsFindByName, msg->name};
    if (PageViewScript_Find(obj, &find) || JS_FindProperty(&data->script->properties, msg->name))
        return JSVALUE_OBJECT;
    return 0;
}

IPTR PageViewScript_ListProperties(IClass *cl, Object *obj, MP_JsListProperties *msg)
{
    JS_EnumerateTable(msg->names, document_table);
    // Only the fixed names and those set by scripts are listed; page elements found by name are
    // not.
    JS_EnumerateList(msg->names, &data_of(cl, obj)->script->properties);
    return 1;
}

IPTR PageViewScript_CallMethod(IClass *cl, Object *obj, MP_JsCallMethod *msg)
{
    PageViewData *data = data_of(cl, obj);
    check_caller(data, LONG(msg->member));
    switch (msg->member) {
    case MEMBER_WRITE:
    case MEMBER_WRITELN:
        write_arguments(data->script, msg, msg->member == MEMBER_WRITELN);
        msg->reply->type = JSVALUE_UNDEFINED;
        return 1;
    case MEMBER_OPEN:
        // open() only sets the flag: the page stays as it is until close(). While writes are
        // captured the flag is left alone, so a later close() finds nothing to do.
        if (!data->captureWrites)
            data->script->open = true;
        msg->reply->type = JSVALUE_UNDEFINED;
        return 1;
    case MEMBER_CLOSE:
        msg->reply->type = JSVALUE_UNDEFINED;
        return close_document(data, obj);
    case MEMBER_GETELEMENTBYID: return get_element_by_id(obj, msg);
    default: return 0;
    }
}

IPTR PageViewScript_ToString(MP_JsToString *msg)
{
    *msg->text = JS_FormatObjectText("document");
    return 1;
}

// Passes the message unchanged to each child in turn, so one walk serves both the search by id and
// the search by name. The first child with an answer ends it.
IPTR PageViewScript_Find(Object *obj, MP_JsFind *msg)
{
    IPTR list = 0;
    if (!msg->text || !GetAttr(MUIA_Group_ChildList, obj, &list) || !list)
        return 0;
    APTR state = reinterpret_cast<MinList *>(list)->mlh_Head;
    while (Object *child = NextObject(&state))
        if (IPTR found = DoMethodA(child, reinterpret_cast<Msg>(msg)))
            return found;
    return 0;
}

IPTR PageViewScript_JoinWrites(IClass *cl, Object *obj)
{
    std::string joined = join_writes(data_of(cl, obj)->script);
    if (joined.empty())
        return 0;
    // The caller owns this block and gives it back with FreeVec. If it cannot be had the answer is
    // 0, as for an empty list, and the written text is lost.
    auto *text = static_cast<char *>(AllocVec(joined.size() + 1, MEMF_ANY));
    if (text)
        std::memcpy(text, joined.c_str(), joined.size() + 1);
    return reinterpret_cast<IPTR>(text);
}

IPTR PageViewScript_ReplaceDocument(IClass *cl, Object *obj)
{
    PageViewData *data = data_of(cl, obj);
    PageViewScriptState *state = data->script;
    // Another document may have arrived since the call was queued; PageViewScript_NewDocument has
    // then cleared the flag and the text.
    if (!state->replacing)
        return 0;
    state->replacing = false;
    std::string text = std::move(state->replacement);
    state->replacement.clear();
    // Copied now, because the string belongs to the document that is disposed of below.
    std::string base = data->doc && data->doc->baseURL ? data->doc->baseURL : "";
    Object *owner = data->browser ? data->browser : obj;
    // The group's children are exchanged between this call and the matching MUIM_Group_ExitChange,
    // so no path between the two may return early.
    DoMethod(owner, MUIM_Group_InitChange);
    HTMLDoc_Dispose(data->doc);
    data->doc = PageView_NewDocument(data, obj);
    // The written page is still the same site's, its domain as set.
    bool domainSet = state->domainSet;
    // Gives the written page its own number, which empties the collections of the old one. It also
    // clears domainSet, hence the saving before and the restoring after.
    PageViewScript_NewDocument(data);
    state->domainSet = domainSet;
    if (HTMLDoc *doc = data->doc) {
        // The written page counts as a new one: its title has not been sent and it is not complete
        // yet.
        data->titleSent = data->completed = 0;
        if (!base.empty())
            HTMLDoc_SetBaseURL(doc, base.c_str());
        // The text is here in full, so it is parsed in one call that is also marked as the last.
        HTMLParse_Document(doc, text.c_str(), ULONG(text.size()), 0, HTMLPARSE_COMPLETE);
        if (doc->title && data->browser) {
            DoMethod(data->browser, MM_Browser_SetTitle, doc->title);
            data->titleSent = 1;
        }
        // Makes the next full draw go through the off-screen buffer.
        data->newContent = 1;
    }
    // Sent even when no new document could be made, as is the closing of the group change below.
    if (data->browser)
        DoMethod(data->browser, MM_Browser_LayoutDone);
    DoMethod(owner, MUIM_Group_ExitChange);
    return 0;
}

void PageViewScript_DeleteClasses()
{
    // FreeClass refuses while collections still exist; the pointer is then kept, so a later call
    // can try again. This has to run before the array class is freed, as a class with subclasses
    // cannot go.
    if (g_collection_class && FreeClass(g_collection_class))
        g_collection_class = nullptr;
}
