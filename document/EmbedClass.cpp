// EmbedClass: the EMBED element, hosting a page plug-in's object.

#include "document/EmbedClass.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/PluginHost.h"
#include "core/Prefs.h"
#include "document/HTMLDoc.h"
#include "document/HTMLTokAttr.h"
#include "document/Layout.h"
#include "document/LinkAreaClass.h"
#include "include/BrowserIds.h"
#include "include/CatalogIds.h"
#include "include/DocumentIds.h"
#include "include/ImageIds.h"
#include "include/NetIds.h"
#include "include/PrefIds.h"
#include "include/ScriptIds.h"
#include "net/NetRequest.h"
#include "platform/base/Latin1.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Runs a group with one member that is swapped once it is clear what can be shown: first an empty
// rectangle, then a plug-in's object or a button text. Creation stores the tags, works out the
// sizes and queues the next step, which is a fetch when there is a source and plug-in creation
// when there is none. The answer to a fetch fills in a missing MIME type and then leads to the
// same plug-in creation. The open request is shared by the transfer, pending-count and disposal
// code, and the layout methods build on the stored sizes.
constexpr LONG EMBED_DEFAULT_SIZE = 20;
constexpr UBYTE MODE_NONE = 0;
constexpr UBYTE MODE_PIXELS = 1;
constexpr UBYTE MODE_PERCENT = 2;
constexpr size_t BUFFER_SIZE = 128;
// A page's sizes and margins are clamped, so their sums stay in range.
constexpr LONG MAX_PERCENT = 10000;
constexpr const char *FINDER_DEFAULT = "http://plugins.trevane.invalid/";
constexpr const char *FINDER_QUERY = "index.php?plugin=";

// The code counts on this memory starting as zeros: the string fields are replaced without being
// set up first, and a zero mode, request or flag means "not given", "none" or "no".
struct EmbedData {
    LayoutBox box;
    HTMLDoc *doc;
    char *src;
    char *widthText;
    char *heightText;
    // Comes from the tags, or from the server's answer when the tags gave none. The plug-in is
    // looked up by it, and the finder text and address are built from it.
    char *type;
    char *name;
    LONG border;
    LONG widthPercent;
    LONG heightPercent;
    LONG width;
    LONG height;
    LONG leftMargin;
    LONG rightMargin;
    LONG bottomMargin;
    LONG topMargin;
    // Held from the opening until close_request. A hosted plug-in object keeps it in use after the
    // answer, so it is not closed when the plug-in takes over.
    NetRequest *request;
    ULONG reserved;  // handed to the plug-in; nothing sets it
    // The plug-in object is given the addresses of both buffers, so they have to stay in place as
    // long as the element lives.
    UBYTE buffer1[BUFFER_SIZE];
    UBYTE buffer2[BUFFER_SIZE];
    // The group's current member, or NULL when the latest replacement could not be made.
    Object *child;
    UBYTE widthMode;
    UBYTE heightMode;
    // Once set, it turns further MM_Embed_CreatePlugin calls into no-ops, so a running plug-in
    // object is not replaced.
    UBYTE hostsPlugin;
    UBYTE showsFinder;
};

MUI_CustomClass *g_class = nullptr;

EmbedData *data_of(IClass *cl, Object *obj) { return static_cast<EmbedData *>(INST_DATA(cl, obj)); }

LONG clamp(LONG value, LONG low, LONG high)
{
    return std::min(std::max(value, low), high);
}

LONG margin_value(IPTR value)
{
    // Tag data is unsigned, so it is turned back into a signed number before clamping: a margin of
    // -5 becomes 0 and not a huge value.
    return clamp(LONG(SIPTR(value)), 0, LAYOUT_MAX_PAGE_SIZE);
}

