/*
 * Implements the MUI group class that shows a page in a window or a frame, and routes its methods
 * to handlers here, to the frame, script, timer and transfer functions, or to window code through
 * hooks. A load enters as MM_Browser_GotoURL, which deals with hand-off schemes, completes the URL
 * and resolves the target, perhaps passing the same message to another browser object, until
 * load_here jumps within the page or opens a request. The message's owned strings travel with it,
 * and the last receiver frees them. Script collection decides lifetimes: objects are rooted while
 * attached. BrowserClass_Create must succeed before Browser_Open can make an object.
 */
#include "browser/BrowserClass.h"

#include <cstring>
#include <new>
#include <string>
#include <unordered_set>

#include "browser/BrowserData.h"
#include "browser/BrowserFrames.h"
#include "browser/BrowserScript.h"
#include "browser/BrowserTimers.h"
#include "browser/BrowserTransfer.h"
#include "browser/HistoryListClass.h"
#include "browser/PageViewClass.h"
#include "core/App.h"
#include "core/ErrorLog.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "document/FormClass.h"
#include "include/ImageIds.h"
#include "include/NetIds.h"
#include "include/PrefIds.h"
#include "include/ScriptIds.h"
#include "include/UIIds.h"
#include "net/URL.h"
#include "platform/base/Latin1.h"
#include "platform/exec/Memory.h"
#include "platform/intuition/IClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"
#include "script/JSGC.h"
#include "script/JSObject.h"
#include "script/JSRun.h"
#include "script/JSRuntime.h"
#include "script/JSScreen.h"

