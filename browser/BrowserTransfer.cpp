/*
 * Carries a browser object's document from request to display. The answer for data->pending is
 * either followed as a redirection, dropped as a failure, handed to the download hook, or moved by
 * show() to data->current and given to the page view. Progress and completion messages are then
 * passed on for data->current alone; those of another request are ignored. Pages built in memory
 * are listed in g_local, and the close and abort wrappers look there before they call the network
 * code. A request's texts die with it, so code that closes one first copies the URLs it still
 * needs.
 */
#include "browser/BrowserTransfer.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_set>

#include "browser/BrowserData.h"
#include "browser/BrowserScript.h"
#include "browser/HistoryListClass.h"
#include "browser/PageViewClass.h"
#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/ErrorLog.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/PluginHost.h"
#include "core/Prefs.h"
#include "document/ImgDec.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "include/UIIds.h"
#include "net/Http.h"
#include "net/NetConnection.h"
#include "net/URL.h"
#include "net/URLHistory.h"
#include "platform/base/Latin1.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/toolkit/MimeAction.h"
#include "script/JSGC.h"
#include "script/JSRuntime.h"

namespace {

// A request the browser object made itself; never seen by the server.
struct LocalDocument {
    NetConnection conn;
    // Held by value: BrowserTransfer_Close gets from the address of this member back to the whole
    // LocalDocument.
    NetRequest request{};
    std::string url;
    std::string buffer;  // the page and its terminating zero
};
// Requests that sit inside a LocalDocument. Membership decides whether a request is deleted here
// or closed by the network code.
std::unordered_set<NetRequest *> g_local;

// Toolbar commands whose buttons follow the busy state.
constexpr const char *stop_word = "Stop";
constexpr const char *load_images_word = "LoadImages";
constexpr const char *print_word = "Print";
// The action type of buttons whose command is a word of the browser itself;
// BrowserTransfer_SetButtonState leaves buttons of other types as they are.
constexpr ULONG action_internal_command = 11;

// Static text, so the pointer stays valid however late the status call queued by
// BrowserTransfer_Stop runs.
const char *const user_aborted = "User aborted.";

BrowserData *data_of(Object *obj) { return Browser_Data(obj); }

CONST_STRPTR catalog(ULONG number) { return CatalogStrings[number]; }

// Clearing the pointer also makes BrowserTransfer_Answered drop notifications of the closed
// request that arrive later.
void forget_pending(BrowserData *data)
{
    BrowserTransfer_Close(data->pending);
    data->pending = nullptr;
}

// The catalog text is itself the format and takes the count as its one argument. A result longer
// than 127 characters is cut.
std::string format_count(ULONG singular, ULONG plural, LONG count)
{
    char text[128];
    std::snprintf(text, sizeof text, catalog(count == 1 ? singular : plural), unsigned(count));
    return text;
}

// The URL as the persistent URL history may keep it: a stored form body's
// marker is not (its number means another body after a restart).
std::string history_url(CONST_STRPTR url)
{
    std::string text = url ? url : "";
    // The cut needs both signs: the byte 0xBF somewhere and a "?{" to cut at. "/find?{7" followed
    // by that byte becomes "/find", while "/find?{7" without it stays whole.
    if (text.find('\xBF') != std::string::npos) {
        size_t mark = text.rfind("?{");
        if (mark != std::string::npos)
            text.resize(mark);
    }
    return text;
}

// The last part of the URL's path, as a title.
std::string file_part(CONST_STRPTR url)
{
    std::string text = url ? url : "";
    size_t cut = text.find_last_of("/:");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

// The visit is undone when the host was not found or the transfer failed.
void revert_failed_visit(BrowserData *data, NetRequest *request)
{
    NetConnection *conn = request->nr_Connection.load();
    // A missing host counts as not found for HTTP and FTP alone, and not when the disk cache gave
    // the answer, since no host had to be looked up then.
    bool unresolved = conn && !conn->nc_Host && (conn->nc_Protocol == PROTO_HTTP || conn->nc_Protocol == PROTO_FTP) &&
                      !conn->nc_FromDiskCache;
    // 0 defers the undoing: the history list keeps the failed URL until the next visit or move
    // puts the old list back.
    if (unresolved || NetRequest_GetState(request) == -1)
        DoMethod(data->history, MM_History_RevertVisit, 0);
}

std::string error_page(CONST_STRPTR url, CONST_STRPTR reason)
{
    // The reason goes into the page as it is, HTML included; the URL is escaped, as it may hold
    // characters that would read as markup.
    std::string text = reason;
    text += " <TT>";
    text += Conn_EscapeHTML(url);
    text += "</TT>";
    CONST_STRPTR format = catalog(MSG_TREVANE_PAGE_RETRIEVAL_FAILED);
    // The first snprintf measures, the second writes. A length of 300 needs 301 bytes for the
    // terminating zero, which the resize to 300 takes off again before the address line is added.
    int length = std::snprintf(nullptr, 0, format, catalog(MSG_A_NETWORK_ERROR_OCCURED), text.c_str());
    if (length < 0)
        return text;
    std::string page(size_t(length) + 1, '\0');
    std::snprintf(page.data(), page.size(), format, catalog(MSG_A_NETWORK_ERROR_OCCURED), text.c_str());
    page.resize(size_t(length));
    page += "<ADDRESS>Generated internally by Trevane/3.3.123</ADDRESS>\n";
    return page;
}

// Declared ahead because redirect_refused shows its error page through it.
void show(Object *obj, BrowserData *data);

// A hop that may not be followed ends the chain on an error page.
void redirect_refused(Object *obj, BrowserData *data, CONST_STRPTR from, HttpRedirectVerdict verdict)
{
    CONST_STRPTR reason = verdict == HTTP_REDIRECT_TOO_MANY ? "Too many redirections (more than 20), the last from"
                                                            : "A redirection to a local file was refused, from";
    ErrorLog_Add(ERRORLOG_TYPE_NET, ERRORLOG_LEVEL_ERROR, 0, from, reason);
    NetRequest *page = BrowserTransfer_NewLocalDocument(from, error_page(from, reason));
    forget_pending(data);
    // Without memory for the page, the pending request is already gone, so the object just goes
    // idle and keeps the document it shows.
    if (!page) {
        DoMethod(obj, MM_Browser_SetBusy, 1);
        return;
    }
    // show() takes its document from data->pending, so the error page passes through there like an
    // answered request.
    data->pending = page;
    show(obj, data);
}

// Follows a redirection; TRUE when the answer was one.
bool follow_redirect(Object *obj, BrowserData *data, NetRequest *request)
{
    // No final URL, or an empty one, means a normal answer that the caller goes on with.
    CONST_STRPTR final = NetRequest_GetFinalURL(request);
    if (!final || !*final)
        return false;
    // A copy, since redirect_refused closes the request while it still holds this text.
    std::string from = NetRequest_GetURL(request);
    // The target may be relative, so it is resolved against the URL that sent it before it is
    // judged and opened.
    std::string to = URL_Join(from.c_str(), final);
    HttpRedirectVerdict verdict = Http_JudgeRedirect(from.c_str(), to.c_str(), data->redirects);
    if (verdict != HTTP_REDIRECT_FOLLOW) {
        redirect_refused(obj, data, from.c_str(), verdict);
        return true;
    }
    Browser_SetLocation(data, to.c_str());
    std::string referrer = NetRequest_GetReferrer(request) ? NetRequest_GetReferrer(request) : "";
    // A form's body is never sent on to the next place (it goes as GET).
    ULONG flags = data->pendingFlags & ~NETREQF_FORM;
    NetRequest *next = NetRequest_Open(to.c_str(), referrer.empty() ? nullptr : referrer.c_str(), obj,
                                       data->transferGauge, obj, 0, flags);
    // From here on the request passed in is closed; the caller must not touch it after TRUE.
    forget_pending(data);
    data->pending = next;
    // Kept without the form flag, so later hops of the chain leave the form's body out too.
    data->pendingFlags = flags;
    data->redirects++;
    return true;
}

// Nothing of the new document is shown: the history, the location and the status line go back to
// the current document, and the transfer is left to the download hook.
void download(Object *obj, BrowserData *data, NetRequest *request)
{
    // 1 restores the history at once, because the page on screen stays the current one.
    DoMethod(data->history, MM_History_RevertVisit, 1);
    std::string url = NetRequest_GetURL(request) ? NetRequest_GetURL(request) : "";
    CONST_STRPTR referrer = NetRequest_GetReferrer(request);
    const BrowserHooks *hooks = Browser_Hooks();
    if (!hooks->download || !hooks->download(url.c_str(), referrer, data->pendingFlags))
        ErrorLog_Add(ERRORLOG_TYPE_NET, ERRORLOG_LEVEL_WARNING, 0, url.c_str(),
                     "There is no download manager: the document was neither shown nor saved");
    // Closed after the hook ran, since the referrer passed to it points into this request.
    forget_pending(data);
    DoMethod(obj, MM_Browser_SetBusy, 1);
    if (data->current)
        Browser_SetLocation(data, NetRequest_GetURL(data->current));
    // Gauge and status updates still in the queue would overwrite the idle display set below, so
    // they are thrown away first.
    if (data->transferGauge)
        MethodQueue_Forget(data->transferGauge);
    if (data->statusText)
        MethodQueue_Forget(data->statusText);
    DoMethod(obj, MM_Browser_SetStatus, catalog(MSG_READY));
    if (data->transferGauge)
        DoMethod(data->transferGauge, MM_TransferGauge_Idle);
}

// The pending request becomes the shown document.
void show(Object *obj, BrowserData *data)
{
    // A local document is complete from the start and unknown to the network code, so
    // NetRequest_Complete must not see it.
    if (!g_local.count(data->pending))
        NetRequest_Complete(data->pending);
    DoMethod(obj, MUIM_Group_InitChange);
    if (data->current) {
        // The page view lets go of its source before the request is closed; otherwise it would
        // keep a pointer to freed data.
        DoMethod(data->pageView, MM_PageView_SetSource, nullptr);
        BrowserTransfer_Close(data->current);
    }
    // Ownership moves from pending to current. With pending empty, a second answer for the same
    // request is ignored.
    data->current = data->pending;
    data->pending = nullptr;
    // Called while data->runtime is still the old document's; the runtime is replaced just after.
    BrowserScript_NewDocument(obj, data);
    JSRuntime_Free(data->runtime);
    data->runtime = JSRuntime_Create();
    // Marked through this object, not a root: its functions refer back to
    // the window, so as a root it would keep a closed window alive.
    JSGC_RemoveRuntime(data->runtime);
    // Emptied together with the runtime, so the new document does not begin with the array of the
    // old one.
    data->framesArray = nullptr;
    if (!data->name[0])
        std::strcpy(data->name, "_top");
    data->title = file_part(NetRequest_GetURL(data->current));
    DoMethod(obj, MM_Browser_UpdateTitle);
    data->documentShown = 1;
    DoMethod(obj, MM_Browser_ForwardToTop, IPTR(-1));
    // With the image cache switched off (the preference defaults to 1), decoded images are flushed
    // at each new document, after the old one was closed.
    if (!Prefs_GetInt(PREF_CACHE_IMAGES, 1))
        ImgDec_Flush();
    // The change ends before the new document's first feed, which lays the
    // page out itself: inside an open change it would not, and a fragment
    // looked for then would be scrolled to on a page not yet laid out.
    DoMethod(obj, MUIM_Group_ExitChange);
    DoMethod(data->pageView, MM_PageView_SetSource, data->current);
}

}  // namespace

// Plug-in types are not considered here: BrowserTransfer_Answered checks for a plug-in first and
// then shows the document whatever this returns.
BrowserContent Browser_DecideContent(CONST_STRPTR mimeType, ULONG mimeFlags)
{
    if (Browser_HasPrefix(mimeType, "text/"))
        return BROWSER_CONTENT_SHOW;
    if (Browser_HasPrefix(mimeType, "image/") && (mimeFlags & MIMEACTION_INLINE))
        return BROWSER_CONTENT_SHOW;
    return BROWSER_CONTENT_DOWNLOAD;
}

// Counts of 0 or less are left out. With 3 images, 0 frames and 1 object the text is the loading
// prefix, the plural image text, ", " and the singular object text.
std::string Browser_PendingText(LONG images, LONG frames, LONG objects)
{
    if (images <= 0 && frames <= 0 && objects <= 0)
        return catalog(MSG_READY);
    std::string text = catalog(MSG_LOADING_PAGE);
    bool first = true;
    auto add = [&](LONG count, ULONG singular, ULONG plural) {
        if (count <= 0)
            return;
        if (!first)
            text += ", ";
        first = false;
        text += format_count(singular, plural, count);
    };
    add(images, MSG_IMAGE, MSG_IMAGES_362);
    add(frames, MSG_FRAME, MSG_FRAMES);
    add(objects, MSG_OTHER_OBJECT, MSG_OTHER_OBJECTS);
    return text;
}

// Returns NULL when memory for the document or its entry in g_local is short. The strings are
// filled first and pointed to afterwards, because appending may move their storage.
NetRequest *BrowserTransfer_NewLocalDocument(CONST_STRPTR url, const std::string &html)
{
    auto *doc = new (std::nothrow) LocalDocument;
    if (!doc)
        return nullptr;
    try {
        // Without this entry BrowserTransfer_Close would pass the request to the network code.
        g_local.insert(&doc->request);
    } catch (const std::bad_alloc &) {
        delete doc;
        return nullptr;
    }
    doc->url = url ? url : "";
    doc->buffer = html;
    doc->buffer.push_back('\0');
    doc->request.nr_URL = doc->url.data();
    doc->request.nr_FullURL = doc->url.data();
    doc->request.nr_Connection = &doc->conn;
    doc->request.nr_CompletionMode = NETREQ_MEMORY;
    doc->conn.nc_Protocol = PROTO_INTERNAL;
    doc->conn.nc_MimeType = "text/html";
    doc->conn.nc_Data = reinterpret_cast<UBYTE *>(doc->buffer.data());
    // The size counts the terminating zero, the used and received amounts do not: 500 bytes of
    // HTML give a size of 501 and 500 used.
    doc->conn.nc_Size = ULONG(doc->buffer.size());
    doc->conn.nc_Used = doc->conn.nc_Received = ULONG(html.size());
    doc->conn.nc_State = CONN_DONE;
    return &doc->request;
}

void BrowserTransfer_Close(NetRequest *request)
{
    if (!request)
        return;
    auto it = g_local.find(request);
    if (it == g_local.end()) {
        NetRequest_Close(request);
        return;
    }
    // Taken out before the memory is freed, so a later network request at the same address is not
    // mistaken for a local one.
    g_local.erase(it);
    // Steps back from the member to the object around it. This holds only for requests found in
    // g_local.
    auto *doc = reinterpret_cast<LocalDocument *>(reinterpret_cast<char *>(request) - offsetof(LocalDocument, request));
    // The bytes belong to doc->buffer, so the connection gives up its pointer before it is
    // destroyed.
    doc->conn.nc_Data = nullptr;
    delete doc;
}

void BrowserTransfer_Abort(NetRequest *request)
{
    if (request && !g_local.count(request))
        NetRequest_Abort(request);
}

// The order matters: the visit is judged first, as following a redirection closes the request;
// then failures end here; then the content decision picks show() or download(), either of which
// takes over data->pending.
IPTR BrowserTransfer_Answered(IClass *cl, Object *obj, TransferMsg *msg)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    NetRequest *request = data->pending;
    // A notification of a request that is no longer pending is dropped.
    if (!request || msg->request != request)
        return 0;
    revert_failed_visit(data, request);
    if (follow_redirect(obj, data, request))
        return 0;
    CONST_STRPTR error = NetRequest_GetErrorText(request);
    // A failure whose document is the network's error page shows it.
    if (NetRequest_GetState(request) != 0 && error && *error && NetRequest_GetReceived(request) == 0) {
        DoMethod(obj, MM_Browser_SetBusy, 1);
        forget_pending(data);
        DoMethod(obj, MM_Browser_SetStatus, catalog(MSG_READY));
        return 0;
    }
    if (data->parts.secureIndicator)
        SetAttrs(data->parts.secureIndicator, MUIA_Group_ActivePage, NetRequest_IsSecure(request), TAG_DONE);
    if (data->parts.sourceIndicator)
        SetAttrs(data->parts.sourceIndicator, MUIA_Group_ActivePage, NetRequest_GetSourceKind(request), TAG_DONE);
    CONST_STRPTR mime = NetRequest_GetMimeType(request);
    // A type the MIME settings do not know gets no flags, so an unknown image type is downloaded
    // unless a plug-in takes it.
    ULONG mimeFlags = 0;
    if (!MimeAction_Get(mime, nullptr, nullptr, &mimeFlags))
        mimeFlags = 0;
    // Requests marked secret leave no trace in the persistent URL history.
    if (!(data->pendingFlags & NETREQF_SECRET))
        (void)URLHistory_Add(history_url(NetRequest_GetURL(request)).c_str());
    // A type or extension a page plug-in renders is shown (through an EMBED).
    bool plugin = Plugin_CreateForMimeType(mime, NetRequest_GetExtension(request)) != nullptr;
    if (plugin || Browser_DecideContent(mime, mimeFlags) == BROWSER_CONTENT_SHOW)
        show(obj, data);
    else
        download(obj, data, request);
    return 0;
}

