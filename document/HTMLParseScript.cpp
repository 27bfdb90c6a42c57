// Scripts in a page: SCRIPT elements (inline and SRC), the text they write
// (parsed in place), and the ON* handler attributes.
#include <cstring>
#include <string>

#include "core/ErrorLog.h"
#include "core/Prefs.h"
#include "document/HTMLParse_private.h"
#include "include/BrowserIds.h"
#include "include/PrefIds.h"
#include "net/NetRequest.h"
#include "platform/base/Latin1.h"
#include "platform/exec/Memory.h"
#include "script/JSHandlerStamp.h"
#include "script/JSObject.h"
#include "script/JSRun.h"

namespace {

// The capitals match the way the tokenizer's slots spell attribute names; in small letters the
// same words name the object's properties. A name added here may have at most 15 characters,
// because HTMLParse_AttachEventHandlers lowers it, end zero included, into a 16-byte buffer.
const char *const event_attributes[] = {
    "ONABORT",     "ONBLUR",      "ONCHANGE",    "ONCLICK",     "ONDBLCLICK", "ONDRAGDROP",
    "ONERROR",     "ONFOCUS",     "ONKEYDOWN",   "ONKEYUP",     "ONLOAD",     "ONMOUSEDOWN",
    "ONMOUSEMOVE", "ONMOUSEOUT",  "ONMOUSEOVER", "ONMOUSEUP",   "ONMOVE",     "ONRESET",
    "ONRESIZE",    "ONSELECT",    "ONSUBMIT",    "ONUNLOAD",
};

bool scripts_on() { return Prefs_GetInt(PREF_JS_ENABLE, 1) != 0; }

ExternalScript *find_script(HTMLDoc *doc, CONST_STRPTR url)
{
    for (MinNode *node = MinListFirst(&doc->externalScripts); node; node = MinListNext(node)) {
        // The cast relies on node being the first member of ExternalScript.
        auto *script = reinterpret_cast<ExternalScript *>(node);
        if (std::strcmp(script->url, url) == 0)
            return script;
    }
    return nullptr;
}

// Only a finished transfer that did not answer with a page counts as a
// script: an error page is never run.
bool usable(NetRequest *request)
{
    if (!request || NetRequest_GetState(request) != 1)
        return false;
    // A missing type is accepted. Nine characters are compared, so "text/html; charset=x" is
    // refused just like plain "text/html".
    CONST_STRPTR type = NetRequest_GetMimeType(request);
    return !type || Strnicmp(type, "text/html", 9) != 0;
}

// Runs one text with write capture on.
void run_text(HTMLParseCall *call, CONST_STRPTR text, ULONG length, LONG firstLine, CONST_STRPTR url)
{
    HTMLDoc *doc = call->doc;
    if (!text || length == 0 || !call->runtime)
        return;
    // The result is dropped: what counts for the page is the text the script writes, which
    // parse_written collects afterwards.
    std::string result;
    JS_EvalText(doc->browser, doc->pageView, doc->baseURL, call->runtime, text, length, firstLine, &result, url);
}

// Parses what the scripts wrote, in place.
void parse_written(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    auto written = reinterpret_cast<STRPTR>(DoMethod(doc->pageView, MM_PageView_JoinWrites));
    if (!written)
        return;
    // Written text may hold SCRIPT elements that write again, which leads back here through
    // HTMLParse_Document. The depth is 0 for the page's own scripts and 1 for a script in their
    // output, so the limit bounds the recursion.
    if (doc->writeDepth >= HTMLPARSE_MAXWRITEDEPTH) {
        ErrorLog_Add(ERRORLOG_TYPE_JS, ERRORLOG_LEVEL_ERROR, 0, doc->baseURL,
                     "document.write: scripts write into written text too deeply; the text is dropped");
    } else {
        // Putting the old value back keeps the lines of the written text out of the page's count,
        // which later scripts and handlers are numbered by.
        LONG line = doc->line;
        ++doc->writeDepth;
        HTMLParse_Document(doc, written, static_cast<ULONG>(std::strlen(written)), 0, HTMLPARSE_WRITTEN);
        --doc->writeDepth;
        doc->line = line;
    }
    FreeVec(written);
}

}  // namespace

