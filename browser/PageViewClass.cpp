/*
 * Shows one document at a time in a scrolled Virtgroup, from the arriving bytes to the finished
 * page. on_SetSource drops the old document, attaches an empty one and chooses how the new
 * transfer is shown. Progress and done messages then run feed, which parses the new bytes inside a
 * group change on the owner and, once the transfer has ended and no script is pending, calls
 * end_document. The layout hook places the page elements and records the virtual size.
 * PageViewData carries the state between these calls, and PageViewClass_Create must have succeeded
 * before a view can be made.
 */
#include "browser/PageViewClass.h"

#include "browser/OffscreenBuffer.h"
#include "browser/PageViewData.h"
#include "browser/PageViewScript.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/App.h"
#include "core/MethodQueue.h"
#include "core/PluginHost.h"
#include "core/Prefs.h"
#include "document/FillerClass.h"
#include "document/HTMLDoc.h"
#include "document/HTMLParse.h"
#include "document/ImgDec.h"
#include "document/Layout.h"
#include "document/Text.h"
#include "document/LinkAreaClass.h"
#include "include/DocumentIds.h"
#include "include/FormIds.h"
#include "include/PrefIds.h"
#include "include/ScriptIds.h"
#include "net/NetConnection.h"
#include "net/URL.h"
#include "platform/base/Latin1.h"
#include "platform/intuition/IClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/VirtgroupClass.h"
#include "script/JSGC.h"
#include "script/JSObject.h"
#include "script/JSValue.h"