IPTR BrowserTransfer_Progress(IClass *cl, Object *obj, TransferMsg *msg)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    if (!data->current || msg->request != data->current)
        return 0;
    // The message goes on unchanged, method ID included, so the page view can tell progress from
    // completion.
    return DoMethodA(data->pageView, reinterpret_cast<Msg>(msg));
}

IPTR BrowserTransfer_Done(IClass *cl, Object *obj, TransferMsg *msg) { return BrowserTransfer_Progress(cl, obj, msg); }

// The status line is optional; the text is kept in lastStatus either way. NULL counts as an empty
// text.
IPTR BrowserTransfer_SetStatus(IClass *cl, Object *obj, MP_Browser_SetStatus *msg)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    CONST_STRPTR text = msg->text ? msg->text : "";
    if (data->statusText) {
        IPTR shown = 0;
        GetAttr(MUIA_Text_Contents, data->statusText, &shown);
        // An unchanged text is not set again, which saves a redraw. Escape sequences are removed
        // because a MUI text object would act on them.
        if (!shown || std::strcmp(reinterpret_cast<CONST_STRPTR>(shown), text) != 0)
            SetAttrs(data->statusText, MUIA_Text_Contents, GUI_StripEscapes(text), TAG_DONE);
    }
    data->lastStatus = text;
    return 0;
}

