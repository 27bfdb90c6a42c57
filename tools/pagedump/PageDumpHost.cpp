/*
 * Runs the HTML parser and the script engine without a browser. One script object class,
 * instantiated twice per page, plays both window and document: its dispatcher answers property
 * lookups, hands out the page's runtime and collects the text scripts write until it is fetched.
 * PageDumpHost_Init has to succeed before a page is made, because pages hold instances of the
 * class it creates. Feeding a page alternates parsing with waiting for external scripts. Pages are
 * freed before PageDumpHost_Cleanup, which frees the class.
 */
#include "tools/pagedump/PageDumpHost.h"

#include <chrono>
#include <cstring>
#include <new>

#include "core/ErrorLog.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "core/PrefsDefaults.h"
#include "core/PrefsGlobals.h"
#include "core/Timer.h"
#include "document/EmbedClass.h"
#include "document/BreakClass.h"
#include "document/DivClass.h"
#include "document/FillerClass.h"
#include "document/Font.h"
#include "document/HTMLParse.h"
#include "document/LayoutGroupClass.h"
#include "document/LayoutPlaceholderClass.h"
#include "document/LinkAreaClass.h"
#include "document/ListMarkerClass.h"
#include "document/FormFactory.h"
#include "document/RuleClass.h"
#include "document/EmptyFrameClass.h"
#include "document/FramesetClass.h"
#include "document/TableClass.h"
#include "include/BrowserIds.h"
#include "net/Ftp.h"
#include "net/Dns.h"
#include "net/Http.h"
#include "net/NetServer.h"
#include "platform/exec/Memory.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/IClass.h"
#include "script/JSError.h"
#include "script/JSGC.h"
#include "script/JSObject.h"
#include "script/JSRuntime.h"
#include "script/JSStack.h"

