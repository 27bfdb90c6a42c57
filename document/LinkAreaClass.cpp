// The link element: the object behind an A element.

#include "document/LinkAreaClass.h"

#include <cstring>

#include "core/ErrorLog.h"
#include "core/MethodQueue.h"
#include "document/HTMLDoc.h"
#include "platform/base/Latin1.h"
#include "platform/exec/Memory.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/intuition/Window.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"

namespace {

// Implements the link object of a page: it stores the link's texts and flags, turns a completed
// press into a script event and then a download or a navigation, and offers its address and
// handlers to scripts. A press arrives as an attribute change; its release runs the activation,
// which asks the click handler first and goes on only if that answers 0. Navigation is not done on
// the spot but pushed to the method queue with its own copies of the strings. Highlighting and
// selection are passed to the parent object. The class pointer and the download hook are shared by
// the whole file, and the class must be created before links are made.
struct LinkAreaData {
    LayoutBox box;  // no room of its own; x and y are where its container put it
    HTMLDoc *doc;
    // This and the five strings after it belong to the object: they are replaced through
    // Layout_ReplaceString and freed in on_Dispose. Each may be null.
    char *href;
    // Preferred over href when the link is activated. It can be set by tag but is read back only
    // through LinkArea_GetInfo.
    char *url;
    char *target;
    char *title;
    char *name;
    char *scriptName;  // MA_JsName
    ULONG visited;
    ULONG flags;
    // 1 between a press and its release. A release without it does not activate the link.
    LONG pressed;
    LONG keyCode1;  // never set: access keys are accepted and ignored
    LONG keyCode2;
    // The three handlers are numbers taken from script function values by LinkArea_StoreHandler;
    // on_FireEvent hands them to the browser object as they are.
    LONG onMouseOver;
    LONG onMouseOut;
    LONG onClick;
};

MUI_CustomClass *g_class = nullptr;
// While this is null, LinkArea_Download only writes a warning to the error log.
LinkDownloadHook g_downloadHook = nullptr;

// The area flag every script object carries.
constexpr ULONG script_object_flag = 0x80;

// Drives lookup, assignment and listing alike, so a property added here shows up in all three. The
// row with the null name ends the table. An added id also needs a case in LinkArea_StoreHandler,
// whose default takes it for onmouseout.
const JSPropDesc link_properties[] = {
    {"onclick", JSVALUE_FUNCTION, LINK_MEMBER_ONCLICK},
    {"onmouseover", JSVALUE_FUNCTION, LINK_MEMBER_ONMOUSEOVER},
    {"onmouseout", JSVALUE_FUNCTION, LINK_MEMBER_ONMOUSEOUT},
    {"href", JSVALUE_STRING, LINK_MEMBER_HREF},
    {nullptr, 0, 0},
};

LinkAreaData *data_of(IClass *cl, Object *obj) { return static_cast<LinkAreaData *>(INST_DATA(cl, obj)); }

// A link outlives nothing of its document, but a link made without one
// (tests, scripts) has no browser object and no base URL.
Object *browser_of(const HTMLDoc *doc) { return doc ? doc->browser : nullptr; }

const char *base_url_of(const HTMLDoc *doc) { return doc ? doc->baseURL : nullptr; }

void activate(Object *obj, LinkAreaData *data);

// Used for creation and for OM_SET; the creating flag holds back the tags that act on the outside,
// as a new link has no parent or window yet.
void set_attributes(Object *obj, LinkAreaData *data, const TagItem *tags, bool creating)
{
    // A press that ends elsewhere (the toolkit says so with MUIA_NoNotify,
    // an image passes it on) is no click.
    const bool quiet = GetTagData(MUIA_NoNotify, FALSE, tags) != 0;
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        auto text = reinterpret_cast<const char *>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MA_Layout_Doc: data->doc = reinterpret_cast<HTMLDoc *>(tag->ti_Data); break;
        case MA_Link_Title: Layout_ReplaceString(&data->title, text); break;
        case MA_Link_Name: Layout_ReplaceString(&data->name, text); break;
        case MA_Link_Href: Layout_ReplaceString(&data->href, text); break;
        case MA_Link_Target: Layout_ReplaceString(&data->target, text); break;
        case MA_Link_URL: Layout_ReplaceString(&data->url, text); break;
        case MA_JsName: Layout_ReplaceString(&data->scriptName, text); break;
        case MA_Link_Visited: data->visited = ULONG(tag->ti_Data); break;
        case MA_Link_Flags: data->flags = ULONG(tag->ti_Data); break;
        case MA_Link_AccessKey: break;
        case MUIA_Pressed:
            if (creating)
                break;
            // Press then release: TRUE sets pressed to 1, FALSE finds it set and activates. A
            // FALSE without an earlier press, or one marked quiet, just leaves pressed at 0.
            if (tag->ti_Data)
                data->pressed = 1;
            else if (data->pressed && !quiet)
                activate(obj, data);
            else
                data->pressed = 0;
            break;
        case MUIA_Selected:
            if (!creating)
                if (Object *parent = _parent(obj))
                    DoMethod(parent, MM_Layout_SelectLink, obj, tag->ti_Data);
            break;
        default: break;
        }
    }
}