// Serves both creation and OM_SET. Tags it does not know are passed over, because the same list
// also carries attributes for the superclass.
void set_attributes(EmbedData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    // NextTagItem follows TAG_MORE and skips TAG_IGNORE, so the entries Embed_New blanks out do
    // not reach the switch.
    while (const TagItem *tag = NextTagItem(&state)) {
        auto text = reinterpret_cast<const char *>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MA_JsName: Layout_ReplaceString(&data->name, text); break;
        case MA_Layout_Doc: data->doc = reinterpret_cast<HTMLDoc *>(tag->ti_Data); break;
        case MA_Layout_VAlign: data->box.vAlign = UBYTE(tag->ti_Data); break;
        case MA_Layout_FlowKind: data->box.flowKind = UBYTE(tag->ti_Data); break;
        case MA_Layout_TopMargin: data->topMargin = margin_value(tag->ti_Data); break;
        case MA_Layout_LeftMargin: data->leftMargin = margin_value(tag->ti_Data); break;
        case MA_Layout_BottomMargin: data->bottomMargin = margin_value(tag->ti_Data); break;
        case MA_Layout_RightMargin: data->rightMargin = margin_value(tag->ti_Data); break;
        case MA_Image_Border: data->border = LONG(tag->ti_Data); break;
        case MA_Element_WidthText: Layout_ReplaceString(&data->widthText, text); break;
        case MA_Element_HeightText: Layout_ReplaceString(&data->heightText, text); break;
        case MA_Embed_Src: Layout_ReplaceString(&data->src, text); break;
        case MA_Embed_Type: Layout_ReplaceString(&data->type, text); break;
        default: break;
        }
    }
}

// A size text: "%" anywhere makes it a percentage (its last character cut,
// as the text is kept); the number is read as strtol reads it.
void read_size(char *text, UBYTE *mode, LONG *pixels, LONG *percent)
{
    // Without a text the mode stays MODE_NONE and the number keeps what the caller put there,
    // which is the default size for pixels and 0 for percentages.
    if (!text)
        return;
    if (std::strchr(text, '%')) {
        size_t length = std::strlen(text);
        // "50%" is kept as "50" and read as 50. A lone "%" becomes an empty text, which
        // work_out_sizes then treats as a side that was not given.
        if (length)
            text[length - 1] = 0;
        *mode = MODE_PERCENT;
        *percent = LONG(clamp(LONG(std::strtol(text, nullptr, 10)), -1, MAX_PERCENT));
    } else {
        *mode = MODE_PIXELS;
        *pixels = LONG(clamp(LONG(std::strtol(text, nullptr, 10)), -1, LAYOUT_MAX_PAGE_SIZE));
    }
}

bool empty(const char *text)
{
    return !text || !*text;
}

// Needs the size texts and the default sizes in place. WIDTH "50%" without a HEIGHT gives 50
// percent and MODE_PERCENT on both sides. WIDTH "200" alone gives a width of 200 pixels, while the
// height keeps its default of 20 and MODE_NONE.
void work_out_sizes(EmbedData *data)
{
    read_size(data->widthText, &data->widthMode, &data->width, &data->widthPercent);
    read_size(data->heightText, &data->heightMode, &data->height, &data->heightPercent);
    // A percentage given for one side alone applies to both.
    if (data->widthPercent != 0 && empty(data->heightText)) {
        data->heightPercent = data->widthPercent;
        data->heightMode = MODE_PERCENT;
    }
    if (data->heightPercent != 0 && empty(data->widthText)) {
        data->widthPercent = data->heightPercent;
        data->widthMode = MODE_PERCENT;
    }
    // Has to come after the sharing above, where a percentage of 0 still means "none given". From
    // here on each of the four numbers is at least 1, so a text such as "0" or "-3" cannot produce
    // a size of zero or less.
    for (LONG *value : {&data->width, &data->height, &data->widthPercent, &data->heightPercent})
        if (*value <= 0)
            *value = 1;
}

// Clearing the pointer makes a second call do nothing. It also makes on_Answered drop a late
// message for the closed request and takes the element out of the pending count.
void close_request(EmbedData *data)
{
    if (data->request) {
        NetRequest_Close(data->request);
        data->request = nullptr;
    }
}