IPTR BrowserTransfer_PageInfo(IClass *cl, Object *obj)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    const BrowserHooks *hooks = Browser_Hooks();
    if (data->current && hooks->pageInfo)
        hooks->pageInfo(NetRequest_GetURL(data->current));
    else
        App_Beep();
    return 0;
}

IPTR BrowserTransfer_ViewSource(IClass *cl, Object *obj)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    const BrowserHooks *hooks = Browser_Hooks();
    // Source view is offered for text/ types alone; anything else, or an empty browser, just
    // beeps.
    if (data->current && Browser_HasPrefix(NetRequest_GetMimeType(data->current), "text/") && hooks->viewSource)
        hooks->viewSource(data->current);
    else
        App_Beep();
    return 0;
}

// Busy enables Stop and disables LoadImages and Print; idle does the reverse, except that
// LoadImages follows the number of images still pending.
IPTR BrowserTransfer_SetBusy(IClass *cl, Object *obj, MP_Browser_SetBusy *msg)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    if (!msg->idle) {
        DoMethod(obj, MM_Browser_SetButtonState, stop_word, 1);
        DoMethod(obj, MM_Browser_SetButtonState, load_images_word, 0);
        DoMethod(obj, MM_Browser_SetButtonState, print_word, 0);
        return 0;
    }
    LONG images = 0, frames = 0, objects = 0;
    DoMethod(data->pageView, MM_Layout_CountPending, &images, &frames, &objects);
    DoMethod(obj, MM_Browser_SetButtonState, stop_word, 0);
    DoMethod(obj, MM_Browser_SetButtonState, load_images_word, images != 0);
    DoMethod(obj, MM_Browser_SetButtonState, print_word, 1);
    if (data->transferGauge)
        DoMethod(data->transferGauge, MM_TransferGauge_Idle);
    return 0;
}