namespace {

// Event codes of MM_Browser_RunScriptEvent.
constexpr IPTR event_load = 12;
constexpr IPTR event_unload = 23;
// MM_Browser_GotoURL flags of a refresh: reload, record in the history.
constexpr IPTR refresh_goto_flags = 6;
constexpr size_t anchor_max = PAGEVIEW_ANCHOR_MAX;

// Null until PageViewClass_Create succeeds; the functions that take a bare view object need it to
// find the instance data.
MUI_CustomClass *g_class = nullptr;

PageViewData *data_of(IClass *cl, Object *obj) { return static_cast<PageViewData *>(INST_DATA(cl, obj)); }

// The owner gets the group changes; a view without one changes itself.
Object *owner_of(PageViewData *data, Object *obj) { return data->browser ? data->browser : obj; }

LONG get_long(Object *obj, ULONG attribute)
{
    // OM_GET stores a full IPTR, so a LONG here would be overrun where IPTR is wider. The zero
    // start is the answer when the object does not know the attribute.
    IPTR value = 0;
    GetAttr(attribute, obj, &value);
    return LONG(value);
}

// A null text matches nothing, so callers can pass a header or MIME type that may be missing.
bool starts_with_nocase(CONST_STRPTR text, const char *prefix)
{
    return text && Strnicmp(text, prefix, LONG(std::strlen(prefix))) == 0;
}

void set_scroll(Object *obj, LONG left, LONG top, bool setLeft)
{
    // Smooth scrolling is off during the jump so that the new offsets apply at once. Afterwards
    // the user's preference is put back, not the value the attribute had before.
    LONG smooth = Prefs_GetInt(PREF_GENERAL_SMOOTHSCROLL, 1);
    SetAttrs(obj, MUIA_Virtgroup_Smooth, FALSE, TAG_DONE);
    if (setLeft)
        SetAttrs(obj, MUIA_Virtgroup_Left, left, TAG_DONE);
    SetAttrs(obj, MUIA_Virtgroup_Top, top, TAG_DONE);
    SetAttrs(obj, MUIA_Virtgroup_Smooth, smooth, TAG_DONE);
}

// Can be called at any time, also with no timer running. The node is taken from the application it
// was added to, which is remembered because _app(obj) may have changed since. The node lies in the
// instance data, so it must be out of the application's list before the view goes.
void remove_refresh(PageViewData *data)
{
    if (data->refreshActive && data->refreshApp)
        DoMethod(data->refreshApp, MUIM_Application_RemInputHandler, &data->refreshNode);
    data->refreshActive = 0;
    data->refreshApp = nullptr;
}

// Clearing the handle makes a second call do nothing, so both a document change and the disposal
// can call this.
void release_image(PageViewData *data)
{
    if (!data->imageHandle)
        return;
    ImgDec_ReleaseImage(data->imageHandle);
    data->imageHandle = nullptr;
    // The browser must not keep a handle that is gone.
    if (data->browser)
        SetAttrs(data->browser, MA_Browser_ImageHandle, 0, TAG_DONE);
}

void set_domain(PageViewData *data, CONST_STRPTR url)
{
    std::free(data->domain);
    data->domain = nullptr;
    // The parser gets a writable copy, leaving the request's URL untouched, and the host is
    // duplicated while that copy still exists. A null URL is parsed as an empty string.
    std::string copy = url ? url : "";
    URLParts parts{};
    URL_Parse(copy.data(), &parts);
    if (parts.host)
        data->domain = strdup(parts.host);
}

// Text/plain that really is HTML: "<HTML>" or "<!DOCTYPE" after blanks,
// the whole keyword, case ignored.
bool looks_like_html(CONST_STRPTR text, ULONG length)
{
    // i never passes length, so the unsigned length - i below cannot wrap. For "  <html>" with
    // length 8, i stops at 2 and the remaining 6 bytes are just enough for "<HTML>". A text cut
    // off inside the keyword does not match.
    ULONG i = 0;
    while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    for (const char *keyword : {"<HTML>", "<!DOCTYPE"}) {
        ULONG n = ULONG(std::strlen(keyword));
        if (length - i >= n && Strnicmp(text + i, keyword, LONG(n)) == 0)
            return true;
    }
    return false;
}

// A declared text/plain is shown as text; only local files and a missing
// or generic type are looked into.
bool may_sniff(NetRequest *request)
{
    if (starts_with_nocase(NetRequest_GetURL(request), "file:"))
        return true;
    // This is the header as the server sent it, whereas plainText was set from
    // NetRequest_GetMimeType; the two can differ, for instance when no header came.
    CONST_STRPTR declared = NetRequest_GetHeader(request, "Content-Type");
    return !declared || !*declared || starts_with_nocase(declared, "application/octet-stream") ||
           starts_with_nocase(declared, "unknown/");
}

// Runs once per document, when everything is parsed: feed checks completed before calling. It arms
// the refresh timer, tells the browser and then starts the load handler.
void end_document(PageViewData *data, Object *obj)
{
    HTMLDoc *doc = data->doc;
    // A negative delay means that the document asked for no refresh; 0 is a valid delay. The
    // preference switches refreshes off altogether.
    if (doc && doc->refreshDelay >= 0 && !Prefs_GetInt(PREF_NET_NOREFRESH, 0)) {
        Object *app = _app(obj) ? _app(obj) : App_Object;
        if (app) {
            // The same node is used for every refresh, so it has to be out of the list before its
            // fields are rewritten and it is added again.
            remove_refresh(data);
            data->refreshLeft = doc->refreshDelay;
            data->refreshNode.ihn_Object = obj;
            data->refreshNode.ihn_Millis = PAGEVIEW_REFRESH_MILLIS;
            data->refreshNode.ihn_Flags = MUIIHNF_TIMER;
            data->refreshNode.ihn_Method = MM_PageView_RefreshTick;
            DoMethod(app, MUIM_Application_AddInputHandler, &data->refreshNode);
            data->refreshApp = app;
            data->refreshActive = 1;
        }
    }
    if (data->browser) {
        // The browser hears that the layout is done before the load handler runs. Handler position
        // 0 is valid, hence the test against negative values.
        DoMethod(data->browser, MM_Browser_LayoutDone);
        if (data->onload >= 0)
            DoMethod(data->browser, MM_Browser_RunScriptEvent, event_load, IPTR(data->onload), obj, 0);
    }
    JSGC_CollectSoon();
    data->completed = 1;
}

// Parses what arrived since the last call; FALSE when nothing was parsed
// (nothing new, or the throttle holds it back).
bool parse_arrived(PageViewData *data, Object *obj, NetRequest *request, LONG state)
{
    // The buffer grows in the network task: its length and bytes are read
    // together, so the byte at the end is the buffer's terminating zero.
    NetShared_Lock();
    ULONG length = NetRequest_GetReceived(request);
    CONST_STRPTR text = NetRequest_GetData(request);
    // With 2000 bytes parsed, a running transfer waits at 18383 received bytes (16383 new) and is
    // parsed at 18384. Up to 1024 parsed bytes there is no waiting, so the top of a page shows
    // early. If length were below parsed the subtraction would wrap, but the first test below
    // rejects that case.
    bool held = state == 0 && data->parsed > PAGEVIEW_FEED_FIRST && length - data->parsed <= PAGEVIEW_FEED_STEP;
    // At the end the parser runs once more even without new bytes: text
    // that waited for more is shown and what is still open is closed.
    bool finishing = state != 0 && !data->completed;
    if (length < data->parsed || (length == data->parsed && !finishing) || held || !text) {
        NetShared_Unlock();
        return false;
    }
    // The type can change only while nothing has been parsed yet; after that the document stays
    // with the parser that began it.
    if (data->parsed == 0 && data->plainText && may_sniff(request) && looks_like_html(text, length))
        data->plainText = 0;
    // This opens a group change that stays open when TRUE is returned: the caller must send the
    // matching MUIM_Group_ExitChange. The paths that return FALSE leave before this point.
    DoMethod(owner_of(data, obj), MUIM_Group_InitChange);
    LONG mode = state == 0 ? HTMLPARSE_MORE : HTMLPARSE_COMPLETE;
    // Both parsers get the whole buffer and the offset to go on from, and return the new offset.
    // That offset can lie before length when the parser holds back an unfinished piece, which is
    // why the final run is needed.
    data->parsed = data->plainText ? HTMLParse_PlainText(data->doc, text, length, data->parsed, mode)
                                   : HTMLParse_Document(data->doc, text, length, data->parsed, mode);
    NetShared_Unlock();
    return true;
}

// Tried after each parse until the anchor is found, since it may not have arrived yet. Once the
// jump is made, anchorDone leaves the scroll position to the user. A result of 0 covers both an
// unknown anchor and one at the very top, where no scroll is needed.
void scroll_to_anchor(PageViewData *data, Object *obj)
{
    if (!data->anchorPending || data->anchorDone)
        return;
    LONG y = 0;
    DoMethod(obj, MM_Layout_FindAnchor, data->anchorName, &y);
    if (y > 0) {
        set_scroll(obj, 0, y, false);
        data->anchorDone = 1;
    }
}

// Called for progress, for the end of the document's transfer and for the end of an external
// script's. The last case matters when the document has arrived whole but the parser waits for a
// script: completed is still 0, so parse_arrived runs the parser again from where it stopped.
void feed(PageViewData *data, Object *obj)
{
    NetRequest *request = data->request;
    if (!request || data->noParse || !data->doc)
        return;
    LONG state = NetRequest_GetState(request);
    if (parse_arrived(data, obj, request, state)) {
        // The title goes out as soon as the parser has one, while the rest of the page may still
        // be loading.
        if (!data->titleSent && data->doc->title && data->browser) {
            DoMethod(data->browser, MM_Browser_SetTitle, data->doc->title);
            data->titleSent = 1;
        }
        data->newContent = 1;
        // Closes the change that parse_arrived opened. The scroll offsets and the anchor's place
        // are read after it, when the new content can have been laid out.
        DoMethod(owner_of(data, obj), MUIM_Group_ExitChange);
        if (!data->firstFeedDone) {
            // Remembered before the anchor jump, so that on_TransferDone sees a jump as a
            // movement. With 0/0 stored here and the anchor at 840, the positions differ and the
            // history position is not applied over the anchor.
            data->firstFeedLeft = get_long(obj, MUIA_Virtgroup_Left);
            data->firstFeedTop = get_long(obj, MUIA_Virtgroup_Top);
            data->firstFeedDone = 1;
        }
        scroll_to_anchor(data, obj);
        if (state == 0)
            return;
    } else if (state == 0) {
        return;
    }
    // With scripts pending the document stays open, and the feed after the script's end comes back
    // here.
    if (!data->completed && !HTMLParse_ScriptsPending(data->doc))
        end_document(data, obj);
}

// Wraps a whole-document type (an image) in a page of its own element.
void show_image(PageViewData *data, NetRequest *request)
{
    CONST_STRPTR url = NetRequest_GetURL(request);
    // The URL is escaped because it lands inside a quoted attribute, where a quote or an ampersand
    // would break the markup.
    std::string text = "<IMG SRC=\"" + Conn_EscapeHTML(url) + "\">";
    data->imageHandle = ImgDec_OpenImage(url, data->browser, nullptr);
    if (data->browser)
        SetAttrs(data->browser, MA_Browser_ImageHandle, IPTR(data->imageHandle), TAG_DONE);
    HTMLParse_Document(data->doc, text.c_str(), ULONG(text.size()), 0, HTMLPARSE_COMPLETE);
    // noParse makes feed return at once, so end_document is not reached for such a page and the
    // browser has to be told here. The image's own bytes must not go to the HTML parser.
    if (data->browser)
        DoMethod(data->browser, MM_Browser_LayoutDone);
    data->noParse = 1;
}

// A document of a type a page plug-in renders: a page of one EMBED that
// fills the view.
bool plugin_takes(NetRequest *request)
{
    return Plugin_CreateForMimeType(NetRequest_GetMimeType(request), NetRequest_GetExtension(request)) != nullptr;
}

void show_plugin_document(PageViewData *data, NetRequest *request)
{
    CONST_STRPTR type = NetRequest_GetMimeType(request);
    // A missing MIME type becomes an empty type attribute. As in show_image, the page is parsed in
    // one go and noParse keeps the transfer's bytes away from the parser.
    std::string text = "<embed src=\"" + Conn_EscapeHTML(NetRequest_GetURL(request)) + "\" loop=\"false\" type=\"" +
                       Conn_EscapeHTML(type ? type : "") + "\" width=100% height=100%>";
    HTMLParse_Document(data->doc, text.c_str(), ULONG(text.size()), 0, HTMLPARSE_COMPLETE);
    if (data->browser)
        DoMethod(data->browser, MM_Browser_LayoutDone);
    data->noParse = 1;
}

}  // namespace