// Swaps the group's one member; the old one is disposed of.
void replace_child(Object *obj, EmbedData *data, Object *child)
{
    // The InitChange and ExitChange pair brackets the whole swap, so the group is laid out again
    // once, after the removal and the addition.
    DoMethod(obj, MUIM_Group_InitChange);
    if (data->child) {
        // The member leaves the group before it is disposed of, otherwise the group would still
        // list a dead object.
        DoMethod(obj, OM_REMMEMBER, data->child);
        MUI_DisposeObject(data->child);
    }
    // Stored even when NULL, so the field does not go on pointing at the disposed member. The
    // group is then empty, and on_Dispose and on_Done test for that.
    data->child = child;
    if (child)
        DoMethod(obj, OM_ADDMEMBER, child);
    DoMethod(obj, MUIM_Group_ExitChange);
}

// Hands over pointers to the element's own strings and buffers together with the request, which is
// NULL when there was no source to fetch. The caller treats a NULL result like a missing plug-in.
Object *make_plugin_object(EmbedData *data, IClass *pluginClass)
{
    // Without a document or a base address both base tags carry NULL.
    const char *base = data->doc && data->doc->baseURL ? reinterpret_cast<const char *>(data->doc->baseURL) : nullptr;
    TagItem tags[] = {
        {PLUGINOBJ_SRC, reinterpret_cast<IPTR>(data->src)},
        {PLUGINOBJ_BASEURL, reinterpret_cast<IPTR>(base)},
        {PLUGINOBJ_BASEURL2, reinterpret_cast<IPTR>(base)},
        {PLUGINOBJ_BUFFER1, reinterpret_cast<IPTR>(data->buffer1)},
        {PLUGINOBJ_BUFFER2, reinterpret_cast<IPTR>(data->buffer2)},
        {PLUGINOBJ_RESERVED, IPTR(data->reserved)},
        {PLUGINOBJ_REQUEST, reinterpret_cast<IPTR>(data->request)},
        {TAG_DONE, 0},
    };
    return NewObjectA(pluginClass, nullptr, tags);
}

void show_finder_text(Object *obj, EmbedData *data)
{
    Object *text = MUI_NewObject("Text.mui", MUIA_Font, MUIV_Font_Tiny, MUIA_Frame,
                                 MUIV_Frame_Button, MUIA_Background, MUII_ButtonBack, MUIA_Text_SetMin, FALSE,
                                 MUIA_Text_SetMax, FALSE, MUIA_InputMode, MUIV_InputMode_RelVerify, MUIA_Text_SetVMax,
                                 FALSE, TAG_DONE);
    // The swap comes before the NULL check, so a text object that could not be made still removes
    // the old member and leaves showsFinder at 0.
    replace_child(obj, data, text);
    data->showsFinder = text ? 1 : 0;
    if (!text)
        return;
    // The type comes from the page or the server: shown literally.
    CONST_STRPTR type = GUI_StripEscapes(data->type ? data->type : "");
    // The catalogue text is the format and the type its argument, and the method builds the
    // finished contents inside the text object.
    DoMethod(text, MUIM_SetAsString, MUIA_Text_Contents, IPTR(CatalogStrings[MSG_NO_PLUGIN_INSTALLED_FOR]),
             IPTR(type));
    // Releasing the button sets MUIA_Pressed to FALSE, which calls the finder method on the EMBED
    // object. The 1 is the number of values that follow it, here just the method ID.
    DoMethod(text, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(obj), 1, MM_Embed_OpenPluginFinder);
}