IPTR BrowserTransfer_ToolbarAction(IClass *cl, Object *obj, MP_Browser_ToolbarAction *msg)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    if (msg->index >= data->parts.buttons.size() || data->parts.buttons[msg->index].disabled)
        return 0;
    const BrowserToolbarButton &button = data->parts.buttons[msg->index];
    // The command is read from the preferences, whose button entries are numbered in a row from
    // PREF_BUTTON_COMMAND: button 2 uses that number plus 2.
    CONST_STRPTR command = Prefs_GetString(PREF_BUTTON_COMMAND + ULONG(msg->index), "");
    CONST_STRPTR url = Browser_DocumentURL(obj);
    if (const BrowserHooks *hooks = Browser_Hooks(); hooks->runAction)
        hooks->runAction(button.actionType, command, url ? url : "");
    else
        ErrorLog_Add(ERRORLOG_TYPE_INTERNAL, ERRORLOG_LEVEL_WARNING, 0, url, "Toolbar actions cannot be run yet");
    return 0;
}

// Ends the pending request and the loading of the shown document, in that order, then lets the
// superclass handle the method as well.
IPTR BrowserTransfer_Stop(IClass *cl, Object *obj, Msg msg)
{
    BrowserData *data = data_of(obj);
    if (data->pending) {
        DoMethod(data->history, MM_History_RevertVisit, 1);
        forget_pending(data);
    }
    if (data->current) {
        Browser_SetLocation(data, NetRequest_GetURL(data->current));
        BrowserTransfer_Abort(data->current);
        DoMethod(data->pageView, MM_Element_StopLoading);
    }
    DoMethod(obj, MM_Browser_SetBusy, 1);
    if (data->transferGauge)
        DoMethod(data->transferGauge, MM_TransferGauge_Idle);
    // Must come before the push below, which would otherwise be thrown away too. The callback gets
    // the chance to release what the dropped calls hold.
    MethodQueue_ForgetReleasing(obj, Browser_ReleaseQueuedCall);
    if (data->transferGauge)
        MethodQueue_Forget(data->transferGauge);
    // Shown after the status texts the methods already running still set.
    MethodQueue_Push(obj, 2, MM_Browser_SetStatus, user_aborted);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR BrowserTransfer_SetButtonState(IClass *cl, Object *obj, MP_Browser_SetButtonState *msg)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    if (!msg->word)
        return 0;
    size_t wordLength = std::strlen(msg->word);
    BOOL disabled = msg->enabled ? FALSE : TRUE;
    for (size_t i = 0; i < data->parts.buttons.size(); ++i) {
        BrowserToolbarButton &button = data->parts.buttons[i];
        const std::string &command = button.command;
        // Only the first word of a command counts, without regard to case. The length test keeps
        // "Stop" from matching "Stopwatch", while "Stop now" does match.
        size_t wordEnd = command.find(' ');
        size_t length = wordEnd == std::string::npos ? command.size() : wordEnd;
        if (button.actionType != action_internal_command || length != wordLength ||
            Strnicmp(command.c_str(), msg->word, LONG(wordLength)) != 0 || button.disabled == disabled)
            continue;
        // The toolbar addresses a button by its index, so parts.buttons has to stay in the
        // toolbar's order.
        if (data->parts.toolbar)
            DoMethod(data->parts.toolbar, MUIM_SpeedBar_DoOnButton, IPTR(i), MUIM_Set, MUIA_Disabled, IPTR(disabled));
        button.disabled = disabled;
    }
    return 0;
}

