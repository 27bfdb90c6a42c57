/*
 * Handles the side of a browser object that faces its surroundings: attribute reads, layout and
 * border as a frame, lookup by name, title and status texts, bookmarks, detaching and closing. The
 * handlers work on the BrowserData found through Browser_Data, where data->window separates a
 * top-level object from a frame: status texts, for example, climb from frame to parent until an
 * object with a window shows them. Page loads and window closes go through a queue, so they run
 * after the handler that asked for them has returned. Texts queued with a load are separate copies
 * whose ownership passes along with the call.
 */
#include "browser/BrowserFrames.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "browser/BrowserTransfer.h"
#include "browser/HistoryListClass.h"
#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "document/HTMLDoc.h"
#include "document/ImgDec.h"
#include "include/AppIds.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "include/ScriptIds.h"
#include "platform/exec/Memory.h"
#include "platform/graphics/RastPort.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// The last file Open local file chose, program-wide.
char g_lastLocalPath[GUI_PATH_SIZE] = "";

BrowserData *data_of(Object *obj) { return Browser_Data(obj); }

// Characters that would end the path of a file: URL early.
std::string file_url(const std::string &path)
{
    std::string url = "file://";
    if (path.empty() || path[0] != '/')
        url += '/';
    static const char hex[] = "0123456789ABCDEF";
    // The bytes are taken as unsigned, which keeps c >> 4 within 0 to 15 for characters above
    // 0x7F; those are passed on unescaped.
    for (unsigned char c : path) {
        if (c == '#' || c == '?' || c == '%' || c <= 0x20 || c == 0x7F) {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        } else {
            url += char(c);
        }
    }
    return url;
}

void draw_line(RastPort *rp, ULONG pen, LONG x1, LONG y1, LONG x2, LONG y2)
{
    SetAPen(rp, pen);
    Move(rp, x1, y1);
    Draw(rp, x2, y2);
}

}  // namespace