// --- Methods, in dispatcher order.

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // Made before the group exists so that it can go in as its first member, and the group owns it
    // from then on. If it cannot be made, its tag turns into TAG_IGNORE and the group starts
    // empty.
    Object *child = MUI_NewObject("Rectangle.mui", TAG_DONE);
    // The margins are the group's inner spacing, so the hosted object
    // fills the box inside them.
    const TagItem *given = msg->ops_AttrList;
    // The margins are read straight from the caller's tags, since there is no instance data until
    // the superclass has made the object. set_attributes stores the same values again later for
    // the box sums.
    TagItem tags[] = {
        {MUIA_FillArea, FALSE},
        {MUIA_CustomBackfill, TRUE},
        {MUIA_Font, MUIV_Font_Tiny},
        {MUIA_InnerLeft, IPTR(margin_value(GetTagData(MA_Layout_LeftMargin, 0, given)))},
        {MUIA_InnerRight, IPTR(margin_value(GetTagData(MA_Layout_RightMargin, 0, given)))},
        {MUIA_InnerTop, IPTR(margin_value(GetTagData(MA_Layout_TopMargin, 0, given)))},
        {MUIA_InnerBottom, IPTR(margin_value(GetTagData(MA_Layout_BottomMargin, 0, given)))},
        {child ? IPTR(MUIA_Group_Child) : IPTR(TAG_IGNORE), reinterpret_cast<IPTR>(child)},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    EmbedData *data = data_of(cl, obj);
    data->child = child;
    // Set before work_out_sizes, which overwrites a side just when it has a text.
    data->width = data->height = EMBED_DEFAULT_SIZE;
    set_attributes(data, msg->ops_AttrList);
    work_out_sizes(data);
    // Both run after the parser's call has ended.
    MethodQueue_Push(obj, 1, data->src ? MM_Embed_Fetch : MM_Embed_CreatePlugin);
    return reinterpret_cast<IPTR>(obj);
}