IPTR BrowserTransfer_LayoutDone(IClass *cl, Object *obj, Msg msg)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    if (!data->window) {
        // A frame's browser has no window and passes the message to the top one. The test against
        // obj keeps a top object without a window from calling itself forever.
        Object *top = Browser_Top(obj);
        return top != obj ? DoMethodA(top, msg) : 0;
    }
    LONG images = 0, frames = 0, objects = 0;
    // The page view counts; the object itself would count as a frame.
    DoMethod(data->pageView, MM_Layout_CountPending, &images, &frames, &objects);
    // Idle is set only when nothing is pending; until then just the counts in the status line
    // change.
    if (images <= 0 && frames <= 0 && objects <= 0)
        DoMethod(obj, MM_Browser_SetBusy, 1);
    std::string text = Browser_PendingText(images, frames, objects);
    DoMethod(obj, MM_Browser_SetStatus, text.c_str());
    return 0;
}

IPTR BrowserTransfer_Reload(IClass *cl, Object *obj)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    if (!data->current) {
        App_Beep();
        return 0;
    }
    // A copy, since the request that owns the text is closed before the URL is loaded again.
    std::string url = NetRequest_GetURL(data->current) ? NetRequest_GetURL(data->current) : "";
    // Timers stop first, then the page view lets go of the source, then the request is closed, so
    // nothing works on a document already gone.
    DoMethod(obj, MM_Browser_StopTimers);
    DoMethod(data->pageView, MM_PageView_SetSource, nullptr);
    BrowserTransfer_Close(data->current);
    data->current = nullptr;
    DoMethod(obj, MM_Browser_GotoURL, url.c_str(), nullptr, nullptr, GOTOURL_RELOAD);
    return 0;
}