void HTMLParse_Script(HTMLParseCall *call)
{
    HTMLDoc *doc = call->doc;
    // Copies: the slots are overwritten by the written text's tags.
    std::string language = HTMLTok_GetAttrString(call->tok, "LANGUAGE") ?: "JAVASCRIPT";
    // This may stay a pointer into the slot: its last use, the resolving below, comes before any
    // written text is parsed.
    CONST_STRPTR src = HTMLTok_GetAttrString(call->tok, "SRC");
    LONG firstLine = doc->line;
    std::string scriptURL = doc->baseURL ? doc->baseURL : "";
    NetRequest *external = nullptr;
    if (src) {
        STRPTR url = HTMLParse_ResolveURL(doc, src);
        if (!url)
            return;
        ExternalScript *known = find_script(doc, url);
        // HTMLParse_FetchScript returns null even for a transfer it has just started, so its
        // result is ignored and the record is looked up again.
        if (!known) {
            (void)HTMLParse_FetchScript(doc, url);
            known = find_script(doc, url);
        }
        l_free(doc, url);
        if (!known || !known->request)
            return;  // its transfer could not start: the tag counts for nothing
        // State 0 is a transfer still under way. When the tag is read again, find_script returns
        // the record made the first time, so no second transfer starts.
        if (NetRequest_GetState(known->request) == 0) {
            HTMLParse_Stop(call);  // read again once it has arrived
            return;
        }
        external = known->request;
        if (!usable(external))
            return;  // what follows is ordinary content
        if (CONST_STRPTR final = NetRequest_GetURL(external))
            scriptURL = final;
    }
    STRPTR inlineText = nullptr;
    ULONG inlineLength = 0;
    // The element's text is taken out of the input even when scripts are off or the language is
    // another one; otherwise it would be parsed as page content.
    if (HTMLParse_ReadRawText(call, &inlineText, &inlineLength, "/SCRIPT>", true)) {
        HTMLParse_Stop(call);
        return;
    }
    // Ten characters are compared, so "JavaScript1.2" runs too, while "VBScript" does not.
    if (scripts_on() && Strnicmp(language.c_str(), "JAVASCRIPT", 10) == 0) {
        // One capture spans the SRC text and the inline text, in that order, and their output is
        // parsed as one piece. Capture ends before parse_written, because a SCRIPT in the written
        // text passes through here and sets it to 1 and back to 0 itself.
        SetAttrs(doc->pageView, MA_PageView_CaptureWrites, 1);
        if (external) {
            // A transfer without data gives length 0, which run_text ignores. Lines of an external
            // text count from 1, those of inline text from the page line of the tag.
            CONST_STRPTR data = NetRequest_GetData(external);
            run_text(call, data, data ? NetRequest_GetReceived(external) : 0, 1, scriptURL.c_str());
        }
        run_text(call, inlineText, inlineLength, firstLine, doc->baseURL);
        SetAttrs(doc->pageView, MA_PageView_CaptureWrites, 0);
        parse_written(call);
    }
    l_free(doc, inlineText);
}

NetRequest *HTMLParse_FetchScript(HTMLDoc *doc, CONST_STRPTR url)
{
    // A request is returned only for an address already on record whose state is no longer 0; a
    // transfer under way and one that never started both give null.
    if (ExternalScript *known = find_script(doc, url))
        return known->request && NetRequest_GetState(known->request) != 0 ? known->request : nullptr;
    auto *script = static_cast<ExternalScript *>(l_calloc(doc, sizeof(ExternalScript)));
    if (!script)
        return nullptr;
    script->url = l_strdup(doc, url);
    if (!script->url) {
        l_free(doc, script);
        return nullptr;
    }
    script->request = NetRequest_Open(url, doc->baseURL, doc->pageView, nullptr, nullptr, 0, 0);
    script->loading = script->request != nullptr;
    if (script->request)
        NetRequest_Complete(script->request);
    // The record is kept even when the request could not be opened. Its null request then stands
    // for the failure, and later tags with the same address do not try again.
    AddTailMinList(&doc->externalScripts, &script->node);
    return nullptr;
}

BOOL HTMLParse_ScriptsPending(HTMLDoc *doc)
{
    BOOL pending = FALSE;
    for (MinNode *node = MinListFirst(&doc->externalScripts); node; node = MinListNext(node)) {
        auto *script = reinterpret_cast<ExternalScript *>(node);
        // Records whose request is null were made with loading off, so they are passed over before
        // their state is asked for.
        if (!script->loading)
            continue;
        // The loop does not stop at the first pending script, so that finished ones further on
        // also lose their loading mark in this pass.
        if (NetRequest_GetState(script->request) == 0)
            pending = TRUE;
        else
            script->loading = FALSE;
    }
    return pending;
}

void HTMLParse_AttachEventHandlers(HTMLDoc *doc, Object *object)
{
    if (!object)
        return;
    // Most tags carry no handler: look at the slots before anything else.
    const HTMLTokState *tok = doc->tokenizer;
    bool any = false;
    // This is a coarse filter that any name starting with ON passes; the exact names are looked up
    // below. It reads the slots of the current tag, so the call must come before the next tag is
    // read.
    for (ULONG i = 0; i < tok->count && !any; ++i)
        any = tok->slots[i].nameLength > 2 && tok->slots[i].name[0] == 'O' && tok->slots[i].name[1] == 'N';
    if (!any || !scripts_on())
        return;
    JSRuntime *runtime = nullptr;
    if (doc->browser)
        GetAttr(MA_Browser_Runtime, doc->browser, reinterpret_cast<IPTR *>(&runtime));
    for (const char *name : event_attributes) {
        CONST_STRPTR value = HTMLTok_GetAttrString(doc->tokenizer, name);
        if (!value)
            continue;
        // The longest names, such as ONMOUSEDOWN, take 11 characters and the end zero. The loop
        // runs to i == length in order to copy that zero.
        char lower[16];
        size_t length = std::strlen(name);
        for (size_t i = 0; i <= length; ++i)
            lower[i] = static_cast<char>(ToLower(static_cast<UBYTE>(name[i])));
        // Only a property the object itself reports as a function is set, so a handler that does
        // not fit this kind of element is ignored.
        if (DoMethod(object, MM_JsFindProperty, lower) != JSVALUE_FUNCTION || !runtime)
            continue;
        if (Strnicmp(value, "javascript:", 11) == 0)
            value += 11;
        LONG position = JSCode_Compile(doc->browser, runtime, value, static_cast<ULONG>(std::strlen(value)),
                                       doc->line, doc->baseURL);
        // Text that does not compile leaves the property as it was.
        if (position < 0)
            continue;
        // The property holds a code position, not a pointer, and a position belongs to the runtime
        // it was compiled in. The stamp records that runtime's serial, and only once the property
        // has been set.
        if (DoMethod(object, MM_JsSetProperty, lower, &position, 4, JSVALUE_FUNCTION))
            JSHandlerStamp_Set(object, position, runtime->serial);
    }
}