// The element's own resources go first, because the superclass call frees the instance data they
// are reached through.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    EmbedData *data = data_of(cl, obj);
    close_request(data);
    for (char **field : {&data->widthText, &data->heightText, &data->src, &data->name, &data->type})
        Layout_FreeString(field);
    // The step queued at creation may still be waiting, and without this the queue would call a
    // method on a disposed object. The member gets the same treatment, as the group disposes of it
    // along with itself.
    MethodQueue_Forget(obj);
    if (data->child)
        MethodQueue_Forget(data->child);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    set_attributes(data_of(cl, obj), msg->ops_AttrList);
    // The superclass sees the full list too, so group and area attributes in it still take effect.
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    switch (msg->opg_AttrID) {
    case MA_JsClassName: *msg->opg_Storage = reinterpret_cast<IPTR>("Embed"); return TRUE;
    // Gives out the address of the live box, so the caller sees what later MinMax and Place calls
    // write into it.
    case MA_Layout_Box: *msg->opg_Storage = reinterpret_cast<IPTR>(&data_of(cl, obj)->box); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_Draw(IClass *cl, Object *obj, Msg msg)
{
    DoSuperMethodA(cl, obj, msg);
    return 0;
}

IPTR on_Answered(IClass *cl, Object *obj, TransferMsg *msg)
{
    EmbedData *data = data_of(cl, obj);
    // An answer counts just for the request held now; one that names another request is ignored.
    if (!data->request || msg->request != data->request)
        return 0;
    // A fetch that failed leaves the empty box: there is nothing to show.
    if (NetRequest_GetState(data->request) < 0)
        return 0;
    CONST_STRPTR mime = NetRequest_GetMimeType(data->request);
    // A type from the tags wins over the server's. The type has to be stored before the call
    // below, because the plug-in look-up reads it from the instance data.
    if (!data->type && mime && *mime)
        Layout_ReplaceString(&data->type, reinterpret_cast<const char *>(mime));
    DoMethod(obj, MM_Embed_CreatePlugin);
    return 0;
}

IPTR on_Done(IClass *cl, Object *obj, TransferMsg *msg)
{
    EmbedData *data = data_of(cl, obj);
    // A state above 0 is needed, so a failed or still running request is not passed on. When no
    // plug-in takes the request, on_CreatePlugin closes it, which keeps the message from the
    // rectangle and the finder text.
    if (data->request && msg->request == data->request && NetRequest_GetState(data->request) > 0 && data->child)
        DoMethodA(data->child, reinterpret_cast<Msg>(msg));
    // Sent whatever the outcome, so a failed fetch also lets the browser take stock of the page.
    // It goes through the queue and therefore runs after this handler has returned.
    if (data->doc && data->doc->browser)
        MethodQueue_Push(data->doc->browser, 1, MM_Browser_LayoutDone);
    return 0;
}

IPTR on_MinMax(IClass *cl, Object *obj, LayoutMsg *msg)
{
    EmbedData *data = data_of(cl, obj);
    const int64_t availableWidth = clamp(LONG(msg->width), 0, LAYOUT_MAX_PAGE_SIZE);
    const int64_t availableHeight = clamp(LONG(msg->height), 0, LAYOUT_MAX_PAGE_SIZE);
    // Worked out afresh from the percentage on each call, so the size follows the space on offer:
    // 600 pixels at 50 percent give 600 * 50 / 100 = 300. The product is formed in 64 bits and
    // capped before it is narrowed to LONG.
    if (data->widthMode == MODE_PERCENT)
        data->width = LONG(std::min<int64_t>(availableWidth * data->widthPercent / 100, LAYOUT_MAX_PAGE_SIZE));
    if (data->heightMode == MODE_PERCENT)
        data->height = LONG(std::min<int64_t>(availableHeight * data->heightPercent / 100, LAYOUT_MAX_PAGE_SIZE));
    (void)obj;
    LayoutBox &box = data->box;
    // Smallest, largest and summed width are equal because the box does not stretch or shrink to
    // fit a line. A width of 300 with margins of 5 on each side gives 310 for all three.
    box.minWidth = box.maxWidth = box.sumWidth = data->leftMargin + data->rightMargin + data->width;
    box.minHeight = box.offeredHeight = box.offeredHeight2 = data->topMargin + data->bottomMargin + data->height;
    return reinterpret_cast<IPTR>(&box);
}

// Ignores the size in the message and takes the one left by on_MinMax. With percentages, MinMax
// therefore has to run before Place, or the box gets the size of an earlier pass.
IPTR on_Place(IClass *cl, Object *obj, LayoutMsg *msg)
{
    (void)obj;
    (void)msg;
    EmbedData *data = data_of(cl, obj);
    data->box.width = data->leftMargin + data->rightMargin + data->width;
    data->box.height = data->topMargin + data->bottomMargin + data->height;
    return reinterpret_cast<IPTR>(&data->box);
}

IPTR on_CountPending(IClass *cl, Object *obj, MP_Layout_CountPending *msg)
{
    EmbedData *data = data_of(cl, obj);
    (void)obj;
    // State 0 is a request still under way. The caller's counter is raised and not set, so several
    // elements can add to the same one.
    if (data->request && NetRequest_GetState(data->request) == 0 && msg->objects)
        ++*msg->objects;
    return 0;
}

IPTR on_Fetch(IClass *cl, Object *obj)
{
    EmbedData *data = data_of(cl, obj);
    // The test for an open request keeps a repeated call from opening a second one and losing the
    // first.
    if (data->src && !data->request)
        data->request = NetRequest_Open(data->src, nullptr, obj, nullptr, nullptr, 0, 0);
    return 0;
}

// Reached from the queue when there is no source, and from on_Answered once the server has
// replied. It ends either with a plug-in that keeps the request or with the finder text and no
// request.
IPTR on_CreatePlugin(IClass *cl, Object *obj)
{
    EmbedData *data = data_of(cl, obj);
    if (data->hostsPlugin)
        return 0;
    // The extension is a second hint for the look-up. It goes along as NULL when empty and is not
    // used at all when the type is unknown.
    std::string extension = Embed_Extension(data->src);
    IClass *pluginClass = nullptr;
    if (data->type)
        pluginClass = Plugin_CreateForMimeType(data->type,
                                               extension.empty() ? nullptr
                                                                 : reinterpret_cast<CONST_STRPTR>(extension.c_str()));
    if (pluginClass) {
        if (Object *made = make_plugin_object(data, pluginClass)) {
            replace_child(obj, data, made);
            // Set after the swap and followed by a return, so the request handed to the new object
            // stays open.
            data->hostsPlugin = 1;
            return 0;
        }
        // A plug-in that cannot make its object leaves the request to
        // nobody: closed, so the page still gets to "Ready.".
    }
    // Two cases meet here: no plug-in class for the type, and a class whose object could not be
    // made.
    close_request(data);
    show_finder_text(obj, data);
    return 0;
}

IPTR on_OpenPluginFinder(IClass *cl, Object *obj)
{
    EmbedData *data = data_of(cl, obj);
    (void)obj;
    // The page is opened through the browser object, so a press does nothing when the element has
    // no document or the document no browser.
    if (!data->doc || !data->doc->browser)
        return 0;
    std::string url = Embed_FinderURL(data->type);
    (void)LinkArea_QueueGotoURL(data->doc->browser, url.c_str(), nullptr, "_blank", 0);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_AskMinMax: return Layout_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, msg);
    case MM_Transfer_Answered: return on_Answered(cl, obj, reinterpret_cast<TransferMsg *>(msg));
    case MM_Transfer_Done: return on_Done(cl, obj, reinterpret_cast<TransferMsg *>(msg));
    case MM_Layout_MinMax: return on_MinMax(cl, obj, reinterpret_cast<LayoutMsg *>(msg));
    case MM_Layout_Place: return on_Place(cl, obj, reinterpret_cast<LayoutMsg *>(msg));
    case MM_Layout_CountPending: return on_CountPending(cl, obj, reinterpret_cast<MP_Layout_CountPending *>(msg));
    case MM_Embed_Fetch: return on_Fetch(cl, obj);
    case MM_Embed_CreatePlugin: return on_CreatePlugin(cl, obj);
    case MM_Embed_OpenPluginFinder: return on_OpenPluginFinder(cl, obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

CONST_STRPTR attribute(HTMLTokState *tok, const char *name)
{
    return HTMLTok_GetAttrString(tok, name);
}

}  // namespace

BOOL Embed_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr,
                                        sizeof(EmbedData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void Embed_DeleteClass()
{
    // MUI refuses to delete a class that still has objects or subclasses. The pointer is then
    // kept, so Embed_GetClass goes on answering a class that exists.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *Embed_GetClass() { return g_class; }

// Collects the attributes from the document's tokenizer and turns them into tags for on_New.
// Returns NULL without a class, a document or a tokenizer.
Object *Embed_New(const HTMLFactoryCall *call)
{
    if (!g_class || !call || !call->doc || !call->doc->tokenizer)
        return nullptr;
    HTMLDoc *doc = call->doc;
    HTMLTokState *tok = doc->tokenizer;
    LONG flowKind = HTMLParse_GetFloatKind(doc);
    // The vertical alignment is looked up just for an element in the text line; a floating one
    // gets LAYOUT_VALIGN_NONE.
    LONG vAlign = flowKind == LAYOUT_FLOW_INLINE ? HTMLParse_GetVAlign(doc, 0) : LAYOUT_VALIGN_NONE;
    CONST_STRPTR src = attribute(tok, "SRC");
    STRPTR srcURL = src ? HTMLParse_ResolveURL(doc, src) : nullptr;
    CONST_STRPTR width = attribute(tok, "WIDTH");
    CONST_STRPTR height = attribute(tok, "HEIGHT");
    // One value serves both sides: HSPACE 5 becomes a left and a right margin of 5, so the box is
    // 10 pixels wider than its content. VSPACE works the same way for top and bottom.
    LONG hspace = HTMLTok_GetAttrClamped(tok, "HSPACE", 0, 0, LAYOUT_MAX_PAGE_SIZE);
    LONG vspace = HTMLTok_GetAttrClamped(tok, "VSPACE", 0, 0, LAYOUT_MAX_PAGE_SIZE);
    const FontStackEntry *font = doc->currentFont;
    // A missing font, width or height turns its entry into TAG_IGNORE, so the group does not
    // receive a NULL font and the sizes keep their defaults.
    TagItem tags[] = {
        {MA_Layout_Doc, reinterpret_cast<IPTR>(doc)},
        {MA_JsName, reinterpret_cast<IPTR>(attribute(tok, "NAME"))},
        {MA_Layout_LeftMargin, IPTR(hspace)},
        {MA_Layout_RightMargin, IPTR(hspace)},
        {MA_Layout_TopMargin, IPTR(vspace)},
        {MA_Layout_BottomMargin, IPTR(vspace)},
        {MA_Image_Border, IPTR(HTMLTok_GetAttrClamped(tok, "BORDER", 0, 0, LAYOUT_MAX_PAGE_SIZE))},
        {font && font->font ? IPTR(MUIA_Font) : IPTR(TAG_IGNORE), reinterpret_cast<IPTR>(font ? font->font : nullptr)},
        {MA_Layout_VAlign, IPTR(vAlign)},
        {MA_Layout_FlowKind, IPTR(flowKind)},
        {MA_Embed_Src, reinterpret_cast<IPTR>(srcURL)},
        {MA_Embed_Type, reinterpret_cast<IPTR>(attribute(tok, "TYPE"))},
        {width ? IPTR(MA_Element_WidthText) : IPTR(TAG_IGNORE), reinterpret_cast<IPTR>(width)},
        {height ? IPTR(MA_Element_HeightText) : IPTR(TAG_IGNORE), reinterpret_cast<IPTR>(height)},
        {TAG_DONE, 0},
    };
    return NewObjectA(g_class->mcc_Class, nullptr, tags);
}

std::string Embed_Extension(CONST_STRPTR src)
{
    if (!src)
        return std::string();
    const char *text = reinterpret_cast<const char *>(src);
    const char *dot = std::strrchr(text, '.');
    const char *slash = std::strrchr(text, '/');
    // A "." before the last "/" belongs to a host or directory name: "a.b/c" gives "", while
    // "a/b.tar.gz" gives ".gz".
    if (!dot || (slash && dot < slash))
        return std::string();
    return std::string(dot);
}

std::string Embed_FinderURL(CONST_STRPTR type)
{
    // The base is used as it stands and the query is appended directly, so the setting has to end
    // where "index.php" can follow.
    CONST_STRPTR base = Prefs_GetString(PREF_PLUGIN_FINDERURL, FINDER_DEFAULT);
    std::string url = reinterpret_cast<const char *>(base ? base : FINDER_DEFAULT);
    url += FINDER_QUERY;
    static const char HEX[] = "0123456789ABCDEF";
    for (const char *p = type ? reinterpret_cast<const char *>(type) : ""; *p; ++p) {
        // Unsigned, so that the shift below gives an index from 0 to 15. Byte 0xE9 splits into 14
        // and 9 and is written as "%E9"; a negative char would index outside HEX.
        unsigned char c = static_cast<unsigned char>(*p);
        // The loop ends at the terminating zero, which strchr would otherwise find in the list.
        // "/" and "+" stay as they are, so "audio/x-a b" becomes "audio/x-a%20b".
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     std::strchr("-._~/+", c) != nullptr;
        if (plain) {
            url += char(c);
        } else {
            url += '%';
            url += HEX[c >> 4];
            url += HEX[c & 15];
        }
    }
    return url;
}

BOOL Embed_GetInfo(Object *embed, EmbedInfo *info)
{
    // The class is compared before the instance data is touched, because INST_DATA on an object of
    // another class would point at unrelated memory.
    if (!g_class || !embed || OCLASS(embed) != g_class->mcc_Class || !info)
        return FALSE;
    const EmbedData *d = data_of(g_class->mcc_Class, embed);
    // The texts and the child are lent, not copied: the pointers hold until the element replaces
    // them or is disposed of.
    info->src = d->src;
    info->type = d->type;
    info->width = d->width;
    info->height = d->height;
    info->widthMode = d->widthMode;
    info->heightMode = d->heightMode;
    info->widthPercent = d->widthPercent;
    info->heightPercent = d->heightPercent;
    info->child = d->child;
    info->hostsPlugin = d->hostsPlugin ? TRUE : FALSE;
    info->showsFinder = d->showsFinder ? TRUE : FALSE;
    info->requestOpen = d->request ? TRUE : FALSE;
    return TRUE;
}