namespace {

// The ids travel in two signs: a property read answers with the negated id (-9101 for write),
// while host_call compares against the positive one.
constexpr LONG member_write = 9101;
constexpr LONG member_writeln = 9102;

// The row with the null name ends the table, since JSProps_Find is given no length.
const JSPropDesc document_table[] = {
    {"write", JSVALUE_FUNCTION, member_write},
    {"writeln", JSVALUE_FUNCTION, member_writeln},
    {nullptr, 0, 0},
};

// The stand-ins' own data.
struct HostData {
    // Stays null on the document object, whose MA_Browser_Runtime queries therefore go to the
    // superclass.
    JSRuntime *runtime;       // the window's
    BOOL capture;             // the document collects written text
    // Owned by the object, and null if its allocation failed, so it is tested before use.
    std::string *written;     // what it collected
    Object *document;         // the window's document (its "document" property)
};

IClass *host_class = nullptr;
// Set once the whole network start has succeeded; it decides whether the method queue is
// dispatched and what PageDumpHost_Cleanup shuts down.
bool network_started = false;

IPTR host_new(IClass *cl, Object *obj, Msg msg)
{
    // The superclass allocates the object, so the instance data can be reached only through the
    // pointer it returns.
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
    if (!obj)
        return 0;
    auto *data = static_cast<HostData *>(INST_DATA(cl, obj));
    data->runtime = nullptr;
    data->capture = FALSE;
    data->written = new (std::nothrow) std::string;
    data->document = nullptr;
    return reinterpret_cast<IPTR>(obj);
}

IPTR host_dispose(IClass *cl, Object *obj, Msg msg)
{
    auto *data = static_cast<HostData *>(INST_DATA(cl, obj));
    // The string has to go before the superclass call, which frees the memory holding this
    // pointer.
    delete data->written;
    data->written = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR host_set(IClass *cl, Object *obj, Msg msg)
{
    auto *data = static_cast<HostData *>(INST_DATA(cl, obj));
    auto *set = reinterpret_cast<opSet *>(msg);
    for (const TagItem *tag = set->ops_AttrList; tag && tag->ti_Tag != TAG_DONE; ++tag) {
        if (tag->ti_Tag == MA_PageView_CaptureWrites)
            data->capture = tag->ti_Data ? TRUE : FALSE;
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR host_get(IClass *cl, Object *obj, Msg msg)
{
    auto *data = static_cast<HostData *>(INST_DATA(cl, obj));
    auto *get = reinterpret_cast<opGet *>(msg);
    if (get->opg_AttrID == MA_Browser_Runtime && data->runtime) {
        *get->opg_Storage = reinterpret_cast<IPTR>(data->runtime);
        return TRUE;
    }
    return DoSuperMethodA(cl, obj, msg);
}

// Hands over the text collected so far as a zero-terminated AllocVec buffer that then belongs to
// the caller, or 0 when there is none. Collected text "abc" gives a buffer of 4 bytes. Clearing
// the string makes the next call return just what was written since.
IPTR host_join_writes(IClass *cl, Object *obj)
{
    auto *data = static_cast<HostData *>(INST_DATA(cl, obj));
    if (!data->written || data->written->empty())
        return 0;
    auto *text = static_cast<STRPTR>(AllocVec(data->written->size() + 1, MEMF_ANY));
    if (text)
        std::memcpy(text, data->written->c_str(), data->written->size() + 1);
    data->written->clear();
    return reinterpret_cast<IPTR>(text);
}

IPTR host_call(IClass *cl, Object *obj, Msg msg)
{
    auto *m = reinterpret_cast<MP_JsCallMethod *>(msg);
    if (m->member != member_write && m->member != member_writeln)
        return DoSuperMethodA(cl, obj, msg);
    auto *data = static_cast<HostData *>(INST_DATA(cl, obj));
    std::string text;
    // The arguments are popped even when nothing is being captured, and the caller's count runs
    // down to 0 with them, so stack and count stay in step.
    for (; *m->argc > 0; --*m->argc)
        text += JSStack_PopText(m->context);
    // One newline follows the joined arguments, so writeln without arguments still yields a
    // newline.
    if (m->member == member_writeln)
        text += '\n';
    if (data->capture && data->written)
        *data->written += text;
    m->reply->type = JSVALUE_UNDEFINED;
    return 1;
}

// True only for the window: PageDumpHost_NewPage sets the document pointer on that object alone,
// so on the document itself the name goes to the superclass.
bool is_window_document(IClass *cl, Object *obj, const char *name)
{
    return static_cast<HostData *>(INST_DATA(cl, obj))->document && std::strcmp(name, "document") == 0;
}

IPTR host_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return host_new(cl, obj, msg);
    case OM_DISPOSE: return host_dispose(cl, obj, msg);
    case OM_SET: return host_set(cl, obj, msg);
    case OM_GET: return host_get(cl, obj, msg);
    case MM_PageView_JoinWrites: return host_join_writes(cl, obj);
    // Answers with the type alone. MM_JsGetProperty has to recognise the same names, or a property
    // found here could not be read.
    case MM_JsFindProperty: {
        const char *name = reinterpret_cast<MP_JsFindProperty *>(msg)->name;
        if (const JSPropDesc *row = JSProps_Find(document_table, name))
            return row->type;
        if (is_window_document(cl, obj, name))
            return JSVALUE_OBJECT;
        return DoSuperMethodA(cl, obj, msg);
    }
    case MM_JsGetProperty: {
        auto *m = reinterpret_cast<MP_JsGetProperty *>(msg);
        if (is_window_document(cl, obj, m->name)) {
            JSReply_Object(m->reply, static_cast<HostData *>(INST_DATA(cl, obj))->document);
            return 1;
        }
        if (const JSPropDesc *row = JSProps_Find(document_table, m->name)) {
            JSReply_Method(m->reply, -row->id);
            return 1;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case MM_JsCallMethod: return host_call(cl, obj, msg);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// Script errors go to the error log, as the browser's error window shows them.
void script_error(int kind, LONG line, const char *url, const char *message)
{
    std::string text = std::string(kind == 0 ? "compile error" : "run-time error") + " in line " +
                       std::to_string(line) + ": " + (message ? message : "");
    ErrorLog_Add(ERRORLOG_TYPE_JS, ERRORLOG_LEVEL_ERROR, 0, url, text.c_str());
}

bool make_page_classes()
{
    Font_InitCache();
    // The chain stops at the first class that fails. The comma expressions ending in true let
    // calls without a usable result sit in the chain, so a factory is installed only after the
    // class it builds from exists.
    return FillerClass_Create() && BreakClass_Create() && DivClass_Create() && RuleClass_Create() &&
           LayoutPlaceholderClass_Create() && LinkAreaClass_Create() && LayoutGroupClass_Create() &&
           ListMarkerClass_Create() && (HTMLParse_SetFactory(HTMLFACTORY_LISTMARKER, ListMarker_New), true) &&
           Form_CreateClasses() && (Form_InstallFactories(), true) &&
           TableClass_Create() && (HTMLParse_SetFactory(HTMLFACTORY_TABLE, Table_New), true) &&
           FramesetClass_Create() && (HTMLParse_SetFactory(HTMLFACTORY_FRAMESET, Frameset_New), true) &&
           // Without browser objects a frame is an empty group.
           EmptyFrameClass_Create() && (HTMLParse_SetFactory(HTMLFACTORY_FRAME, EmptyFrame_New), true) &&
           Embed_CreateClass() && (HTMLParse_SetFactory(HTMLFACTORY_EMBED, Embed_New), true);
}

bool start_network()
{
    if (!MethodQueue_Init() || !Timer_Open() || !Dns_Init())
        return false;
    Prefs_CacheGlobals();
    Http_Init();
    Ftp_Init();
    return NetServer_Start();
}

// Waits (bounded) while the document's external scripts load.
void wait_for_scripts(HTMLDoc *doc, ULONG timeoutSeconds)
{
    // The limit holds for one call, not for a whole page: with 10 seconds and two splits, feeding
    // may wait 20 seconds before it reaches the complete text. A steady clock keeps changes of the
    // system time out of it.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (HTMLParse_ScriptsPending(doc) && std::chrono::steady_clock::now() < end) {
        // Script loads report through the method queue, which exists only when the network was
        // started.
        if (network_started)
            MethodQueue_Dispatch();
        // Set anew in each round, because the call takes the mask by pointer and can change it.
        ULONG signals = SIGBREAKF_CTRL_E;
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 20);
    }
}

}  // namespace

bool PageDumpHost_Init(bool network)
{
    Exec_Init("pagedump");
    if (!Prefs_Init() || !Prefs_InitDefaults() || !JS_Init() || !make_page_classes())
        return false;
    // The superclass comes from the script engine, so JS_Init has to run earlier.
    host_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), sizeof(HostData), 0);
    if (!host_class)
        return false;
    // Has to be in place before the first object is made, since OM_NEW already goes through
    // host_dispatch.
    SetClassDispatcher(host_class, host_dispatch);
    JSError_SetSink(script_error);
    if (network) {
        if (!start_network())
            return false;
        network_started = true;
    }
    return true;
}

void PageDumpHost_Cleanup()
{
    if (network_started) {
        NetServer_Stop();
        Http_Cleanup();
        // Delivers what was still queued when the server stopped, while the script objects it may
        // concern still exist.
        MethodQueue_Dispatch();
    }
    // The instances have to be gone before FreeClass, which refuses a class that still has
    // objects.
    JSGC_FreeAll();
    if (host_class)
        FreeClass(host_class);
    host_class = nullptr;
    if (network_started) {
        MethodQueue_Exit();
        Timer_Close();
        network_started = false;
    }
    Font_CloseAll();
}

PageDumpPage *PageDumpHost_NewPage(CONST_STRPTR baseURL)
{
    auto *page = new (std::nothrow) PageDumpPage;
    if (!page)
        return nullptr;
    page->doc = HTMLDoc_New();
    page->browser = static_cast<Object *>(JS_NewObjectTags(host_class, MA_JsClassName, "Window", MA_JsName, "window"));
    page->view = static_cast<Object *>(JS_NewObjectTags(host_class, MA_JsClassName, "Document", MA_JsName, "document"));
    JSRuntime *runtime = JSRuntime_Create();
    // One check covers the four allocations. The runtime is not yet attached to the window, so it
    // is freed here and PageDumpHost_FreePage takes care of the rest.
    if (!page->doc || !page->browser || !page->view || !runtime) {
        JSRuntime_Free(runtime);
        PageDumpHost_FreePage(page);
        return nullptr;
    }
    auto *window = static_cast<HostData *>(INST_DATA(host_class, page->browser));
    window->runtime = runtime;
    window->document = page->view;
    // The collector does not see the pointers in PageDumpPage, so without roots a collection
    // during parsing could free both objects.
    JSGC_AddRoot(page->browser);
    JSGC_AddRoot(page->view);
    HTMLDoc_SetOwner(page->doc, page->browser, page->view);
    // The same margins as page_margin in PageViewHost.cpp, so both ways of loading a page start
    // from the same content area.
    HTMLDoc_SetMargins(page->doc, 8, 8, 8, 8);
    HTMLDoc_SetBaseURL(page->doc, baseURL);
    return page;
}

void PageDumpHost_FreePage(PageDumpPage *page)
{
    if (!page)
        return;
    // The document goes first, while its owner objects still exist.
    HTMLDoc_Dispose(page->doc);
    for (Object *object : {page->browser, page->view}) {
        if (!object)
            continue;
        auto *data = static_cast<HostData *>(INST_DATA(host_class, object));
        JSRuntime_Free(data->runtime);
        // Cleared so that host_get cannot hand out the freed runtime if the object is asked again
        // before it is collected.
        data->runtime = nullptr;
        JSGC_RemoveRoot(object);
    }
    // With their roots removed, the window and document objects can be freed by this collection,
    // which runs host_dispose.
    JSGC_Collect();
    delete page;
}

void PageDumpHost_Feed(PageDumpPage *page, const std::string &text, const std::vector<size_t> &splits, bool plain,
                       ULONG timeoutSeconds)
{
    auto parse = plain ? HTMLParse_PlainText : HTMLParse_Document;
    ULONG offset = 0;
    // Each piece is its own zero-terminated buffer, as a transfer's data is.
    for (size_t split : splits) {
        if (split > text.size())
            break;
        // A piece starts at the beginning of the text, not at the previous split, because offset
        // counts from there. Splits 5 and 9 give buffers of 5 and 9 bytes, and the second parse
        // resumes within its buffer where the first one stopped.
        std::string piece = text.substr(0, split);
        wait_for_scripts(page->doc, timeoutSeconds);
        offset = parse(page->doc, piece.c_str(), static_cast<ULONG>(piece.size()), offset, HTMLPARSE_MORE);
    }
    // The complete text, again while scripts that stopped it load.
    for (int round = 0; round < 64; ++round) {
        wait_for_scripts(page->doc, timeoutSeconds);
        ULONG reached = parse(page->doc, text.c_str(), static_cast<ULONG>(text.size()), offset, HTMLPARSE_COMPLETE);
        // Read after the parse, so it tells whether this very round ran into a script that still
        // has to load.
        bool waiting = HTMLParse_ScriptsPending(page->doc);
        offset = reached;
        // Another round makes sense only if a script held the parser up before the end. Empty text
        // ends after one round, and the limit of 64 stops a page whose scripts keep requesting
        // more.
        if (!waiting || offset >= text.size() || page->doc->abort)
            break;
    }
}

std::string PageDumpHost_ErrorLog()
{
    std::string out;
    // Held during the whole walk, so that the list cannot change under the entry pointer.
    ErrorLog_Obtain();
    for (ErrorLogEntry *entry = ErrorLog_First(); entry; entry = ErrorLog_Next(entry)) {
        out += std::string(ErrorLog_TypeText(entry->ele_Type)) + " " + ErrorLog_LevelText(entry->ele_Level) + ": " +
               (entry->ele_Message ? entry->ele_Message : "") + "\n";
    }
    ErrorLog_Release();
    return out;
}