// Name and layout box are answered as pointers into the instance data: they show later changes and
// end with the object. The class name follows data->window, so an object that Detach has taken out
// of its window answers "frame".
IPTR BrowserFrames_Get(IClass *cl, Object *obj, opGet *msg)
{
    BrowserData *data = data_of(obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MA_JsName:
    case MA_Browser_Name: *store = reinterpret_cast<IPTR>(data->name); return TRUE;
    case MA_JsClassName: *store = reinterpret_cast<IPTR>(data->window ? "window" : "frame"); return TRUE;
    case MA_Browser_URL: *store = reinterpret_cast<IPTR>(Browser_DocumentURL(obj)); return TRUE;
    case MA_Browser_IsWindow: *store = reinterpret_cast<IPTR>(data->window); return TRUE;
    case MA_Browser_FullScreen: *store = IPTR(data->fullScreen); return TRUE;
    case MA_Layout_Box: *store = reinterpret_cast<IPTR>(&data->box); return TRUE;
    case MA_Layout_TopMargin: *store = IPTR(data->topMargin); return TRUE;
    case MA_Layout_LeftMargin: *store = IPTR(data->leftMargin); return TRUE;
    case MA_Layout_BottomMargin: *store = IPTR(data->bottomMargin); return TRUE;
    case MA_Layout_RightMargin: *store = IPTR(data->rightMargin); return TRUE;
    case MA_Browser_Runtime: *store = reinterpret_cast<IPTR>(data->runtime); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// The superclass goes first because it fills in MinMaxInfo; a maximum written before that call
// would not last. The minimum stays as the superclass set it.
IPTR BrowserFrames_AskMinMax(IClass *cl, Object *obj, Msg msg)
{
    IPTR result = DoSuperMethodA(cl, obj, msg);
    MUI_MinMax *minMax = reinterpret_cast<MUIP_AskMinMax *>(msg)->MinMaxInfo;
    minMax->MaxWidth = minMax->MaxHeight = 10000;
    return result;
}

// The frameset's border lines lie just outside the frame's box.
IPTR BrowserFrames_Draw(IClass *cl, Object *obj, Msg msg)
{
    BrowserData *data = data_of(obj);
    RastPort *rp = _rp(obj);
    // The pens and the RastPort are checked first, since the lines are drawn directly and need
    // both.
    if (data->frameBorder && rp && _pens(obj)) {
        ULONG shadow = ULONG(_pens(obj)[MPEN_SHADOW]), shine = ULONG(_pens(obj)[MPEN_SHINE]);
        LONG left = _left(obj), top = _top(obj), right = _right(obj), bottom = _bottom(obj);
        // The bits combine, so 5 draws top and bottom. For a box from 10,20 to 109,69 the top line
        // runs from 9,19 to 109,19 and the right one down x = 110 from 19 to 70. Dark above and
        // left with light below and right makes the frame look sunken.
        if (data->frameBorder & 1)
            draw_line(rp, shadow, left - 1, top - 1, right, top - 1);
        if (data->frameBorder & 2)
            draw_line(rp, shadow, left - 1, top - 1, left - 1, bottom);
        if (data->frameBorder & 4)
            draw_line(rp, shine, left - 1, bottom + 1, right + 1, bottom + 1);
        if (data->frameBorder & 8)
            draw_line(rp, shine, right + 1, top - 1, right + 1, bottom + 1);
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR BrowserFrames_ImageHeader(IClass *cl, Object *obj)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    // Without an image decoder there is no description, and the title stays as it is.
    if (!data->imageHandle)
        return 0;
    char description[64] = "";
    ImgDec_GetInfo(data->imageHandle, description);
    // Ends the text inside the buffer whatever length the decoder wrote.
    description[sizeof description - 1] = 0;
    DoMethod(obj, MM_Browser_SetTitle, description);
    return 0;
}

// Tests this object alone and does not search its children. Case counts, and a NULL text finds
// nothing.
IPTR BrowserFrames_FindByName(IClass *cl, Object *obj, MP_JsFind *msg)
{
    (void)cl;
    return msg->text && std::strcmp(msg->text, data_of(obj)->name) == 0 ? reinterpret_cast<IPTR>(obj) : 0;
}

// Takes the object out of its window so that it can live on without one. Without a parent nothing
// is changed. Otherwise the pointers to the window's objects are dropped, so that later status and
// progress texts do not reach them.
IPTR BrowserFrames_Detach(IClass *cl, Object *obj)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    Object *parent = _parent(obj);
    if (!parent)
        return 0;
    // The history belongs to the object; a pop-up that shows it lets go.
    if (Object *holder = data->history ? _parent(data->history) : nullptr)
        DoMethod(holder, OM_REMMEMBER, data->history);
    DoMethod(parent, OM_REMMEMBER, obj);
    // Calls still queued for the gauge and the status text are dropped here, while their pointers
    // are still known; the assignments below clear them.
    if (data->transferGauge)
        MethodQueue_Forget(data->transferGauge);
    if (data->statusText)
        MethodQueue_Forget(data->statusText);
    data->transferGauge = data->statusText = data->locationField = nullptr;
    data->parts.toolbar = data->parts.secureIndicator = data->parts.sourceIndicator = nullptr;
    data->parts.transferAnim = nullptr;
    data->parts.historyPopup = nullptr;
    // Both requests may still be loading, so their displays are taken away as well.
    if (data->current)
        NetRequest_SetDisplays(data->current, nullptr, nullptr);
    if (data->pending)
        NetRequest_SetDisplays(data->pending, nullptr, nullptr);
    // From here on the object counts as a frame. The window itself is not disposed here.
    data->window = nullptr;
    data->ownWindow = nullptr;
    return 0;
}

IPTR BrowserFrames_HistoryMenuChoice(IClass *cl, Object *obj, MP_Browser_HistoryMenuChoice *msg)
{
    (void)cl;
    // The count 2 covers the method id and the index. Being queued, the jump runs after the menu
    // handling has finished.
    MethodQueue_Push(data_of(obj)->history, 2, MM_History_Go, msg->index);
    return 0;
}

IPTR BrowserFrames_SetTitle(IClass *cl, Object *obj, MP_Browser_SetTitle *msg)
{
    (void)cl;
    // The string takes a copy, so the caller's buffer (ImageHeader passes a local one) may go
    // afterwards. The copy has to be made before the title update below.
    data_of(obj)->title = msg->title ? msg->title : "";
    DoMethod(obj, MM_Browser_UpdateTitle);
    return 0;
}

// Shows a text without storing it in lastStatus, which is what lets RestoreStatus bring the
// lasting one back. A frame hands the same message to its parent; without one the text is dropped.
IPTR BrowserFrames_TempStatus(IClass *cl, Object *obj, MP_Browser_SetStatus *msg)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    if (!data->window) {
        Object *up = Browser_Parent(obj);
        return up ? DoMethodA(up, reinterpret_cast<Msg>(msg)) : 0;
    }
    if (data->statusText)
        SetAttrs(data->statusText, MUIA_Text_Contents, GUI_StripEscapes(msg->text), TAG_DONE);
    return 0;
}

// The stored text is outside text too (page scripts, servers): it is
// shown stripped like every other status text.
IPTR BrowserFrames_RestoreStatus(IClass *cl, Object *obj, Msg msg)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    if (!data->window) {
        Object *up = Browser_Parent(obj);
        return up ? DoMethodA(up, msg) : 0;
    }
    if (data->statusText)
        SetAttrs(data->statusText, MUIA_Text_Contents, GUI_StripEscapes(data->lastStatus.c_str()), TAG_DONE);
    return 0;
}