HTMLDoc *PageView_NewDocument(PageViewData *data, Object *obj)
{
    HTMLDoc *doc = HTMLDoc_New();
    if (!doc)
        return nullptr;
    if (data->colorMap)
        HTMLDoc_SetColorMap(doc, data->colorMap);
    HTMLDoc_Attach(doc, obj);
    HTMLDoc_SetOwner(doc, data->browser, obj);
    if (data->browser) {
        // The variables start with the document's own margins, so a value that Layout_GetAttr does
        // not write leaves that margin as it was.
        LONG left = doc->leftMargin, right = doc->rightMargin, top = doc->topMargin, bottom = doc->bottomMargin;
        Layout_GetAttr(data->browser, MA_Layout_LeftMargin, &left);
        Layout_GetAttr(data->browser, MA_Layout_RightMargin, &right);
        Layout_GetAttr(data->browser, MA_Layout_TopMargin, &top);
        Layout_GetAttr(data->browser, MA_Layout_BottomMargin, &bottom);
        HTMLDoc_SetMargins(doc, left, right, top, bottom);
    }
    JSGC_CollectSoon();
    return doc;
}

namespace {

// The view's own layout: each page element at the place its box holds,
// the virtual size the extent of them all.
IPTR layout_hook(Hook *hook, APTR object, APTR message)
{
    auto *msg = static_cast<MUI_LayoutMsg *>(message);
    auto *data = static_cast<PageViewData *>(hook->h_Data);
    (void)object;
    switch (msg->lm_Type) {
    case MUILM_MINMAX:
        // The minimum of 1 lets the view become smaller than its page; the rest is reached by
        // scrolling.
        msg->lm_MinMax.MinWidth = msg->lm_MinMax.MinHeight = 1;
        msg->lm_MinMax.MaxWidth = msg->lm_MinMax.MaxHeight = 10000;
        msg->lm_MinMax.DefWidth = msg->lm_MinMax.DefHeight = 512;
        return TRUE;
    case MUILM_LAYOUT: {
        LONG width = msg->lm_Layout.Width;
        LONG height = msg->lm_Layout.Height;
        // A fixed width replaces the visible width in both passes, so a page can be laid out wider
        // or narrower than the view.
        if (data->fixedWidth > 0 && !data->ignoreFixedWidth)
            width = data->fixedWidth;
        APTR state = msg->lm_Children->mlh_Head;
        // The first child is the filler that on_New adds, not a page element. It is skipped in
        // both passes and parked at 1 by 1.
        Object *filler = NextObject(&state);
        // All children are measured before the first one is placed, because the second pass reads
        // the minimum sizes this pass works out.
        while (Object *child = NextObject(&state))
            DoMethod(child, MM_Layout_MinMax, width, height, width);
        if (filler)
            MUI_Layout(filler, 0, 0, 1, 1, 0);
        LONG right = width, bottom = height;
        state = msg->lm_Children->mlh_Head;
        NextObject(&state);
        while (Object *child = NextObject(&state)) {
            LayoutBox *box = Layout_GetBox(child);
            if (!box)
                continue;
            // An element gets at least the layout width and more if its content needs it. With a
            // view of 600 and a minWidth of 750 it is placed at 750, and with x at 0 the virtual
            // width becomes 750. With a minWidth of 300 it still fills 600.
            DoMethod(child, MM_Layout_Place, imax(width, box->minWidth), imax(height, box->minHeight), width);
            box->height = imax(height, box->height);
            box->width = imax(width, box->width);
            // The object's size is capped at LAYOUT_MAX_PAGE_SIZE, while the virtual size below is
            // taken from the uncapped box.
            MUI_Layout(child, box->x, box->y, imin(LAYOUT_MAX_PAGE_SIZE, box->width),
                       imin(LAYOUT_MAX_PAGE_SIZE, box->height), 0);
            right = imax(right, box->x + box->width);
            bottom = imax(bottom, box->y + box->height);
        }
        data->virtualWidth = right;
        data->virtualHeight = bottom;
        // For a virtual group, writing the size back into the message is how a layout hook tells
        // MUI the extent that can be scrolled.
        msg->lm_Layout.Width = right;
        msg->lm_Layout.Height = bottom;
        return TRUE;
    }
    default: return MUILM_UNKNOWN;
    }
}

// Shared by OM_NEW and OM_SET. Tags it does not know are passed over, since the superclass gets
// the same list.
void set_attributes(PageViewData *data, const TagItem *tags)
{
    for (const TagItem *tag = tags; tag && tag->ti_Tag != TAG_DONE; ++tag) {
        if (tag->ti_Tag == TAG_MORE) {
            tag = reinterpret_cast<const TagItem *>(tag->ti_Data);
            if (!tag)
                break;
            // The loop's ++tag comes next, so stepping back one item makes it land on the first
            // item of the chained list.
            --tag;
            continue;
        }
        switch (tag->ti_Tag) {
        case MA_PageView_FixedWidth: data->fixedWidth = LONG(tag->ti_Data); break;
        case MA_PageView_Spare: data->spare = LONG(tag->ti_Data); break;
        case MA_PageView_Browser: data->browser = reinterpret_cast<Object *>(tag->ti_Data); break;
        case MA_PageView_CaptureWrites: data->captureWrites = tag->ti_Data ? 1 : 0; break;
        case MA_PageView_IgnoreFixedWidth: data->ignoreFixedWidth = tag->ti_Data ? 1 : 0; break;
        default: break;
        }
    }
}

// --- Methods, in dispatcher order.

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The filler is made first and passed as the initial child, which gives it the first place in
    // the child list that layout_hook relies on.
    MUI_CustomClass *filler_class = FillerClass_Get();
    Object *filler = filler_class ? NewObject(filler_class->mcc_Class, nullptr, TAG_DONE) : nullptr;
    if (!filler)
        return 0;
    TagItem tags[] = {
        {MUIA_FillArea, FALSE},
        {MUIA_CustomBackfill, TRUE},
        {MUIA_Virtgroup_Smooth, IPTR(Prefs_GetInt(PREF_GENERAL_SMOOTHSCROLL, 1) ? TRUE : FALSE)},
        {MUIA_Group_Child, reinterpret_cast<IPTR>(filler)},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    PageViewData *data = data_of(cl, obj);
    // Must come before the attributes are read, or it would wipe them. The fields set to -1 after
    // it are those where 0 would be a real value.
    std::memset(data, 0, sizeof(*data));
    data->backgroundPen = -1;
    data->onload = data->onunload = -1;
    data->layoutHook.h_Entry = layout_hook;
    data->layoutHook.h_Data = data;
    if (!PageViewScript_Init(data)) {
        // Sends the disposal to this class's own dispatcher even if obj belongs to a subclass.
        // on_Dispose then meets a null document, domain and image handle and no active timer.
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    set_attributes(data, msg->ops_AttrList);
    // The hook lies in the instance data, which exists only after the superclass has made the
    // object, so it cannot be part of the creation tags.
    SetAttrs(obj, MUIA_Group_LayoutHook, reinterpret_cast<IPTR>(&data->layoutHook), TAG_DONE);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    PageViewData *data = data_of(cl, obj);
    // Everything is released before the superclass call, because the instance data is gone after
    // it. The image comes first, while the browser pointer can still be told.
    release_image(data);
    HTMLDoc_Dispose(data->doc);
    data->doc = nullptr;
    remove_refresh(data);
    std::free(data->domain);
    data->domain = nullptr;
    PageViewScript_Free(data);
    MethodQueue_Forget(obj);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, Msg msg)
{
    set_attributes(data_of(cl, obj), reinterpret_cast<opSet *>(msg)->ops_AttrList);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Get(IClass *cl, Object *obj, Msg msg)
{
    PageViewData *data = data_of(cl, obj);
    auto *get = reinterpret_cast<opGet *>(msg);
    switch (get->opg_AttrID) {
    case MA_PageView_FixedWidth: *get->opg_Storage = IPTR(data->fixedWidth); return TRUE;
    case MA_PageView_Spare: *get->opg_Storage = IPTR(data->spare); return TRUE;
    case MA_PageView_Browser: *get->opg_Storage = reinterpret_cast<IPTR>(data->browser); return TRUE;
    case MA_PageView_CaptureWrites: *get->opg_Storage = IPTR(data->captureWrites); return TRUE;
    case MA_PageView_IgnoreFixedWidth: *get->opg_Storage = IPTR(data->ignoreFixedWidth); return TRUE;
    case MA_JsClassName: *get->opg_Storage = reinterpret_cast<IPTR>("document"); return TRUE;
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

IPTR on_Layout(IClass *cl, Object *obj, Msg msg)
{
    // The superclass lays the children out first; PageView_LaidOut then works with their new
    // places.
    IPTR result = DoSuperMethodA(cl, obj, msg);
    PageView_LaidOut(data_of(cl, obj), obj);
    return result;
}

IPTR on_TransferProgress(IClass *cl, Object *obj)
{
    feed(data_of(cl, obj), obj);
    return 0;
}

IPTR on_TransferDone(IClass *cl, Object *obj, TransferMsg *msg)
{
    PageViewData *data = data_of(cl, obj);
    feed(data, obj);
    // An external script's end only resumes the parse.
    if (!data->request || msg->request != data->request)
        return 0;
    // A document that had arrived whole was parsed inside the document
    // change, before it was laid out: its fragment is looked for again.
    scroll_to_anchor(data, obj);
    // The stored history position is applied only if the view still stands where it was after the
    // first parse. If the user has scrolled or an anchor was reached, that position is kept.
    if (data->browser && get_long(obj, MUIA_Virtgroup_Left) == data->firstFeedLeft &&
        get_long(obj, MUIA_Virtgroup_Top) == data->firstFeedTop) {
        LONG left = 0, top = 0;
        if (DoMethod(data->browser, MM_History_GetPosition, NetRequest_GetURL(data->request), &left, &top))
            set_scroll(obj, left, top, true);
    }
    data->firstFeedDone = 0;
    return 0;
}

// The order matters. Everything that needs the old document or its request comes first: the unload
// handler, the cache decision, the scroll position and the form values. Then the old document is
// disposed of and the state reset, and the new one is built. A null request ends with an empty
// document.
IPTR on_SetSource(IClass *cl, Object *obj, MP_PageView_SetSource *msg)
{
    PageViewData *data = data_of(cl, obj);
    release_image(data);
    if (data->onunload >= 0 && data->browser)
        DoMethod(data->browser, MM_Browser_RunScriptEvent, event_unload, IPTR(data->onunload), obj, 0);
    if (data->doc && data->doc->noCache && data->request)
        NetRequest_DontKeep(data->request);
    // Cleared before the new document is parsed, so that the old page's handler positions cannot
    // be run for the new one.
    data->onload = data->onunload = -1;
    if (data->request && data->browser)
        DoMethod(data->browser, MM_History_StorePosition, NetRequest_GetURL(data->request),
                 get_long(obj, MUIA_Virtgroup_Left), get_long(obj, MUIA_Virtgroup_Top));
    DoMethod(obj, MM_Form_RememberValue);
    Object *owner = owner_of(data, obj);
    // One change on the owner spans the removal of the old page and the first parse of the new
    // one. The changes that feed opens nest inside it, so the layout waits for the ExitChange at
    // the end.
    DoMethod(owner, MUIM_Group_InitChange);
    HTMLDoc_Dispose(data->doc);
    data->doc = nullptr;
    remove_refresh(data);
    data->request = msg->request;
    data->parsed = 0;
    data->completed = data->titleSent = 0;
    data->anchorPending = data->anchorDone = 0;
    data->anchorName[0] = 0;
    data->firstFeedDone = 0;
    data->noParse = data->plainText = 0;
    data->doc = PageView_NewDocument(data, obj);
    PageViewScript_NewDocument(data);
    NetRequest *request = data->request;
    if (request && data->doc) {
        HTMLDoc_SetBaseURL(data->doc, NetRequest_GetURL(request));
        CONST_STRPTR full = NetRequest_GetFullURL(request);
        if (const char *hash = full ? std::strchr(full, '#') : nullptr) {
            // For "page.html#part2" this stores "part2". strncpy writes no terminator when the
            // name fills all 127 characters, so the last byte is set by hand.
            std::strncpy(data->anchorName, hash + 1, anchor_max);
            data->anchorName[anchor_max] = 0;
            data->anchorPending = 1;
        }
        // A missing type matches none of the prefixes: a plug-in is asked first, and without one
        // the bytes are parsed as HTML.
        CONST_STRPTR type = NetRequest_GetMimeType(request);
        if (starts_with_nocase(type, "image/")) {
            show_image(data, request);
        } else if (!starts_with_nocase(type, "text/") && plugin_takes(request)) {
            show_plugin_document(data, request);
        } else {
            data->plainText = starts_with_nocase(type, "text/plain") ? 1 : 0;
            if (!data->plainText)
                set_domain(data, NetRequest_GetURL(request));
            // The view sends itself a progress message, so bytes that are already there, perhaps
            // the whole document, are parsed now instead of at the next network event.
            DoMethod(obj, MM_Transfer_Progress, request, 0, 0);
        }
    }
    data->newContent = 0;
    DoMethod(owner, MUIM_Group_ExitChange);
    return 0;
}

IPTR on_Relayout(IClass *cl, Object *obj)
{
    PageViewData *data = data_of(cl, obj);
    data->newContent = 1;
    Object *owner = owner_of(data, obj);
    // The pair encloses no change of children; it is there to make the group lay out and redraw
    // its contents again.
    DoMethod(owner, MUIM_Group_InitChange);
    DoMethod(owner, MUIM_Group_ExitChange2, 1);
    return 0;
}

IPTR on_RefreshTick(IClass *cl, Object *obj)
{
    PageViewData *data = data_of(cl, obj);
    if (!data->refreshActive)
        return 0;
    // A delay of 0 goes at the first tick.
    if (--data->refreshLeft > 0)
        return 0;
    // The timer stops before the browser is called, so one countdown leads to one refresh even if
    // loading takes longer than a tick.
    remove_refresh(data);
    if (!data->browser)
        return 0;
    if (data->doc && data->doc->refreshURL) {
        // The refresh replaces this document: the browser gets copies.
        std::string url = data->doc->refreshURL;
        std::string referrer = data->doc->baseURL ? data->doc->baseURL : "";
        DoMethod(data->browser, MM_Browser_GotoURL, url.c_str(), data->doc->baseURL ? referrer.c_str() : nullptr,
                 nullptr, refresh_goto_flags);
    } else {
        MethodQueue_Push(data->browser, 1, IPTR(MM_Browser_Reload));
    }
    return 0;
}

IPTR on_BrowserStep(IClass *cl, Object *obj, Msg msg)
{
    PageViewData *data = data_of(cl, obj);
    (void)obj;
    // The message is handed on unchanged, so one function serves both Back and Forward.
    return data->browser ? DoMethodA(data->browser, msg) : 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, msg);
    case OM_GET: return on_Get(cl, obj, msg);
    case MUIM_AskMinMax: return PageView_AskMinMax(cl, obj, msg);
    case MUIM_HandleEvent: return PageView_HandleEvent(data_of(cl, obj), obj, reinterpret_cast<MUIP_HandleEvent *>(msg));
    case MUIM_Draw: return PageView_Draw(cl, data_of(cl, obj), obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_Setup: return PageView_Setup(cl, data_of(cl, obj), obj, msg);
    case MUIM_Backfill: return PageView_Backfill(data_of(cl, obj), obj, reinterpret_cast<MUIP_Backfill *>(msg));
    case MUIM_Show: return PageView_Show(data_of(cl, obj), obj);
    case MUIM_Cleanup: return PageView_Cleanup(cl, data_of(cl, obj), obj, msg);
    // The message is read as an array of IPTR: word 0 is the method ID, word 1 its first argument.
    case MUIM_Virtgroup_Scroll: return PageView_Scroll(data_of(cl, obj), obj, reinterpret_cast<IPTR *>(msg)[1]);
    case MUIM_Layout: return on_Layout(cl, obj, msg);
    case MM_Transfer_Answered: return 0;
    case MM_Transfer_Progress: return on_TransferProgress(cl, obj);
    case MM_Transfer_Done: return on_TransferDone(cl, obj, reinterpret_cast<TransferMsg *>(msg));
    case MM_JsSetContext: return PageViewScript_SetContext(cl, obj, reinterpret_cast<MP_JsSetContext *>(msg));
    case MM_JsGetContext: return 0;
    case MM_JsGetProperty: return PageViewScript_GetProperty(cl, obj, reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsSetProperty: return PageViewScript_SetProperty(cl, obj, reinterpret_cast<MP_JsSetProperty *>(msg));
    case MM_JsFindProperty: return PageViewScript_FindProperty(cl, obj, reinterpret_cast<MP_JsFindProperty *>(msg));
    case MM_JsListProperties: return PageViewScript_ListProperties(cl, obj, reinterpret_cast<MP_JsListProperties *>(msg));
    case MM_JsCallMethod: return PageViewScript_CallMethod(cl, obj, reinterpret_cast<MP_JsCallMethod *>(msg));
    case MM_JsToString: return PageViewScript_ToString(reinterpret_cast<MP_JsToString *>(msg));
    case MM_JsFindByName:
    case MM_JsFindById: return PageViewScript_Find(obj, reinterpret_cast<MP_JsFind *>(msg));
    case MM_Browser_Forward:
    case MM_Browser_Back: return on_BrowserStep(cl, obj, msg);
    case MM_PageView_SetSource: return on_SetSource(cl, obj, reinterpret_cast<MP_PageView_SetSource *>(msg));
    case MM_PageView_Relayout: return on_Relayout(cl, obj);
    case MM_PageView_RefreshTick: return on_RefreshTick(cl, obj);
    case MM_Layout_DrawBackground: return 0;
    case MM_PageView_JoinWrites: return PageViewScript_JoinWrites(cl, obj);
    case MM_PageView_ReplaceDocument: return PageViewScript_ReplaceDocument(cl, obj);
    case MM_Page_LoadBackground: return PageView_LoadBackground(data_of(cl, obj));
    case MM_Page_OpenNewWindow:
        return PageView_OpenNewWindow(data_of(cl, obj), reinterpret_cast<MP_Page_OpenNewWindow *>(msg));
    case MM_Page_ViewSource: return PageView_ViewSource(data_of(cl, obj));
    case MM_Page_Info: return PageView_Info(data_of(cl, obj), reinterpret_cast<MP_Page_Info *>(msg));
    case MM_Page_Download: return PageView_Download(data_of(cl, obj), reinterpret_cast<MP_Page_Download *>(msg));
    case MM_Page_CopyURL: return PageView_CopyURL(data_of(cl, obj));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL PageViewClass_Create()
{
    // A second call keeps the class that exists and still returns TRUE.
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Virtgroup.mui", nullptr, sizeof(PageViewData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void PageViewClass_Delete()
{
    // MUI refuses to delete a class that still has objects or subclasses; the pointer is then
    // kept, so a later call can try again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
    PageViewScript_DeleteClasses();
    OffscreenBuffer_Free();
}

MUI_CustomClass *PageViewClass_Get() { return g_class; }

HTMLDoc *PageView_GetDocument(Object *view)
{
    if (!g_class || !view)
        return nullptr;
    // The view must be an object of this class or a subclass. The class is not checked, and
    // another object would give a wrong instance address.
    return data_of(g_class->mcc_Class, view)->doc;
}

void PageView_GetVirtualSize(Object *view, LONG *width, LONG *height)
{
    // Either pointer may be null when the caller wants one value. Without a class or a view the
    // sizes are 0, as they are before the first layout.
    PageViewData *data = g_class && view ? data_of(g_class->mcc_Class, view) : nullptr;
    if (width)
        *width = data ? data->virtualWidth : 0;
    if (height)
        *height = data ? data->virtualHeight : 0;
}