namespace {

// Null until BrowserClass_Create succeeds; until then Browser_IsBrowser is false and Browser_Data
// gives null for any object.
MUI_CustomClass *g_class = nullptr;
// A copy of the caller's table. Entries may be null, so each one is tested before it is called.
BrowserHooks g_hooks = {};
// The active object may be a frame, so the outermost object around it is kept beside it. Both are
// set by on_Activated and cleared when the object they name is disposed of.
Object *g_active = nullptr;
Object *g_activeTop = nullptr;
Object *g_main = nullptr;
// Every browser object alive: openers and dependents are weak references,
// checked here before they are used.
std::unordered_set<Object *> g_alive;
// BrowserClass_Create fills in the entry before an object can be given this hook.
Hook g_layoutHook = {};

BrowserData *data_of(IClass *cl, Object *obj) { return static_cast<BrowserData *>(INST_DATA(cl, obj)); }

// Null passes through as null, so callers can test the result for both a missing and a blank text.
CONST_STRPTR skip_blanks(CONST_STRPTR text)
{
    while (text && (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n'))
        ++text;
    return text;
}

// Sends the message's strings back through the object's own method. The flags go along because
// they alone tell which strings are owned; borrowed ones are left untouched.
void free_strings(Object *obj, GotoURLMsg *msg)
{
    DoMethod(obj, MM_Browser_FreeGotoStrings, msg->url, msg->referrer, msg->target, msg->flags);
}

// A javascript: URL runs for the user, for the object's own document and
// for a sender of the same origin; a page cannot run script in a window
// that shows another site. An object that shows nothing yet has nothing to
// protect.
bool may_run_script(BrowserData *data, GotoURLMsg *msg, bool passedOn)
{
    // A request without a referrer does not come from a page, so it is treated like one made by
    // the user.
    if ((msg->flags & GOTOURL_USER) || !msg->referrer)
        return true;
    CONST_STRPTR shown = Browser_DocumentURL(data->self);
    if (!shown || !*shown)
        return true;
    // Equal URLs are enough by themselves. This admits a document whose URL has no origin, which
    // the comparison below would refuse.
    if (!passedOn && std::strcmp(reinterpret_cast<const char *>(shown), msg->referrer) == 0)
        return true;
    // An empty origin matches nothing, not even another empty one, so two documents without an
    // origin cannot run script in each other.
    std::string mine = Browser_Origin(shown);
    return !mine.empty() && mine == Browser_Origin(reinterpret_cast<CONST_STRPTR>(msg->referrer));
}

void run_javascript(Object *obj, BrowserData *data, CONST_STRPTR code)
{
    code = skip_blanks(code);
    // The comparison ignores case, so "javascript:void(0)" ends here and does not even create a
    // runtime.
    if (!*code || Browser_HasPrefix(code, "VOID"))
        return;
    // The runtime is made when script is first needed and stays with the object until on_Dispose
    // frees it.
    if (!data->runtime) {
        data->runtime = JSRuntime_Create();
        // Marked through this object, not a root of its own: its functions
        // refer back to the window, so as a root it would keep a closed
        // window alive for good.
        JSGC_RemoveRuntime(data->runtime);
    }
    if (!data->runtime)
        return;
    CONST_STRPTR url = Browser_DocumentURL(obj);
    const char *base = url ? reinterpret_cast<const char *>(url) : "";
    // The code becomes part of the window's runtime and runs with the window as its object. A
    // start of zero or less means that it did not compile, and then nothing is run.
    LONG start = JSCode_Compile(obj, data->runtime, reinterpret_cast<const char *>(code),
                                ULONG(std::strlen(reinterpret_cast<const char *>(code))), 1, base);
    if (start > 0)
        (void)JSRun_Execute(obj, data->pageView, obj, base, data->runtime, start, base);
}

// The hand-off schemes; TRUE when the URL was one of them.
bool hand_off(Object *obj, BrowserData *data, GotoURLMsg *msg, CONST_STRPTR url, bool passedOn)
{
    // A negative kind marks the one scheme that is run here; the others are passed to the handOff
    // hook with their kind. Prefixes are compared without regard to case.
    static const struct {
        const char *prefix;
        LONG kind;
    } schemes[] = {
        {"telnet:", BROWSER_HANDOFF_TELNET},
        {"javascript:", -1},
        {"mailto:", BROWSER_HANDOFF_MAILTO},
        {"news:", BROWSER_HANDOFF_NEWS},
    };
    for (const auto &scheme : schemes) {
        if (!Browser_HasPrefix(url, scheme.prefix))
            continue;
        // The handler gets what follows the prefix: for "mailto:someone" that is "someone".
        CONST_STRPTR rest = url + std::strlen(scheme.prefix);
        if (scheme.kind < 0) {
            if (may_run_script(data, msg, passedOn))
                run_javascript(obj, data, rest);
            else
                ErrorLog_Add(ERRORLOG_TYPE_JS, ERRORLOG_LEVEL_WARNING, 0, msg->referrer,
                             "A javascript: URL from another site was not run");
        } else if (!g_hooks.handOff || !g_hooks.handOff(ULONG(scheme.kind), rest, msg->referrer, obj,
                                                         (msg->flags & GOTOURL_USER) ? TRUE : FALSE,
                                                         (msg->flags & GOTOURL_FORM) ? TRUE : FALSE)) {
            if (!g_hooks.handOff)
                ErrorLog_Add(ERRORLOG_TYPE_INTERNAL, ERRORLOG_LEVEL_WARNING, 0, url,
                             "No program is set up for this kind of link");
        }
        // No page is loaded for these schemes, so the location field goes back to the document
        // still shown, or is emptied when there is none.
        Browser_SetLocation(data, data->current ? NetRequest_GetURL(data->current) : nullptr);
        // Also true when the script was refused or the hook failed. The caller must only free the
        // strings; going on would treat the URL as a page to load.
        return true;
    }
    return false;
}

// The outermost browser object among obj and its parents.
Object *top_object(Object *obj)
{
    // The walk does not stop at the first browser object but goes up to the root, remembering the
    // last one seen. For a frame inside a frame it gives the window's object, and without browser
    // parents obj itself.
    Object *top = obj;
    for (Object *parent = _parent(obj); parent; parent = _parent(parent))
        if (Browser_IsBrowser(parent))
            top = parent;
    return top;
}

// Clears the target of a message that is passed on, freeing it when owned.
void clear_target(GotoURLMsg *msg)
{
    // Pointer and flag are cleared together, so that the later release of the message's strings
    // does not free the target a second time.
    if (msg->flags & GOTOURL_OWNS_TARGET)
        FreeVec(msg->target);
    msg->target = nullptr;
    msg->flags &= ~GOTOURL_OWNS_TARGET;
}

// The URL up to its last '#', and what follows (nullptr without one).
std::string without_fragment(const std::string &url, std::string *fragment)
{
    // The last '#' divides the text: "a#b#c" gives "a#b" and the fragment "c". A fragment string
    // passed in is emptied when there is no '#', so it holds no old value.
    size_t hash = url.rfind('#');
    if (hash == std::string::npos) {
        if (fragment)
            fragment->clear();
        return url;
    }
    if (fragment)
        *fragment = url.substr(hash + 1);
    return url.substr(0, hash);
}

// A form submission ("?{n}" and 0xBF, or the query of a GET form behind a
// fragment) is never a jump inside the shown page.
bool is_form_url(const std::string &url) { return url.find('\xBF') != std::string::npos; }

// Same-document jump: TRUE when no request is needed.
bool jump_inside(Object *obj, BrowserData *data, CONST_STRPTR urlText)
{
    std::string url = reinterpret_cast<const char *>(urlText);
    CONST_STRPTR shownText = data->current ? NetRequest_GetFullURL(data->current) : nullptr;
    // With no document shown there is nothing to jump in, so a request is needed.
    if (!shownText)
        return false;
    std::string shown = reinterpret_cast<const char *>(shownText);
    // When neither URL has a '#', asking for the shown page again is a real load. A '#' on either
    // side makes it a jump candidate.
    if ((url.find('#') == std::string::npos && shown.find('#') == std::string::npos) || is_form_url(url))
        return false;
    std::string fragment;
    bool hasFragment = url.find('#') != std::string::npos;
    if (without_fragment(url, &fragment) != without_fragment(shown, nullptr))
        return false;
    LONG y = 0;
    if (hasFragment)
        DoMethod(obj, MM_Layout_FindAnchor, fragment.c_str(), &y);
    // Smooth scrolling is switched off so that the jump happens at once, then set again from the
    // preference, which counts as on when it is not set.
    SetAttrs(data->pageView, MUIA_Virtgroup_Smooth, FALSE, TAG_DONE);
    SetAttrs(data->pageView, MUIA_Virtgroup_Top, y, TAG_DONE);
    SetAttrs(data->pageView, MUIA_Virtgroup_Smooth, Prefs_GetInt(PREF_GENERAL_SMOOTHSCROLL, 1) ? TRUE : FALSE, TAG_DONE);
    Browser_SetLocation(data, urlText);
    return true;
}

// A frame never loads the document of a browser object it lies in (a page
// that frames itself would nest without end), nor nests past a depth.
bool frame_refused(Object *obj, CONST_STRPTR url)
{
    std::string wanted = without_fragment(reinterpret_cast<const char *>(url), nullptr);
    ULONG depth = 0;
    for (Object *up = Browser_Parent(obj); up; up = Browser_Parent(up)) {
        // Counts the browser objects around this one. The frame is refused as soon as their number
        // reaches the limit, even if all their URLs differ.
        if (++depth >= BROWSER_MAX_FRAME_DEPTH)
            return true;
        CONST_STRPTR shown = Browser_DocumentURL(up);
        // Fragments are left out on both sides, so a page "p.html" cannot frame itself as
        // "p.html#x" either.
        if (shown && without_fragment(reinterpret_cast<const char *>(shown), nullptr) == wanted)
            return true;
    }
    return false;
}

// Steps 4 and 5 of a load: the target, then this object.
IPTR resolve_target(Object *obj, BrowserData *data, GotoURLMsg *msg)
{
    // The caller has ruled out an empty target, "_self" and the object's own name, so the page
    // belongs elsewhere, or here when "_parent" finds no parent.
    const char *target = msg->target;
    Object *top = top_object(obj);
    if (std::strcmp(target, "_top") == 0) {
        // The target is cleared before the message goes on; otherwise the receiver would resolve
        // "_top" again and send the message to itself without end. The strings now belong to the
        // receiver, so nothing is freed here.
        clear_target(msg);
        return DoMethodA(top, reinterpret_cast<Msg>(msg));
    }
    if (std::strcmp(target, "_parent") == 0) {
        if (Object *parent = Browser_Parent(obj)) {
            clear_target(msg);
            return DoMethodA(parent, reinterpret_cast<Msg>(msg));
        }
        // Without a parent the page loads in this object, again with the target removed so that
        // the second pass reaches load_here.
        clear_target(msg);
        return DoMethodA(obj, reinterpret_cast<Msg>(msg));
    }
    Object *found = nullptr;
    if (std::strcmp(target, "_blank") != 0) {
        // Frames of this window are searched before the names of other windows, so a frame wins
        // over a window of the same name. "_blank" skips both searches and opens a new window.
        DoMethod(top, MM_Browser_FindFrame, target, &found);
        if (!found && g_hooks.findWindowByName)
            found = g_hooks.findWindowByName(reinterpret_cast<CONST_STRPTR>(target));
    }
    // The target stays in the message. When it is the found object's own name, that object's
    // on_GotoURL sees the match and loads the page itself.
    if (found)
        return DoMethodA(found, reinterpret_cast<Msg>(msg));
    (void)data;
    const char *name = std::strcmp(target, "_blank") == 0 ? "unnamed" : target;
    (void)Browser_Open(reinterpret_cast<CONST_STRPTR>(name), reinterpret_cast<CONST_STRPTR>(msg->url),
                       reinterpret_cast<CONST_STRPTR>(msg->referrer), obj, FALSE,
                       (msg->flags & GOTOURL_RELOAD) ? TRUE : FALSE);
    // Browser_Open only borrowed these strings and has sent its load by now, so they are freed
    // after it and not before.
    free_strings(obj, msg);
    return 0;
}

void load_here(Object *obj, BrowserData *data, GotoURLMsg *msg)
{
    // This points into the message's own string, so the strings may be freed only when url is no
    // longer used, on the early returns as well as at the end.
    CONST_STRPTR url = skip_blanks(reinterpret_cast<CONST_STRPTR>(msg->url));
    bool hadPending = data->pending != nullptr;
    if (hadPending) {
        // An object has at most one pending request. The old one is closed before a new one can
        // take its place, even when only a jump follows.
        BrowserTransfer_Close(data->pending);
        data->pending = nullptr;
    }
    if (jump_inside(obj, data, url)) {
        // The load that was cancelled leaves no trace: idle, its visit gone.
        if (hadPending) {
            // The cancelled load had already been recorded and had set the busy state. Both are
            // undone before the jump's own visit is added further down; in the other order the
            // wrong visit would be removed.
            DoMethod(data->history, MM_History_RevertVisit, 1);
            DoMethod(obj, MM_Browser_SetBusy, 1);
        }
    } else {
        // The shown document's transfer is stopped but its request is kept, because data->current
        // still supplies the document's URL while the new request is pending.
        if (data->current) {
            BrowserTransfer_Abort(data->current);
            DoMethod(data->pageView, MM_Element_StopLoading);
        }
        if (!*url)
            return free_strings(obj, msg);
        // An object with its own window has no enclosing page, so only frames are checked.
        if (!data->window && frame_refused(obj, url)) {
            ErrorLog_Add(ERRORLOG_TYPE_HTML, ERRORLOG_LEVEL_WARNING, 0, url,
                         "A frame may not load a page that contains it");
            return free_strings(obj, msg);
        }
        ULONG flags = NETREQF_DOCUMENT | ((msg->flags & GOTOURL_RELOAD) ? NETREQF_RELOAD : 0) |
                      ((msg->flags & GOTOURL_FORM) ? NETREQF_FORM : 0) | ((msg->flags & GOTOURL_SECRET) ? NETREQF_SECRET : 0);
        data->pending = NetRequest_Open(url, reinterpret_cast<CONST_STRPTR>(msg->referrer), obj, data->transferGauge,
                                        obj, 0, flags);
        data->pendingFlags = flags;
        // Redirects are counted per load, so a new request starts from zero.
        data->redirects = 0;
        std::string shown = reinterpret_cast<const char *>(url);
        if (shown.find('\xBF') != std::string::npos && shown.rfind('?') != std::string::npos)
            shown.resize(shown.rfind('?'));
        Browser_SetLocation(data, reinterpret_cast<CONST_STRPTR>(shown.c_str()));
        DoMethod(obj, MM_Browser_SetBusy, 0);
    }
    // Jumps inside the page are recorded too, so the history can return to them. This comes before
    // the strings are freed, since url lies in them.
    if (msg->flags & GOTOURL_HISTORY)
        DoMethod(data->history, MM_History_Visit, url);
    free_strings(obj, msg);
}

IPTR on_GotoURL(IClass *cl, Object *obj, GotoURLMsg *msg)
{
    BrowserData *data = data_of(cl, obj);
    CONST_STRPTR url = skip_blanks(reinterpret_cast<CONST_STRPTR>(msg->url));
    // The receiver is responsible for the owned strings even when there is nothing to load, so
    // this path frees them as well. Browser_Open with an empty URL ends here.
    if (!url || !*url) {
        free_strings(obj, msg);
        return 0;
    }
    // Hand-off comes before the target is looked at, so a mailto: link with a target opens no
    // window, and a javascript: URL runs in this object whatever target it names.
    if (hand_off(obj, data, msg, url, false)) {
        free_strings(obj, msg);
        return 0;
    }
    if (!URL_HasScheme(url)) {
        std::string full = std::string("http://") + reinterpret_cast<const char *>(url);
        // The copy comes from AllocVec because the message will own it and on_FreeGotoStrings
        // releases owned strings with FreeVec. The extra byte is for the final zero.
        auto *copy = static_cast<char *>(AllocVec(full.size() + 1, 0));
        if (!copy) {
            free_strings(obj, msg);
            return 0;
        }
        std::memcpy(copy, full.c_str(), full.size() + 1);
        // The old string can go only now that its text has been copied. The local url pointed into
        // it and must not be used after this line.
        if (msg->flags & GOTOURL_OWNS_URL)
            FreeVec(msg->url);
        msg->url = copy;
        msg->flags |= GOTOURL_OWNS_URL;
    }
    // An empty target (TARGET="") is no target.
    if (msg->target && !*msg->target)
        clear_target(msg);
    // A target that is this object's own name, or "_self", means a load right here.
    if (msg->target && std::strcmp(msg->target, data->name) != 0 && std::strcmp(msg->target, "_self") != 0)
        return resolve_target(obj, data, msg);
    load_here(obj, data, msg);
    return 0;
}

// Frees just the strings marked as owned. The message is not changed, so this may be done once per
// message; a second call would free the same memory again.
IPTR on_FreeGotoStrings(const GotoURLMsg *msg)
{
    if (msg->flags & GOTOURL_OWNS_URL)
        FreeVec(msg->url);
    if (msg->flags & GOTOURL_OWNS_REFERRER)
        FreeVec(msg->referrer);
    if (msg->flags & GOTOURL_OWNS_TARGET)
        FreeVec(msg->target);
    return 0;
}

IPTR layout_hook(Hook *hook, APTR object, APTR message)
{
    (void)hook;
    auto *msg = static_cast<MUI_LayoutMsg *>(message);
    BrowserData *data = Browser_Data(static_cast<Object *>(object));
    switch (msg->lm_Type) {
    // The group accepts nearly any size, so a page's content does not dictate the size of the
    // window; 512 is only the default.
    case MUILM_MINMAX:
        msg->lm_MinMax.MinWidth = msg->lm_MinMax.MinHeight = 1;
        msg->lm_MinMax.DefWidth = msg->lm_MinMax.DefHeight = 512;
        msg->lm_MinMax.MaxWidth = msg->lm_MinMax.MaxHeight = 10000;
        return TRUE;
    case MUILM_LAYOUT: {
        LONG width = msg->lm_Layout.Width, height = msg->lm_Layout.Height;
        LONG top = 0;
        Object *tabs = data ? data->parts.tabRow : nullptr;
        // The tab row is looked for in a pass of its own because its height must be known before
        // the other children are placed, wherever it stands in the list.
        APTR state = msg->lm_Children->mlh_Head;
        while (Object *child = NextObject(&state)) {
            if (child == tabs) {
                LONG tabHeight = _minheight(child);
                MUI_Layout(child, 0, 0, width, tabHeight, 0);
                top = tabHeight;
            }
        }
        // The other children share the rectangle below the tabs. With a height of 400 and a tab
        // row of 24 they start at 24 and are 376 high; when the tabs take all the room the height
        // is kept at 1.
        state = msg->lm_Children->mlh_Head;
        while (Object *child = NextObject(&state))
            if (child != tabs)
                MUI_Layout(child, 0, top, width, height - top > 0 ? height - top : 1, 0);
        return TRUE;
    }
    default: return MUILM_UNKNOWN;
    }
}

// The attributes OM_NEW and OM_SET read.
void read_attributes(Object *obj, BrowserData *data, const TagItem *tags)
{
    for (const TagItem *tag = tags; tag && tag->ti_Tag != TAG_DONE; ++tag) {
        if (tag->ti_Tag == TAG_MORE) {
            tag = reinterpret_cast<const TagItem *>(tag->ti_Data);
            if (!tag)
                break;
            // The loop's own increment follows the continue, so stepping back by one makes it land
            // on the first tag of the chained list instead of the second.
            --tag;
            continue;
        }
        IPTR value = tag->ti_Data;
        switch (tag->ti_Tag) {
        case MA_JsName:
        case MA_Browser_Name: {
            const char *name = value ? reinterpret_cast<const char *>(value) : "";
            // A name longer than the buffer is cut. strncpy writes no final zero in that case, so
            // the last byte is set separately.
            std::strncpy(data->name, name, BROWSER_NAME_SIZE - 1);
            data->name[BROWSER_NAME_SIZE - 1] = 0;
            break;
        }
        case MA_Browser_URL: {
            if (!value)
                break;
            // A relative URL is completed against the shown document. The load starts at once, in
            // the order of the tags, so attributes later in the list are not yet set when it
            // begins. The joined text is borrowed for the call and not marked as owned.
            CONST_STRPTR base = Browser_DocumentURL(obj);
            std::string joined = URL_Join(base, reinterpret_cast<CONST_STRPTR>(value));
            DoMethod(obj, MM_Browser_GotoURL, joined.c_str(), nullptr, nullptr, GOTOURL_HISTORY);
            break;
        }
        case MA_Browser_Scrolling: data->scrolling = LONG(value); break;
        case MA_Browser_FrameBorder: data->frameBorder = LONG(value); break;
        case MA_Browser_BaseURL: data->baseURL = value ? reinterpret_cast<const char *>(value) : ""; break;
        case MA_PageView_FixedWidth:
            // An unchanged width is ignored to spare a new layout. After a change, the empty
            // InitChange and ExitChange2 pair makes the parent group lay out its children again.
            if (LONG(value) != data->fixedWidth) {
                data->fixedWidth = LONG(value);
                SetAttrs(data->pageView, MA_PageView_FixedWidth, value, TAG_DONE);
                if (Object *parent = _parent(obj)) {
                    DoMethod(parent, MUIM_Group_InitChange);
                    DoMethod(parent, MUIM_Group_ExitChange2, 1);
                }
            }
            break;
        case MA_Browser_NoToolbar: data->noToolbar = LONG(value); break;
        case MA_Browser_NoFastlinks: data->noFastlinks = LONG(value); break;
        case MA_Browser_NoLocation: data->noLocation = LONG(value); break;
        case MA_Browser_NoStatus: data->noStatus = LONG(value); break;
        // A passed -1 is stored as 0, while a size that was never passed keeps the -1 from on_New,
        // so the two cases can be told apart.
        case MA_Browser_Height: data->windowHeight = LONG(value) == -1 ? 0 : LONG(value); break;
        case MA_Browser_Width: data->windowWidth = LONG(value) == -1 ? 0 : LONG(value); break;
        case MA_Browser_Left: data->windowLeft = LONG(value); break;
        case MA_Browser_Top: data->windowTop = LONG(value); break;
        case MA_Browser_Resizable: data->resizable = LONG(value); break;
        case MA_Browser_Scrollbars: data->scrollbars = LONG(value); break;
        case MA_Browser_FullScreen: data->fullScreen = LONG(value); break;
        // A weak reference: it does not keep the opener alive, so it must be checked with
        // Browser_IsAlive before use.
        case MA_Browser_Opener: data->opener = reinterpret_cast<Object *>(value); break;
        case MA_Browser_ScriptOpened: data->scriptOpened = LONG(value); break;
        case MA_Browser_ImageHandle: data->imageHandle = reinterpret_cast<APTR>(value); break;
        case MA_Browser_Dependent: data->dependent = LONG(value); break;
        case MA_Layout_TopMargin: data->topMargin = LONG(value); break;
        case MA_Layout_LeftMargin: data->leftMargin = LONG(value); break;
        case MA_Layout_BottomMargin: data->bottomMargin = LONG(value); break;
        case MA_Layout_RightMargin: data->rightMargin = LONG(value); break;
        default: break;
        }
    }
}

void set_rooted(BrowserData *data, Object *obj, bool rooted)
{
    // The flag keeps adding and removing in step. A new object is rooted by on_New and again when
    // it gets its parent, and the second call must not register it twice.
    if (data->rooted == rooted)
        return;
    data->rooted = rooted;
    if (rooted)
        JSGC_AddRoot(obj);
    else
        JSGC_RemoveRoot(obj);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The page view is created first because it is handed to the superclass as a child in the tags
    // below.
    Object *view = NewObject(PageViewClass_Get()->mcc_Class, nullptr, TAG_DONE);
    if (!view)
        return 0;
    TagItem tags[] = {
        {MUIA_FillArea, FALSE},
        {MUIA_CustomBackfill, TRUE},
        {MUIA_Group_LayoutHook, reinterpret_cast<IPTR>(&g_layoutHook)},
        {MUIA_Group_Child, reinterpret_cast<IPTR>(view)},
        {MUIA_Weight, 10000},
        {MUIA_Group_Spacing, 0},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    // Instance memory comes from the superclass as raw bytes. BrowserData has C++ members, so it
    // is constructed in place here and destroyed by hand in on_Dispose.
    BrowserData *data = new (data_of(cl, obj)) BrowserData();
    g_alive.insert(obj);
    data->pageView = view;
    data->self = obj;
    data->generation = -1;
    data->windowWidth = data->windowHeight = data->windowLeft = data->windowTop = -1;
    data->scrollbars = data->resizable = 1;
    NewMinList(&data->dependents);
    data->documentShown = 1;
    data->leftMargin = data->rightMargin = 10;
    data->topMargin = data->bottomMargin = 15;
    data->title = "Empty";
    SetAttrs(view, MA_PageView_Browser, obj, TAG_DONE);
    data->history = NewObject(HistoryListClass_Get()->mcc_Class, nullptr, MUIA_Frame, MUIV_Frame_InputList,
                              MA_History_Owner, obj, TAG_DONE);
    if (!data->history) {
        // CoerceMethod enters this class's own dispatcher, so on_Dispose undoes what was set up so
        // far; it allows for the missing history.
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    // Attributes are read only after the page view and the history exist, because MA_Browser_URL
    // starts a load that uses both.
    read_attributes(obj, data, msg->ops_AttrList);
    // A new object has no parent yet, and without this root the collector could take it before it
    // is attached.
    set_rooted(data, obj, true);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    BrowserData *data = data_of(cl, obj);
    if (g_active == obj)
        g_active = nullptr;
    if (g_activeTop == obj)
        g_activeTop = nullptr;
    // The code above this layer is told first, while the object and its data are still complete.
    if (g_hooks.forget)
        g_hooks.forget(obj);
    BrowserTransfer_Close(data->pending);
    BrowserTransfer_Close(data->current);
    // The remaining steps may still ask for the document URL, so they must not find requests that
    // have been closed.
    data->pending = data->current = nullptr;
    // Calls still queued for this object would reach freed memory. The callback frees the strings
    // owned by a dropped MM_Browser_GotoURL.
    MethodQueue_ForgetReleasing(obj, Browser_ReleaseQueuedCall);
    if (data->transferGauge)
        MethodQueue_Forget(data->transferGauge);
    // The script state goes while the runtime still exists; the runtime itself is freed further
    // down.
    BrowserScript_Free(obj, data);
    BrowserFrames_ForgetDependents(obj, data);
    if (data->history) {
        // The history list may have been placed in a group. It is taken out first, so that the
        // group is not left holding a disposed object.
        if (Object *holder = _parent(data->history))
            DoMethod(holder, OM_REMMEMBER, data->history);
        DisposeObject(data->history);
        data->history = nullptr;
    }
    JSRuntime_Free(data->runtime);
    data->runtime = nullptr;
    set_rooted(data, obj, false);
    JSGC_Unregister(obj);
    g_alive.erase(obj);
    // The destructor must run before the superclass handles the disposal, since that releases the
    // memory the data lies in. From here on data must not be used.
    data->~BrowserData();
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    read_attributes(obj, data_of(cl, obj), msg->ops_AttrList);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// A browser object is kept from the collector while it has a parent (or
// is new): once detached from its window it is garbage.
IPTR on_ConnectParent(IClass *cl, Object *obj, Msg msg)
{
    // Covers an object that is attached again after it was detached and had lost its root.
    set_rooted(data_of(cl, obj), obj, true);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_DisconnectParent(IClass *cl, Object *obj, Msg msg)
{
    set_rooted(data_of(cl, obj), obj, false);
    // A closed window or a frame whose frameset went may still be loading:
    // it goes at the next dispatch, before its transfers reach it again.
    JSGC_CollectSoon();
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_LocationEntered(Object *obj, BrowserData *data)
{
    if (!data->locationField)
        return 0;
    IPTR contents = 0;
    GetAttr(MUIA_String_Contents, data->locationField, &contents);
    std::string text = contents ? reinterpret_cast<const char *>(contents) : "";
    // A text with a space in it is trimmed: " example.com " becomes "example.com", and a field of
    // only blanks becomes empty. Spaces between words stay.
    if (text.find(' ') != std::string::npos) {
        size_t start = text.find_first_not_of(" \t\r\n");
        text = start == std::string::npos ? std::string() : text.substr(start);
        size_t end = text.find_last_not_of(' ');
        text.resize(end == std::string::npos ? 0 : end + 1);
    }
    if (text.find(':') == std::string::npos) {
        if (text.empty())
            return 0;
        if (text.find('.') != std::string::npos || text.find('/') != std::string::npos)
            text = (text.compare(0, 4, "ftp.") == 0 ? "ftp://" : "http://") + text;
        else if (g_hooks.findBookmarkAlias) {
            std::string url;
            if (g_hooks.findBookmarkAlias(reinterpret_cast<CONST_STRPTR>(text.c_str()), &url))
                text = url;
        }
    }
    Browser_SetLocation(data, reinterpret_cast<CONST_STRPTR>(text.c_str()));
    // The user flag lets a typed javascript: URL run whatever site is shown. No ownership flag is
    // set, because the text is a local string that must last only for this call.
    DoMethod(obj, MM_Browser_GotoURL, text.c_str(), nullptr, nullptr, GOTOURL_HISTORY | GOTOURL_USER);
    return 0;
}

IPTR on_Fastlink(Object *obj, BrowserData *data, MP_Browser_Fastlink *msg)
{
    if (!data->locationField)
        return 0;
    // A negative index stands for "about:". The URL goes through the location field and is then
    // handled as if typed, so aliases and the completion of host names work for fastlinks too.
    std::string url = "about:";
    if (msg->index >= 0)
        url = reinterpret_cast<const char *>(Prefs_GetString(PREF_FASTLINK_URL + ULONG(msg->index), ""));
    SetAttrs(data->locationField, MUIA_String_Contents, url.c_str(), TAG_DONE);
    return on_LocationEntered(obj, data);
}

IPTR on_UpdateTitle(Object *obj, BrowserData *data)
{
    // A full-screen window gets no title update.
    if (!data->fullScreen && g_hooks.retitle)
        g_hooks.retitle(obj, reinterpret_cast<CONST_STRPTR>(data->title.c_str()));
    return 0;
}

IPTR on_Activated(Object *obj, BrowserData *data)
{
    g_active = data->self;
    g_activeTop = top_object(obj);
    if (g_hooks.activated)
        g_hooks.activated(g_active, g_activeTop);
    return 0;
}

IPTR on_ForwardToTop(Object *obj, BrowserData *data, Msg msg)
{
    // An object with its own window does not forward, and neither does one that is already the
    // outermost. This keeps a message from being sent back to the same object over and over.
    if (data->window)
        return 0;
    Object *top = top_object(obj);
    return top != obj ? DoMethodA(top, msg) : 0;
}

IPTR on_AddDependent(BrowserData *data, MP_Browser_Dependent *msg)
{
    // The node belongs to this list, while the object in it is only a weak reference. Adding the
    // same object twice makes two nodes; on_RemoveDependent takes out both.
    auto *node = static_cast<BrowserDependent *>(AllocVec(sizeof(BrowserDependent), MEMF_CLEAR));
    if (!node)
        return 0;
    node->bd_Object = msg->object;
    AddTailMinList(&data->dependents, &node->bd_Node);
    return 0;
}

IPTR on_RemoveDependent(BrowserData *data, MP_Browser_Dependent *msg)
{
    MinNode *node = data->dependents.mlh_Head;
    while (node->mln_Succ) {
        // The successor is read before the node can be freed. The loop ends at the list's tail
        // marker, whose successor is null, so an empty list needs no special case.
        MinNode *next = node->mln_Succ;
        auto *dependent = reinterpret_cast<BrowserDependent *>(node);
        if (dependent->bd_Object == msg->object) {
            RemoveMinNode(node);
            FreeVec(dependent);
        }
        node = next;
    }
    return 0;
}

// The window methods belong to the window code above this layer.
IPTR window_method(IClass *cl, Object *obj, Msg msg)
{
    // With the hook set, it answers all the methods sent here. Without it only
    // MM_Browser_BuildWindow has a fallback, a hidden window, which lets objects work without the
    // window code; the others return 0.
    if (g_hooks.windowMethod)
        return g_hooks.windowMethod(cl, obj, msg);
    if (msg->MethodID == MM_Browser_BuildWindow)
        return BrowserFrames_BuildHiddenWindow(obj, data_of(cl, obj));
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    auto *m = reinterpret_cast<IPTR *>(msg);
    (void)m;
    // Methods not named here go to the superclass. The handlers of OM_SET and of the connect and
    // disconnect methods call it themselves after their own work.
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return BrowserFrames_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_AskMinMax: return BrowserFrames_AskMinMax(cl, obj, msg);
    case MUIM_Draw: return BrowserFrames_Draw(cl, obj, msg);
    case MUIM_ConnectParent: return on_ConnectParent(cl, obj, msg);
    case MUIM_DisconnectParent: return on_DisconnectParent(cl, obj, msg);
    // The window hook takes over the whole layout call when it is set, so the superclass then runs
    // only if the hook calls it.
    case MUIM_Layout: return g_hooks.windowMethod ? g_hooks.windowMethod(cl, obj, msg) : DoSuperMethodA(cl, obj, msg);
    case MM_Transfer_Answered: return BrowserTransfer_Answered(cl, obj, reinterpret_cast<TransferMsg *>(msg));
    case MM_Transfer_Progress: return BrowserTransfer_Progress(cl, obj, reinterpret_cast<TransferMsg *>(msg));
    case MM_Transfer_Done: return BrowserTransfer_Done(cl, obj, reinterpret_cast<TransferMsg *>(msg));
    case MM_ImageDecoder_Done: return 0;
    case MM_ImageDecoder_Header: return BrowserFrames_ImageHeader(cl, obj);
    case MM_ImageDecoder_Rows: return 0;
    case MM_JsSetContext: return BrowserScript_SetContext(cl, obj, reinterpret_cast<MP_JsSetContext *>(msg));
    case MM_JsGetProperty: return BrowserScript_GetProperty(cl, obj, reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsSetProperty: return BrowserScript_SetProperty(cl, obj, reinterpret_cast<MP_JsSetProperty *>(msg));
    case MM_JsFindProperty: return BrowserScript_FindProperty(cl, obj, reinterpret_cast<MP_JsFindProperty *>(msg));
    case MM_JsListProperties: return BrowserScript_ListProperties(cl, obj, reinterpret_cast<MP_JsListProperties *>(msg));
    case MM_JsCallMethod: return BrowserScript_CallMethod(cl, obj, reinterpret_cast<MP_JsCallMethod *>(msg));
    case MM_JsToString: return BrowserScript_ToString(cl, obj, reinterpret_cast<MP_JsToString *>(msg));
    // The signed type in between keeps the value -1 as -1 when it is widened to the return type.
    case MM_JsGetContext: return IPTR(SIPTR(data_of(cl, obj)->generation));
    // The history list understands the same message, so it is passed on unchanged.
    case MM_History_StorePosition: return DoMethodA(data_of(cl, obj)->history, msg);
    case MM_History_GetPosition: return DoMethodA(data_of(cl, obj)->history, msg);
    case MM_JsFindByName: return BrowserFrames_FindByName(cl, obj, reinterpret_cast<MP_JsFind *>(msg));
    case MM_Browser_BuildWindow: return window_method(cl, obj, msg);
    case MM_Browser_Detach: return BrowserFrames_Detach(cl, obj);
    case MM_Browser_BuildToolbar: return window_method(cl, obj, msg);
    case MM_Browser_BuildLogoButton: return window_method(cl, obj, msg);
    case MM_Browser_BuildFastlinks: return window_method(cl, obj, msg);
    case MM_Browser_BuildWindowTabs: return window_method(cl, obj, msg);
    case MM_Browser_RefreshWindowTabs: return window_method(cl, obj, msg);
    case MM_Browser_ShowInWindow: return window_method(cl, obj, msg);
    case MM_Browser_Fastlink: return on_Fastlink(obj, data_of(cl, obj), reinterpret_cast<MP_Browser_Fastlink *>(msg));
    case MM_Browser_LocationEntered: return on_LocationEntered(obj, data_of(cl, obj));
    case MM_Browser_UpdateTitle: return on_UpdateTitle(obj, data_of(cl, obj));
    case MM_Browser_GotoURL: return on_GotoURL(cl, obj, reinterpret_cast<GotoURLMsg *>(msg));
    case MM_Browser_FreeGotoStrings: return on_FreeGotoStrings(reinterpret_cast<GotoURLMsg *>(msg));
    case MM_Browser_SetStatus: return BrowserTransfer_SetStatus(cl, obj, reinterpret_cast<MP_Browser_SetStatus *>(msg));
    case MM_Browser_PageInfo: return BrowserTransfer_PageInfo(cl, obj);
    case MM_Browser_ViewSource: return BrowserTransfer_ViewSource(cl, obj);
    case MM_Browser_SetBusy: return BrowserTransfer_SetBusy(cl, obj, reinterpret_cast<MP_Browser_SetBusy *>(msg));
    case MM_Browser_ToolbarAction: return BrowserTransfer_ToolbarAction(cl, obj, reinterpret_cast<MP_Browser_ToolbarAction *>(msg));
    case MM_Browser_Stop: return BrowserTransfer_Stop(cl, obj, msg);
    case MM_Browser_Forward: return DoMethod(data_of(cl, obj)->history, MM_History_Forward);
    case MM_Browser_Back: return DoMethod(data_of(cl, obj)->history, MM_History_Back);
    case MM_Browser_SetButtonState: return BrowserTransfer_SetButtonState(cl, obj, reinterpret_cast<MP_Browser_SetButtonState *>(msg));
    case MM_Browser_BuildHistoryMenus: return window_method(cl, obj, msg);
    case MM_Browser_HistoryMenuChoice: return BrowserFrames_HistoryMenuChoice(cl, obj, reinterpret_cast<MP_Browser_HistoryMenuChoice *>(msg));
    case MM_Browser_SetTitle: return BrowserFrames_SetTitle(cl, obj, reinterpret_cast<MP_Browser_SetTitle *>(msg));
    case MM_Browser_TempStatus: return BrowserFrames_TempStatus(cl, obj, reinterpret_cast<MP_Browser_SetStatus *>(msg));
    case MM_Browser_RestoreStatus: return BrowserFrames_RestoreStatus(cl, obj, msg);
    case MM_Browser_LayoutDone: return BrowserTransfer_LayoutDone(cl, obj, msg);
    case MM_Browser_LoadImages: return DoMethod(data_of(cl, obj)->pageView, MM_Page_LoadImages);
    case MM_Browser_Reload: return BrowserTransfer_Reload(cl, obj);
    case MM_Browser_Activated: return on_Activated(obj, data_of(cl, obj));
    case MM_Browser_FindFrame: return BrowserFrames_FindFrame(cl, obj, reinterpret_cast<MP_Browser_FindFrame *>(msg));
    case MM_Browser_Close: return BrowserFrames_Close(cl, obj);
    case MM_Browser_ApplySettings: return window_method(cl, obj, msg);
    case MM_Browser_OpenLocalFile: return BrowserFrames_OpenLocalFile(cl, obj);
    case MM_Browser_Snapshot: return window_method(cl, obj, msg);
    case MM_Browser_SetSmoothScroll: return BrowserFrames_SetSmoothScroll(cl, obj, reinterpret_cast<MP_Browser_SetSmoothScroll *>(msg));
    case MM_Browser_ForwardToTop: return on_ForwardToTop(obj, data_of(cl, obj), msg);
    case MM_Browser_AddDependent: return on_AddDependent(data_of(cl, obj), reinterpret_cast<MP_Browser_Dependent *>(msg));
    case MM_Browser_RemoveDependent: return on_RemoveDependent(data_of(cl, obj), reinterpret_cast<MP_Browser_Dependent *>(msg));
    case MM_Layout_MinMax: return BrowserFrames_MinMax(cl, obj, reinterpret_cast<LayoutMsg *>(msg));
    case MM_Layout_Place: return BrowserFrames_Place(cl, obj, reinterpret_cast<LayoutMsg *>(msg));
    case MM_Layout_CountPending: return BrowserFrames_CountPending(cl, obj, reinterpret_cast<MP_Layout_CountPending *>(msg));
    case MM_Browser_AddBookmark: return BrowserFrames_AddBookmark(cl, obj);
    case MM_Browser_StartTimers: return BrowserTimers_Start(cl, obj);
    case MM_Browser_TimerTick: return BrowserTimers_Tick(cl, obj);
    case MM_Browser_StopTimers: return BrowserTimers_Stop(cl, obj);
    case MM_Browser_FullScreen: return BrowserScript_FullScreen(cl, obj);
    case MM_Browser_CallFunction: return BrowserScript_CallFunction(cl, obj, reinterpret_cast<MP_Browser_CallFunction *>(msg));
    case MM_Browser_RunScriptEvent: return BrowserScript_RunScriptEvent(cl, obj, msg);
    case MM_Browser_ForwardCommand: return BrowserFrames_ForwardCommand(cl, obj, reinterpret_cast<MP_Browser_ForwardCommand *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

// The table is copied, so the caller's need not outlive the call. Null removes all hooks.
void Browser_SetHooks(const BrowserHooks *hooks) { g_hooks = hooks ? *hooks : BrowserHooks{}; }
const BrowserHooks *Browser_Hooks() { return &g_hooks; }

BOOL BrowserClass_Create()
{
    // A repeated call succeeds without doing anything. After a failure g_class is still null, so
    // the call can be made again.
    if (g_class)
        return TRUE;
    // Both classes must exist first, because on_New creates an object of each.
    if (!PageViewClass_Create() || !HistoryListClass_Create())
        return FALSE;
    g_layoutHook.h_Entry = layout_hook;
    // Runtimes of windows know the screen they show on.
    JSRuntime_SetScreenMaker(JSScreen_New);
    g_class = MUI_CreateCustomClass(nullptr, reinterpret_cast<CONST_STRPTR>("Group.mui"), nullptr,
                                    sizeof(BrowserData), dispatcher);
    return g_class != nullptr;
}

void BrowserClass_Delete()
{
    // The pointer is kept when MUI refuses to delete the class, so browser objects that still
    // exist continue to be recognised.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
    HistoryListClass_Delete();
}

MUI_CustomClass *BrowserClass_Get() { return g_class; }

// Creates the object, gives it a window unless noWindow is set, and starts the load. The strings
// are borrowed for the call and stay with the caller. Returns null, after a beep, when the class
// or the object is missing.
Object *Browser_Open(CONST_STRPTR name, CONST_STRPTR url, CONST_STRPTR referrer, Object *opener, BOOL noWindow,
                     BOOL reload)
{
    (void)opener;
    Object *obj = g_class ? static_cast<Object *>(JS_NewObjectTags(g_class->mcc_Class, MA_Browser_Name, name, TAG_DONE))
                          : nullptr;
    if (!obj) {
        App_Beep();
        return nullptr;
    }
    if (!noWindow) {
        // The window is built before the load, so a location field it creates is there when
        // load_here shows the URL.
        DoMethod(obj, MM_Browser_BuildWindow);
        if (Prefs_GetInt(PREF_GENERAL_SINGLEWINDOW, 0) && g_hooks.windowMethod) {
            IPTR tabs[] = {MM_Browser_BuildWindowTabs};
            g_hooks.windowMethod(g_class->mcc_Class, obj, reinterpret_cast<Msg>(tabs));
        }
    }
    // No target is passed, so the new object loads the page itself instead of searching for a
    // window by name.
    DoMethod(obj, MM_Browser_GotoURL, url, referrer, nullptr, reload ? GOTOURL_HISTORY | GOTOURL_RELOAD : GOTOURL_HISTORY);
    if (!g_main)
        g_main = obj;
    return obj;
}

Object *Browser_ActiveObject() { return g_active; }
Object *Browser_ActiveTop() { return g_activeTop; }
Object *Browser_MainWindow() { return g_main; }

BOOL Browser_IsBrowser(Object *obj) { return obj && g_class && MUI_IsKindOf(obj, g_class->mcc_Class); }

// Only the pointer value is looked up and the object is not read, so this also works for a pointer
// to an object that has been disposed of.
BOOL Browser_IsAlive(Object *obj) { return obj && g_alive.count(obj) ? TRUE : FALSE; }

Object *Browser_Top(Object *obj) { return obj ? top_object(obj) : nullptr; }

// Gives the nearest browser object above obj, not obj itself, skipping the groups in between. Null
// means that obj is outermost.
Object *Browser_Parent(Object *obj)
{
    for (Object *parent = obj ? _parent(obj) : nullptr; parent; parent = _parent(parent))
        if (Browser_IsBrowser(parent))
            return parent;
    return nullptr;
}

void Browser_SetLocation(BrowserData *data, CONST_STRPTR text)
{
    // MUIA_NoNotify keeps this change from setting off notifications on the field, as if the user
    // had entered the text. A window without a location field is passed over.
    if (data && data->locationField)
        SetAttrs(data->locationField, MUIA_NoNotify, TRUE, MUIA_String_Contents, text ? text : "", TAG_DONE);
}

BOOL Browser_HasPrefix(CONST_STRPTR text, const char *prefix)
{
    return text && Strnicmp(text, prefix, LONG(std::strlen(prefix))) == 0 ? TRUE : FALSE;
}

// Gives null for null and for objects of other classes, but it reads the object's class, so a
// pointer that may be stale needs Browser_IsAlive first.
BrowserData *Browser_Data(Object *obj)
{
    return Browser_IsBrowser(obj) ? static_cast<BrowserData *>(INST_DATA(g_class->mcc_Class, obj)) : nullptr;
}

CONST_STRPTR Browser_DocumentURL(Object *obj)
{
    BrowserData *data = Browser_Data(obj);
    if (!data)
        return nullptr;
    // The shown document comes before a pending one, so while a new page is on its way, joins and
    // origin checks still use the old page. The base URL serves only when there is no request at
    // all.
    if (data->current)
        return NetRequest_GetFullURL(data->current);
    if (data->pending)
        return NetRequest_GetFullURL(data->pending);
    return reinterpret_cast<CONST_STRPTR>(data->baseURL.c_str());
}

// The words have the layout of GotoURLMsg: method, URL, referrer, target and flags. Fewer than
// five would not reach the flags, so such a call, like other methods, is left alone.
void Browser_ReleaseQueuedCall(const IPTR *words, LONG count)
{
    // A GotoURL dropped unrun frees the strings it owns, as running it would.
    if (count >= 5 && words[0] == MM_Browser_GotoURL)
        (void)on_FreeGotoStrings(reinterpret_cast<const GotoURLMsg *>(words));
}