// The object's own name is tried first, and the superclass carries the search further. msg->found
// may be NULL when the caller just wants to know whether the name exists.
IPTR BrowserFrames_FindFrame(IClass *cl, Object *obj, MP_Browser_FindFrame *msg)
{
    if (msg->name && std::strcmp(msg->name, data_of(obj)->name) == 0) {
        if (msg->found)
            *msg->found = obj;
        return 1;
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR BrowserFrames_Close(IClass *cl, Object *obj)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    // Each node leaves the list before its window is touched, so the loop does not depend on links
    // that a called method might change.
    while (MinNode *node = RemHeadMinList(&data->dependents)) {
        auto *dependent = reinterpret_cast<BrowserDependent *>(node);
        if (Browser_IsAlive(dependent->bd_Object)) {
            // The dependent mark is cleared before the close is queued, and the close runs later,
            // not inside this loop.
            SetAttrs(dependent->bd_Object, MA_Browser_Dependent, 0, TAG_DONE);
            MethodQueue_Push(dependent->bd_Object, 1, MM_Browser_Close);
        }
        FreeVec(dependent);
    }
    if (data->dependent && Browser_IsAlive(data->opener))
        DoMethod(data->opener, MM_Browser_RemoveDependent, obj);
    if (App_Object) {
        // The window is marked now and closed by a pushed method, so the object is not taken away
        // while its own method is still running.
        DoMethod(App_Object, MM_App_MarkWindowClosing, obj);
        DoMethod(App_Object, MUIM_Application_PushMethod, App_Object, 1, MM_App_CloseMarkedWindows);
    }
    return 0;
}

IPTR BrowserFrames_OpenLocalFile(IClass *cl, Object *obj)
{
    (void)cl;
    char path[GUI_PATH_SIZE];
    // The requester starts from the last choice. Cancelling leaves g_lastLocalPath as it was.
    std::snprintf(path, sizeof path, "%s", g_lastLocalPath);
    if (!GUI_FileRequest(CatalogStrings[MSG_OPEN_LOCAL_FILE], FALSE, path, "#?"))
        return 0;
    std::snprintf(g_lastLocalPath, sizeof g_lastLocalPath, "%s", path);
    std::string url = file_url(path);
    // GOTOURL_OWNS_URL hands this memory to the receiver, so it is not freed here. The extra byte
    // holds the terminating zero.
    auto *copy = static_cast<char *>(AllocVec(url.size() + 1, 0));
    if (!copy)
        return 0;
    std::memcpy(copy, url.c_str(), url.size() + 1);
    // Queued with its own copy: the call may run after another choice.
    MethodQueue_Push(obj, 5, MM_Browser_GotoURL, copy, nullptr, nullptr,
                     GOTOURL_HISTORY | GOTOURL_RELOAD | GOTOURL_OWNS_URL | GOTOURL_USER);
    return 0;
}

IPTR BrowserFrames_SetSmoothScroll(IClass *cl, Object *obj, MP_Browser_SetSmoothScroll *msg)
{
    (void)cl;
    SetAttrs(data_of(obj)->pageView, MUIA_Virtgroup_Smooth, msg->on, TAG_DONE);
    return 0;
}

// A minimum of 1 by 1 lets the frameset give the frame nearly any size. The offered size is merely
// noted; Place sets the final one. The answer points into the instance data.
IPTR BrowserFrames_MinMax(IClass *cl, Object *obj, LayoutMsg *msg)
{
    (void)cl;
    LayoutBox *box = &data_of(obj)->box;
    box->minWidth = 1;
    box->minHeight = 1;
    box->sumWidth = LONG(msg->width);
    box->offeredHeight2 = LONG(msg->height);
    return reinterpret_cast<IPTR>(box);
}

IPTR BrowserFrames_Place(IClass *cl, Object *obj, LayoutMsg *msg)
{
    (void)cl;
    LayoutBox *box = &data_of(obj)->box;
    box->width = LONG(msg->width);
    box->height = LONG(msg->height);
    return reinterpret_cast<IPTR>(box);
}

IPTR BrowserFrames_CountPending(IClass *cl, Object *obj, MP_Layout_CountPending *msg)
{
    BrowserData *data = data_of(obj);
    // The object adds at most one, even with a request pending and another shown. A shown request
    // counts while its state is 0. The superclass call then lets objects further down add theirs.
    if (msg->frames && (data->pending || (data->current && NetRequest_GetState(data->current) == 0)))
        ++*msg->frames;
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR BrowserFrames_AddBookmark(IClass *cl, Object *obj)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    const BrowserHooks *hooks = Browser_Hooks();
    IPTR location = 0;
    if (data->locationField)
        GetAttr(MUIA_String_Contents, data->locationField, &location);
    // The field's contents win over the document's URL, including text typed but not loaded.
    CONST_STRPTR url = location ? reinterpret_cast<CONST_STRPTR>(location) : Browser_DocumentURL(obj);
    if (hooks->addBookmark)
        hooks->addBookmark(url ? url : "", data->title.c_str());
    else
        App_Beep();
    return 0;
}

namespace {

// The element a context menu entry runs on, while it runs.
Object *g_contextTarget = nullptr;

}  // namespace

// Just the pointer is kept, so the target has to stay alive until ForwardCommand uses it or
// another call replaces it.
void Browser_SetContextTarget(Object *target) { g_contextTarget = target; }

// A pending context-menu target takes the command once; without one the
// command is the object's own.
IPTR BrowserFrames_ForwardCommand(IClass *cl, Object *obj, MP_Browser_ForwardCommand *msg)
{
    (void)cl;
    Object *target = g_contextTarget ? g_contextTarget : obj;
    // Cleared before the command runs, so that a command forwarded from within it goes to the
    // object itself.
    g_contextTarget = nullptr;
    return msg->message ? DoMethodA(target, msg->message) : 0;
}

Object *Browser_NewFrame(const HTMLFactoryCall *call)
{
    const HTMLFrameSpec *spec = call ? call->frame : nullptr;
    if (!spec)
        return nullptr;
    CONST_STRPTR base = call->doc && call->doc->baseURL ? call->doc->baseURL : "";
    // Opened with an empty URL: the real one is queued below, after the frame has its base URL and
    // margins.
    Object *frame = Browser_Open(spec->name, "", nullptr, nullptr, TRUE, FALSE);
    if (!frame)
        return nullptr;
    SetAttrs(frame, MA_Browser_BaseURL, base, MA_Browser_Scrolling, spec->scrolling, MA_Layout_LeftMargin,
             spec->marginWidth, MA_Layout_RightMargin, spec->marginWidth, MA_Layout_TopMargin, spec->marginHeight,
             MA_Layout_BottomMargin, spec->marginHeight, TAG_DONE);
    if (!spec->url || !*spec->url)
        return frame;
    auto copy = [](CONST_STRPTR text) {
        size_t length = std::strlen(text);
        auto *memory = static_cast<char *>(AllocVec(length + 1, 0));
        if (memory)
            std::memcpy(memory, text, length + 1);
        return memory;
    };
    char *url = copy(spec->url);
    char *referrer = *base ? copy(base) : nullptr;
    // Without a base there is no referrer and the load still goes ahead. If a needed copy failed,
    // both are freed (FreeVec accepts NULL) and the frame is returned empty.
    if (url && (referrer || !*base))
        MethodQueue_Push(frame, 5, MM_Browser_GotoURL, url, referrer, nullptr,
                         GOTOURL_HISTORY | GOTOURL_OWNS_URL | GOTOURL_OWNS_REFERRER);
    else {
        FreeVec(url);
        FreeVec(referrer);
    }
    return frame;
}

IPTR BrowserFrames_BuildHiddenWindow(Object *obj, BrowserData *data)
{
    Object *root = MUI_NewObject("Group.mui", MUIA_Group_Spacing, 0, TAG_DONE);
    if (!root)
        return 0;
    DoMethod(root, OM_ADDMEMBER, obj);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_Title, "Trevane", MUIA_Window_RootObject, root,
                                   MUIA_Window_Width, 640, MUIA_Window_Height, 480, TAG_DONE);
    if (!window) {
        // The object is taken out before the group is disposed, because a group disposes its
        // children with it.
        DoMethod(root, OM_REMMEMBER, obj);
        MUI_DisposeObject(root);
        return 0;
    }
    data->window = window;
    data->ownWindow = window;
    if (App_Object)
        DoMethod(App_Object, OM_ADDMEMBER, window);
    if (const BrowserHooks *hooks = Browser_Hooks(); hooks->registerWindow)
        hooks->registerWindow(obj, window);
    return 1;
}

void BrowserFrames_ForgetDependents(Object *obj, BrowserData *data)
{
    while (MinNode *node = RemHeadMinList(&data->dependents)) {
        auto *dependent = reinterpret_cast<BrowserDependent *>(node);
        // Unlike Close, this leaves the dependents open and just cuts the tie. The opener is
        // cleared when it is this object, so a link to another window survives.
        if (BrowserData *other = Browser_IsAlive(dependent->bd_Object) ? data_of(dependent->bd_Object) : nullptr) {
            other->dependent = 0;
            if (other->opener == obj)
                other->opener = nullptr;
        }
        FreeVec(dependent);
    }
    if (data->dependent && Browser_IsAlive(data->opener))
        DoMethod(data->opener, MM_Browser_RemoveDependent, obj);
    data->opener = nullptr;
}