// The activation of a completed press: the click handler, then a download
// or a navigation queued with copies of its strings.
void activate(Object *obj, LinkAreaData *data)
{
    LONG mouseX = 0, mouseY = 0;
    // Without a window the click is reported at 0, 0.
    if (Window *window = _window(obj)) {
        mouseX = window->MouseX;
        mouseY = window->MouseY;
    }
    // A non-zero answer from the handler cancels the default action. Without a document or browser
    // the event answers 0, so the activation carries on.
    if (DoMethod(obj, MM_Link_FireEvent, LINK_EVENT_CLICK, SIPTR(mouseX), SIPTR(mouseY))) {
        data->pressed = 0;
        return;
    }
    // With neither address the link does nothing beyond ending the press.
    const char *url = data->url ? data->url : data->href;
    const char *referrer = base_url_of(data->doc);
    // Tested before the new-window flag, so a link with both flags is saved and not opened.
    if (url && (data->flags & LINK_FLAGS_SAVE)) {
        LinkArea_Download(url, referrer);
    } else if (url) {
        // The new-window flag overrides the link's own target: target "main" with
        // LINK_FLAGS_NEWWINDOW still goes to "_blank".
        const char *target = (data->flags & LINK_FLAGS_NEWWINDOW) ? "_blank" : data->target;
        (void)LinkArea_QueueGotoURL(browser_of(data->doc), url, referrer, target, GOTOURL_USER);
    }
    data->pressed = 0;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The class's own tags are chained in front of the caller's list with TAG_MORE, so nothing is
    // copied or allocated. The array lives on the stack and serves only the superclass call.
    TagItem tags[] = {
        {MUIA_CustomBackfill, TRUE},
        {MUIA_FillArea, FALSE},
        {MUIA_CycleChain, TRUE},
        {MUIA_InputMode, 0},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    muiAreaData(obj)->mad_Flags |= script_object_flag;
    // Gets the caller's original list, not the chained one. It needs instance data that starts out
    // zeroed, since replacing a string looks at the old pointer.
    set_attributes(obj, data_of(cl, obj), msg->ops_AttrList, true);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    LinkAreaData *data = data_of(cl, obj);
    // The queue has to let go of the link before its memory goes, or a call still waiting for it
    // would reach a dead object. Queued navigations are addressed to the browser, not to the link,
    // and carry their own strings.
    MethodQueue_Forget(obj);
    for (char **field : {&data->href, &data->url, &data->target, &data->title, &data->name, &data->scriptName})
        Layout_FreeString(field);
    return DoSuperMethodA(cl, obj, msg);
}

// Own attributes are handled before the superclass sees them, so a release has already run the
// whole activation, script handler included, when the superclass call is made.
IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    set_attributes(obj, data_of(cl, obj), msg->ops_AttrList, false);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Strings are answered as pointers into the object, not as copies: they hold only until that
// attribute is set again or the link is disposed of, and may be null.
IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    LinkAreaData *data = data_of(cl, obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MA_Layout_Box: *store = reinterpret_cast<IPTR>(&data->box); return TRUE;
    case MA_Link_Title: *store = reinterpret_cast<IPTR>(data->title); return TRUE;
    case MA_Link_Name: *store = reinterpret_cast<IPTR>(data->name); return TRUE;
    case MA_Link_Href: *store = reinterpret_cast<IPTR>(data->href); return TRUE;
    case MA_Link_Target: *store = reinterpret_cast<IPTR>(data->target); return TRUE;
    case MA_Link_Visited: *store = data->visited; return TRUE;
    case MA_Link_Flags: *store = data->flags; return TRUE;
    case MA_JsName: *store = reinterpret_cast<IPTR>(data->scriptName); return TRUE;
    case MA_JsClassName: *store = reinterpret_cast<IPTR>("Link"); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// Losing the activation only asks the parent to drop the highlight (0); on_GoActive asks for it
// with 1. Both answer without the superclass.
IPTR on_GoInactive(Object *obj)
{
    if (Object *parent = _parent(obj))
        DoMethod(parent, MM_Layout_HighlightLink, obj, 0);
    return 0;
}

IPTR on_GoActive(Object *obj)
{
    if (Object *parent = _parent(obj))
        DoMethod(parent, MM_Layout_HighlightLink, obj, 1);
    return 0;
}

IPTR on_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg)
{
    if (strcmp(msg->name, "href") != 0)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    const char *href = data_of(cl, obj)->href;
    // A script gets an empty string, never a null, for a link without href.
    JSReply_String(msg->reply, href ? href : "");
    return 1;
}

// Names outside the table go to the superclass. For the link's own names a value of the wrong type
// is refused with 0 and the old value stays.
IPTR on_SetProperty(IClass *cl, Object *obj, MP_JsSetProperty *msg)
{
    LinkAreaData *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(link_properties, msg->name);
    if (!row)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    if (row->id == LINK_MEMBER_HREF) {
        if (msg->type != JSVALUE_STRING)
            return 0;
        // The script's text is not terminated; the copy is.
        auto *copy = static_cast<char *>(AllocVec(msg->length + 1, 0));
        // When memory runs out the old href is still in place, because it is freed only after the
        // copy is complete.
        if (!copy)
            return 0;
        // An empty text may come without a valid pointer, so nothing is read for it. A text of
        // length 3 takes 4 bytes, with the terminator at index 3.
        if (msg->length)
            memcpy(copy, msg->value, msg->length);
        copy[msg->length] = '\0';
        FreeVec(data->href);
        data->href = copy;
        return 1;
    }
    return LinkArea_StoreHandler(msg, row->id, &data->onClick, &data->onMouseOver, &data->onMouseOut);
}

IPTR on_FindProperty(IClass *cl, Object *obj, MP_JsFindProperty *msg)
{
    if (const JSPropDesc *row = JSProps_Find(link_properties, msg->name))
        return row->type;
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Lists the link's own properties first; the superclass then adds to the same names.
IPTR on_ListProperties(IClass *cl, Object *obj, MP_JsListProperties *msg)
{
    JS_EnumerateTable(msg->names, link_properties);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Answers 1 when this link is the named anchor, and optionally stores its y position from the box
// its container placed.
IPTR on_FindAnchor(IClass *cl, Object *obj, MP_Layout_FindAnchor *msg)
{
    (void)obj;
    LinkAreaData *data = data_of(cl, obj);
    if (!data->name || !msg->name)
        return 0;
    const char *name = data->name;
    // Only the link's own name loses its leading '#' signs, and the comparison ignores case: a
    // link named "#Top" is found as "top", but not as "#top".
    while (*name == '#')
        ++name;
    if (Stricmp(name, msg->name) != 0)
        return 0;
    if (msg->y)
        *msg->y = data->box.y;
    return 1;
}

IPTR on_Box(IClass *cl, Object *obj) { return reinterpret_cast<IPTR>(&data_of(cl, obj)->box); }

IPTR on_Key(IClass *cl, Object *obj, MP_Link_Key *msg)
{
    LinkAreaData *data = data_of(cl, obj);
    // Key codes of 0 were never set: they match nothing, so the key-up of
    // raw code 0 cannot release a press made with the mouse.
    LONG code = LONG(msg->code & 0x7F);
    bool match = (data->keyCode1 && code == data->keyCode1) || (data->keyCode2 && code == data->keyCode2);
    if (msg->code == 0 || !match)
        return 0;
    // Bit 0x80 marks a key-up and the low seven bits are the key: 0x20 presses and 0xA0 releases
    // the same key. Going through the attribute gives the key the same press and release path as
    // the mouse.
    SetAttrs(obj, MUIA_Pressed, (msg->code & 0x80) ? FALSE : TRUE, TAG_DONE);
    return 0;
}

// Maps the kind of event to the browser's event code and the matching handler. The browser's
// answer is returned unchanged, since activate takes a non-zero one as a cancelled click; an
// unknown kind or a missing browser gives 0.
IPTR on_FireEvent(IClass *cl, Object *obj, MP_Link_FireEvent *msg)
{
    LinkAreaData *data = data_of(cl, obj);
    IPTR code;
    LONG handler;
    switch (msg->kind) {
    case LINK_EVENT_CLICK: code = SCRIPT_EVENT_CLICK; handler = data->onClick; break;
    case LINK_EVENT_OVER: code = SCRIPT_EVENT_MOUSEOVER; handler = data->onMouseOver; break;
    case LINK_EVENT_OUT: code = SCRIPT_EVENT_MOUSEOUT; handler = data->onMouseOut; break;
    default: return 0;
    }
    Object *browser = browser_of(data->doc);
    if (!browser)
        return 0;
    return DoMethod(browser, MM_Browser_RunScriptEvent, code, IPTR(SIPTR(handler)), obj, 0);
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_GoInactive: return on_GoInactive(obj);
    case MUIM_AskMinMax: return Layout_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_GoActive: return on_GoActive(obj);
    // Answered here so that Area.mui draws nothing for the link.
    case MUIM_Draw: return 0;
    case MM_JsGetProperty: return on_GetProperty(cl, obj, reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsSetProperty: return on_SetProperty(cl, obj, reinterpret_cast<MP_JsSetProperty *>(msg));
    case MM_JsFindProperty: return on_FindProperty(cl, obj, reinterpret_cast<MP_JsFindProperty *>(msg));
    case MM_JsListProperties: return on_ListProperties(cl, obj, reinterpret_cast<MP_JsListProperties *>(msg));
    case MM_JsFindByName: return Layout_JsFindSelf(obj, MM_JsFindByName, reinterpret_cast<MP_JsFind *>(msg)->text);
    case MM_Layout_FindAnchor: return on_FindAnchor(cl, obj, reinterpret_cast<MP_Layout_FindAnchor *>(msg));
    // Both layout passes answer the box as it is: the link asks for no space and moves nothing
    // itself.
    case MM_Layout_MinMax: return on_Box(cl, obj);
    case MM_Layout_Place: return on_Box(cl, obj);
    case MM_Link_Key: return on_Key(cl, obj, reinterpret_cast<MP_Link_Key *>(msg));
    case MM_Link_FireEvent: return on_FireEvent(cl, obj, reinterpret_cast<MP_Link_FireEvent *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL LinkAreaClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(LinkAreaData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void LinkAreaClass_Delete()
{
    // The pointer is cleared only when the deletion succeeds; after a refusal LinkAreaClass_Create
    // still finds the class instead of making a second one.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *LinkAreaClass_Get() { return g_class; }

void LinkArea_SetDownloadHook(LinkDownloadHook hook) { g_downloadHook = hook; }

// TRUE means the navigation was queued, not that it has happened. The caller keeps its own strings
// and may free them at once.
BOOL LinkArea_QueueGotoURL(Object *browser, const char *url, const char *referrer, const char *target,
                           ULONG flags)
{
    if (!browser || !url)
        return FALSE;
    char *urlCopy = Layout_CopyString(url);
    char *referrerCopy = Layout_CopyString(referrer);
    char *targetCopy = Layout_CopyString(target);
    // Referrer and target are optional, so a null copy is a failure only when there was something
    // to copy. On failure everything is released, as FreeVec accepts null.
    if (!urlCopy || (referrer && !referrerCopy) || (target && !targetCopy)) {
        FreeVec(urlCopy);
        FreeVec(referrerCopy);
        FreeVec(targetCopy);
        return FALSE;
    }
    // The 5 counts the method id and its four arguments. The GOTOURL_OWNS flags pass the three
    // copies to the receiver, so they must not be freed here after the push. The history flag is
    // added to whatever the caller asks for.
    MethodQueue_Push(browser, 5, MM_Browser_GotoURL, urlCopy, referrerCopy, targetCopy,
                     flags | GOTOURL_HISTORY | GOTOURL_OWNS_URL | GOTOURL_OWNS_REFERRER | GOTOURL_OWNS_TARGET);
    return TRUE;
}

// Nothing is stored unless the value is a function with data behind it. Every member other than
// the click and mouse-over ids lands in onMouseOut, so callers must sort out other properties
// first, as on_SetProperty does with href.
BOOL LinkArea_StoreHandler(const MP_JsSetProperty *msg, LONG member, LONG *onClick, LONG *onMouseOver,
                           LONG *onMouseOut)
{
    if (msg->type != JSVALUE_FUNCTION || !msg->value)
        return FALSE;
    LONG handler = *static_cast<const LONG *>(msg->value);
    switch (member) {
    case LINK_MEMBER_ONCLICK: *onClick = handler; break;
    case LINK_MEMBER_ONMOUSEOVER: *onMouseOver = handler; break;
    default: *onMouseOut = handler; break;
    }
    return TRUE;
}

void LinkArea_Download(const char *url, const char *referrer)
{
    if (g_downloadHook)
        g_downloadHook(url, referrer);
    else
        ErrorLog_Add(ERRORLOG_TYPE_HTML, ERRORLOG_LEVEL_WARNING, 0, url, "No download manager to save the link with");
}

// The strings placed in info still belong to the link: they must not be freed and hold only until
// the link changes or goes.
BOOL LinkArea_GetInfo(Object *link, LinkAreaInfo *info)
{
    // The class must match exactly before the instance data is read as LinkAreaData; objects of
    // other classes, subclasses of this one included, are refused and info stays untouched.
    if (!g_class || !link || OCLASS(link) != g_class->mcc_Class)
        return FALSE;
    LinkAreaData *data = data_of(g_class->mcc_Class, link);
    *info = LinkAreaInfo{data->href, data->url, data->target, data->title, data->name, data->visited, data->flags};
    return TRUE;
}
