// The image element: sizes, the decode and its notifications, layout,
// clicks (links, ISMAP, client-side maps, form image buttons), animation
// and the script class "Image". Drawing is in ImageDraw.cpp.

#include "document/ImageClass.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Clipboard.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "document/HTMLDoc.h"
#include "document/HTMLParse.h"
#include "document/HTMLTagTable.h"
#include "document/HTMLTokAttr.h"
#include "document/ImageBuffer.h"
#include "document/ImageData.h"
#include "document/ImageMapAreaClass.h"
#include "document/ImageMapClass.h"
#include "document/ImgDec.h"
#include "document/LinkAreaClass.h"
#include "include/BrowserIds.h"
#include "include/FormIds.h"
#include "include/PrefIds.h"
#include "net/URL.h"
#include "platform/base/Latin1.h"
#include "platform/display/RawKey.h"
#include "platform/exec/Memory.h"
#include "platform/graphics/BitMap.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/IntuiMessage.h"
#include "platform/intuition/RootClass.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ContextMenu.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"

namespace {

// Carries one picture of a page from its source URL to its last animation frame. Attributes pass
// through set_attributes, and once a whole list is read a changed source goes to on_Reload, which
// opens a decode. The decode reports back by methods on the object: the header brings bitmap and
// size, rows bring progress, done settles transparency, scaling and animation. Layout asks
// on_MinMax and then on_Place, where percentage sizes are settled. All of them share one
// ImageData, whose bitmap, mask and frame pointers come from the decode and must be dropped when
// it is released.
MUI_CustomClass *g_class = nullptr;

constexpr ULONG script_object_flag = 0x80;

// Get, set, find and list share this table. The three handlers can be set but reading them is left
// to the superclass; the numbers and complete can be read but setting them is left to the
// superclass.
const JSPropDesc image_properties[] = {
    {"onclick", JSVALUE_FUNCTION, IMAGE_MEMBER_ONCLICK},
    {"onmouseover", JSVALUE_FUNCTION, IMAGE_MEMBER_ONMOUSEOVER},
    {"onmouseout", JSVALUE_FUNCTION, IMAGE_MEMBER_ONMOUSEOUT},
    {"border", JSVALUE_NUMBER, IMAGE_MEMBER_BORDER},
    {"complete", JSVALUE_BOOLEAN, IMAGE_MEMBER_COMPLETE},
    {"height", JSVALUE_NUMBER, IMAGE_MEMBER_HEIGHT},
    {"hspace", JSVALUE_NUMBER, IMAGE_MEMBER_HSPACE},
    {"src", JSVALUE_STRING, IMAGE_MEMBER_SRC},
    {"lowsrc", JSVALUE_STRING, IMAGE_MEMBER_LOWSRC},
    {"vspace", JSVALUE_NUMBER, IMAGE_MEMBER_VSPACE},
    {"width", JSVALUE_NUMBER, IMAGE_MEMBER_WIDTH},
    {nullptr, 0, 0},
};

ImageData *data_of(IClass *cl, Object *obj) { return static_cast<ImageData *>(INST_DATA(cl, obj)); }

// The comparison is done at full pointer width before narrowing, so a huge value ends at the limit
// instead of wrapping. A value of -5 gives 0.
LONG clamp_size(SIPTR value) { return LONG(value < 0 ? 0 : value > LAYOUT_MAX_PAGE_SIZE ? LAYOUT_MAX_PAGE_SIZE : value); }

// Null for an image without a document or page view; the callers test for it.
Object *page_view_of(const ImageData *data) { return data->doc ? data->doc->pageView : nullptr; }

// The browser object hears when an image has finished (its "Loading"
// status counts the rest).
void layout_done(const ImageData *data)
{
    // The notice goes through the method queue, not by a direct call. Without a document or
    // browser it is dropped.
    if (data->doc && data->doc->browser)
        MethodQueue_Push(data->doc->browser, 1, MM_Browser_LayoutDone);
}

// Reads isMap and useMap, so it must be asked after the attributes are stored. It guards only
// loads started by a changed source: MM_Image_Reload goes straight to on_Reload and loads in every
// mode.
bool should_load(const ImageData *data)
{
    switch (Image_LoadingMode()) {
    case IMAGE_LOADING_ALL: return true;
    case IMAGE_LOADING_MAPS: return data->isMap || (data->useMap && *data->useMap);
    default: return false;
    }
}

// The pointer relative to the picture.
void pointer_in_picture(Object *obj, const ImageData *data, LONG *x, LONG *y)
{
    // Without a window the pointer counts as 0,0. The result can be negative or lie beyond the
    // picture, so a caller that needs a point inside it has to clamp.
    LONG mx = 0, my = 0;
    if (Window *window = _window(obj)) {
        mx = window->MouseX;
        my = window->MouseY;
    }
    *x = mx - _left(obj) - data->leftMargin;
    *y = my - _top(obj) - data->topMargin;
}

Object *find_map(ImageData *data)
{
    // The body is asked at the first need, not at creation, as the map may stand later in the page
    // than the image. The result is kept in data->map; while it is null, each call searches again.
    if (!data->map && data->useMap && data->doc && data->doc->body)
        DoMethod(data->doc->body, MM_ImageMap_NameEquals, data->useMap, &data->map);
    return data->map;
}

// x and y count from the picture's top left corner, margins excluded. Null means no map or no area
// there.
Object *area_at(ImageData *data, LONG x, LONG y)
{
    Object *map = find_map(data);
    return map ? reinterpret_cast<Object *>(DoMethod(map, MM_ImageMap_HitTest, SIPTR(x), SIPTR(y))) : nullptr;
}

const char *text_attribute(Object *obj, ULONG attribute)
{
    // An object that does not know the attribute gives null, the same as a missing object. The
    // text still belongs to the object asked.
    IPTR value = 0;
    if (!obj || !GetAttr(attribute, obj, &value))
        return nullptr;
    return reinterpret_cast<const char *>(value);
}

// The link's URL with "?x,y" of a point in the picture: what an ISMAP
// click hands to its link. A point over the margin or border is clamped to
// the picture, so servers never see a position outside it.
const char *ismap_url(ImageData *data, LONG x, LONG y)
{
    const char *href = text_attribute(data->link, MA_Link_Href);
    if (!href)
        return nullptr;
    // For a width of 100, x = -3 becomes 0 and x = 100 becomes 99. This relies on display sizes
    // being at least 1, which each place that computes them ensures; a size of 0 would give -1
    // here.
    x = x < 0 ? 0 : x >= data->displayWidth ? data->displayWidth - 1 : x;
    y = y < 0 ? 0 : y >= data->displayHeight ? data->displayHeight - 1 : y;
    // Two 32-bit numbers of up to 10 digits, the question mark, the comma and the zero need 23
    // bytes at most.
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "?%u,%u", unsigned(x), unsigned(y));
    size_t needed = std::strlen(href) + std::strlen(suffix) + 1;
    // The buffer belongs to the image and only grows; a later call overwrites the text handed out
    // earlier. If the allocation fails, the size is set to 0 so that the next call tries again.
    if (data->isMapURLSize < needed) {
        FreeVec(data->isMapURL);
        data->isMapURL = static_cast<char *>(AllocVec(needed, MEMF_ANY));
        data->isMapURLSize = data->isMapURL ? ULONG(needed) : 0;
        if (!data->isMapURL)
            return nullptr;
    }
    std::snprintf(data->isMapURL, needed, "%s%s", href, suffix);
    return data->isMapURL;
}

// The map's default area: a click where no area lies follows it.
const char *default_url(ImageData *data)
{
    Object *map = find_map(data);
    return map ? text_attribute(map, MA_ImageMap_DefaultURL) : nullptr;
}

// default_url has run find_map, so data->map is set whenever url is not null and can be asked for
// the target without another search.
void follow_default(ImageData *data)
{
    const char *url = default_url(data);
    if (url && data->doc)
        (void)LinkArea_QueueGotoURL(data->doc->browser, url, data->doc->baseURL,
                                    text_attribute(data->map, MA_ImageMap_DefaultTarget), GOTOURL_USER);
}

// MUIA_Pressed or MUIA_Selected from the window's press tracking. quiet:
// the release came elsewhere (the toolkit marks it MUIA_NoNotify), which
// ends a press without a click.
void pressed_or_selected(Object *obj, ImageData *data, ULONG attribute, IPTR value, bool quiet)
{
    LONG x = 0, y = 0;
    pointer_in_picture(obj, data, &x, &y);
    // A client-side map takes precedence over the link, and the link over the form. An image that
    // names a map which cannot be found ignores the press altogether, even if it has a link.
    if (data->useMap) {
        if (!find_map(data))
            return;
        Object *area = area_at(data, x, y);
        // The default is followed only for a real click: pressed over no area and released over no
        // area. A press that began in an area and was dragged off it has pressedArea set and does
        // not count. The test must come before the lines below, which overwrite pressedArea and
        // pressed.
        if (attribute == MUIA_Pressed && !value && !area && !quiet && data->pressedArea == nullptr &&
            data->pressed)
            follow_default(data);
        if (area)
            SetAttrs(area, attribute, value, MUIA_NoNotify, quiet ? TRUE : FALSE, TAG_DONE);
        if (attribute == MUIA_Pressed) {
            // An area pressed and released elsewhere ends its press too.
            if (!value && data->pressedArea && data->pressedArea != area)
                SetAttrs(data->pressedArea, MUIA_Pressed, FALSE, MUIA_NoNotify, TRUE, TAG_DONE);
            // Remembers where the press began, so that the release can be matched with it; a
            // release clears both fields.
            data->pressedArea = value ? area : nullptr;
            data->pressed = value ? 1 : 0;
        }
        return;
    }
    if (data->link) {
        // The URL with the coordinates and the qualifier are handed over before the state itself,
        // so the link already has both when it learns of the press or release.
        if (data->isMap)
            if (const char *url = ismap_url(data, x, y))
                SetAttrs(data->link, MA_Link_URL, url, TAG_DONE);
        SetAttrs(data->link, MA_Link_Flags, IPTR(data->pressQualifier), TAG_DONE);
        SetAttrs(data->link, attribute, value, MUIA_NoNotify, quiet ? TRUE : FALSE, TAG_DONE);
        return;
    }
    if (data->form && attribute == MUIA_Pressed) {
        if (value) {
            data->pressed = 1;
        } else if (data->pressed && !quiet) {
            // The click point is kept for on_CollectValue. submitting is set only around the
            // submit call, so the form's collecting round finds it set on the button that was
            // clicked and clear on its other image buttons.
            data->clickX = x;
            data->clickY = y;
            data->submitting = 1;
            DoMethod(data->form, MM_Form_Submit, obj);
            data->pressed = 0;
            data->submitting = 0;
        } else {
            // A quiet release, or one without a press before it, just ends the press and submits
            // nothing.
            data->pressed = 0;
        }
    }
}

void set_short_help(IClass *cl, Object *obj, const char *text)
{
    // Sent straight to the superclass, since going through OM_SET of the object would enter on_Set
    // again. The text passed in is the image's own copy of ALT, not the caller's string; an empty
    // one means no help bubble.
    TagItem tags[] = {{MUIA_ShortHelp, reinterpret_cast<IPTR>(text && *text ? text : nullptr)}, {TAG_DONE, 0}};
    opSet set = {OM_SET, tags, nullptr};
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set));
}

// Handles the tags in list order; answers whether a press or selection
// was handled (the image is then redrawn) and whether the source changed.
bool set_attributes(IClass *cl, Object *obj, ImageData *data, const TagItem *tags, bool creating, bool *srcChanged)
{
    // Looked up before the loop, so the mark counts for a press wherever it stands in the list.
    bool quiet = GetTagData(MUIA_NoNotify, FALSE, tags) != 0;
    bool pressHandled = false;
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        auto text = reinterpret_cast<const char *>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MA_Layout_Doc: data->doc = reinterpret_cast<HTMLDoc *>(tag->ti_Data); break;
        case MA_Layout_VAlign: data->box.vAlign = UBYTE(tag->ti_Data); break;
        case MA_Layout_FlowKind: data->box.flowKind = UBYTE(tag->ti_Data); break;
        case MA_Layout_TopMargin: data->topMargin = clamp_size(SIPTR(tag->ti_Data)); break;
        case MA_Layout_LeftMargin: data->leftMargin = clamp_size(SIPTR(tag->ti_Data)); break;
        case MA_Layout_BottomMargin: data->bottomMargin = clamp_size(SIPTR(tag->ti_Data)); break;
        case MA_Layout_RightMargin: data->rightMargin = clamp_size(SIPTR(tag->ti_Data)); break;
        case MA_Image_Border: data->border = clamp_size(SIPTR(tag->ti_Data)); break;
        // Only notes the change; on_New and on_Set start the load after the whole list has been
        // read.
        case MA_Image_Src:
            Layout_ReplaceString(&data->src, text);
            *srcChanged = true;
            break;
        case MA_Image_LowSrc: Layout_ReplaceString(&data->lowSrc, text); break;
        case MA_Image_Alt:
            Layout_ReplaceString(&data->altText, text);
            set_short_help(cl, obj, data->altText);
            break;
        // WIDTH and HEIGHT texts count only at creation, because apply_size_texts turns them into
        // sizes just once, in on_New.
        case MA_Element_WidthText:
            if (creating)
                Layout_ReplaceString(&data->widthText, text);
            break;
        case MA_Element_HeightText:
            if (creating)
                Layout_ReplaceString(&data->heightText, text);
            break;
        case MA_Element_Link: data->link = reinterpret_cast<Object *>(tag->ti_Data); break;
        case MA_Image_LinkVisited: data->linkVisited = LONG(tag->ti_Data); break;
        case MA_Image_IsMap: data->isMap = tag->ti_Data ? 1 : 0; break;
        case MA_Image_UseMap:
            // An empty name is stored as null, so a plain pointer test tells whether there is a
            // map. The cached map belonged to the old name and is dropped with it.
            Layout_ReplaceString(&data->useMap, text && *text ? text : nullptr);
            data->map = nullptr;
            break;
        case MA_FormElement_Name: Layout_ReplaceString(&data->name, text); break;
        case MA_FormElement_Form: data->form = reinterpret_cast<Object *>(tag->ti_Data); break;
        case MA_JsName: Layout_ReplaceString(&data->scriptName, text); break;
        case MUIA_Pressed:
        case MUIA_Selected:
            // During creation the object has no window or position yet, which the press handling
            // needs to place the pointer.
            if (creating)
                break;
            pressed_or_selected(obj, data, ULONG(tag->ti_Tag), tag->ti_Data, quiet);
            pressHandled = true;
            break;
        default: break;
        }
    }
    return pressHandled;
}

// WIDTH and HEIGHT: pixels, or percent of what the container offers.
void read_size(const char *text, BYTE *mode, LONG *pixels, LONG *percent)
{
    // Without a text the mode stays 0, which means the picture's own size decides.
    if (!text || !*text)
        return;
    // A percent sign anywhere makes it mode 2: "50%" gives 50 and "150%" is cut to 100. Otherwise
    // mode 1 takes the leading digits, so "120px" gives 120 and "abc" gives 0, which
    // apply_size_texts later raises to 1.
    if (std::strchr(text, '%')) {
        *mode = 2;
        long value = std::strtol(text, nullptr, 10);
        *percent = LONG(value < 0 ? 0 : value > 100 ? 100 : value);
        return;
    }
    *mode = 1;
    long value = std::strtol(text, nullptr, 10);
    *pixels = LONG(value < 0 ? 0 : value > LAYOUT_MAX_PAGE_SIZE ? LAYOUT_MAX_PAGE_SIZE : value);
}

void apply_size_texts(ImageData *data)
{
    read_size(data->widthText, &data->widthMode, &data->displayWidth, &data->widthPercent);
    read_size(data->heightText, &data->heightMode, &data->displayHeight, &data->heightPercent);
    // A percentage given for one side alone counts for the other too: WIDTH 50% also makes the
    // height 50% of what is offered.
    if (data->widthMode == 2 && data->heightMode == 0) {
        data->heightMode = 2;
        data->heightPercent = data->widthPercent;
    } else if (data->heightMode == 2 && data->widthMode == 0) {
        data->widthMode = 2;
        data->widthPercent = data->heightPercent;
    } else if (data->widthMode == 1 && data->heightMode == 0) {
        data->displayHeight = LONG(int64_t(data->displayWidth) * 8 / 7);
    } else if (data->heightMode == 1 && data->widthMode == 0) {
        data->displayWidth = LONG(int64_t(data->displayHeight) * 7 / 8);
    }
    // Raises all four numbers to at least 1, whichever modes apply. The clamping in ismap_url
    // depends on that.
    for (LONG *value : {&data->displayWidth, &data->displayHeight, &data->widthPercent, &data->heightPercent})
        if (*value <= 0)
            *value = 1;
    // Only the height needs the upper limit again: times 8/7 can push it past the maximum, while
    // times 7/8 makes a width smaller.
    if (data->displayHeight > LAYOUT_MAX_PAGE_SIZE)
        data->displayHeight = LAYOUT_MAX_PAGE_SIZE;
}

void remove_timer(ImageData *data)
{
    // The timer is taken from the application it was added to, not from the one the object belongs
    // to now. A second call finds timerApp null and does no harm.
    if (data->timerApp) {
        DoMethod(data->timerApp, MUIM_Application_RemInputHandler, &data->animTimer);
        data->timerApp = nullptr;
    }
    data->animRunning = 0;
}

ULONG frame_millis(const AnimFrame *frame)
{
    // Delays count in hundredths of a second: 7 becomes 70 milliseconds. A missing frame or a
    // negative delay gives 0, and long delays are cut at the maximum.
    LONG delay = frame ? frame->af_Delay : 0;
    int64_t millis = int64_t(delay < 0 ? 0 : delay) * 10;
    return ULONG(millis > IMAGE_MAX_FRAME_MILLIS ? IMAGE_MAX_FRAME_MILLIS : millis);
}

// With next_frame this walks the decoder's list; both accept null, so callers can chain them
// without tests.
AnimFrame *first_frame(const ImageData *data)
{
    return data->frames ? reinterpret_cast<AnimFrame *>(MinListFirst(data->frames)) : nullptr;
}

AnimFrame *next_frame(AnimFrame *frame)
{
    return frame ? reinterpret_cast<AnimFrame *>(MinListNext(&frame->af_Node)) : nullptr;
}

// --- Methods, in dispatcher order.

IPTR on_Reload(Object *obj, ImageData *data);

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The class defaults stand in front and TAG_MORE links the caller's list behind them, so the
    // superclass sees one list. The custom backfill is what brings MUIM_Backfill to on_Backfill.
    TagItem tags[] = {
        {MUIA_FillArea, FALSE},
        {MUIA_CustomBackfill, TRUE},
        {MUIA_Font, MUIV_Font_Tiny},
        {MA_JsClassName, reinterpret_cast<IPTR>("Image")},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    ImageData *data = data_of(cl, obj);
    muiAreaData(obj)->mad_Flags |= script_object_flag;
    // The placeholder size is put in before the attributes are read, so it remains for a side that
    // neither WIDTH nor HEIGHT settles until a header arrives.
    data->displayWidth = IMAGE_PLACEHOLDER_WIDTH;
    data->displayHeight = IMAGE_PLACEHOLDER_HEIGHT;
    bool srcChanged = false;
    set_attributes(cl, obj, data, msg->ops_AttrList, true, &srcChanged);
    apply_size_texts(data);
    // The source is loaded once every tag is in, so ISMAP and USEMAP count
    // wherever they stand in the list.
    if (srcChanged && should_load(data))
        on_Reload(obj, data);
    // Chosen after the attributes are in, since it depends on them: a picture with no link, map or
    // form takes no clicks. It is set through the superclass to keep on_Set out of the creation.
    IPTR inputMode = (data->link || data->useMap || data->form) ? MUIV_InputMode_RelVerify : MUIV_InputMode_None;
    TagItem more[] = {{MUIA_InputMode, inputMode}, {MUIA_ContextMenu, TRUE}, {TAG_DONE, 0}};
    opSet set = {OM_SET, more, nullptr};
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set));
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    ImageData *data = data_of(cl, obj);
    Image_FreeScaled(data);
    // The timer node lies inside the instance data, so it must leave the application's list before
    // that memory goes.
    remove_timer(data);
    if (data->decode) {
        ImgDec_ReleaseImage(data->decode);
        data->decode = nullptr;
    }
    for (char **field : {&data->widthText, &data->heightText, &data->altText, &data->src, &data->lowSrc,
                         &data->useMap, &data->isMapURL, &data->name, &data->scriptName})
        Layout_FreeString(field);
    Image_FreeMenu(data);
    // Notices still queued for this object are withdrawn, so none is delivered after the
    // superclass has freed it.
    MethodQueue_Forget(obj);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    ImageData *data = data_of(cl, obj);
    bool srcChanged = false;
    bool pressHandled = set_attributes(cl, obj, data, msg->ops_AttrList, false, &srcChanged);
    if (srcChanged && should_load(data))
        on_Reload(obj, data);
    // The superclass takes in the new pressed or selected state before the redraw, so the drawing
    // shows that state.
    IPTR result = DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    if (pressHandled)
        MUI_Redraw(obj, MADF_DRAWOBJECT);
    return result;
}

const char *link_url(Object *obj, ImageData *data, bool *answered)
{
    *answered = false;
    // answered separates two cases. An image with neither link nor map does not know the attribute
    // at all; one that has them but no URL under the pointer answers with null.
    if (!data->link && !data->useMap)
        return nullptr;
    *answered = true;
    LONG x = 0, y = 0;
    pointer_in_picture(obj, data, &x, &y);
    // The URL depends on where the pointer is now, with the same order as a click: area, then the
    // map's default, and the link only when there is no map.
    if (data->useMap) {
        if (!find_map(data))
            return nullptr;
        if (Object *area = area_at(data, x, y))
            return text_attribute(area, MA_Link_Href);
        return default_url(data);
    }
    if (data->isMap)
        return ismap_url(data, x, y);
    return text_attribute(data->link, MA_Link_Href);
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    ImageData *data = data_of(cl, obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MA_Layout_Box: *store = reinterpret_cast<IPTR>(&data->box); return TRUE;
    case MA_Element_Link: *store = reinterpret_cast<IPTR>(data->link); return TRUE;
    case MA_Element_LinkURL: {
        bool answered = false;
        const char *url = link_url(obj, data, &answered);
        if (!answered)
            return FALSE;
        *store = reinterpret_cast<IPTR>(url);
        return TRUE;
    }
    case MA_Image_Src: *store = reinterpret_cast<IPTR>(data->src); return TRUE;
    case MA_JsName: *store = reinterpret_cast<IPTR>(data->scriptName); return TRUE;
    case MA_FormElement_Name: *store = reinterpret_cast<IPTR>(data->name); return TRUE;
    // Other elements of this class answer FALSE here, which is how an asker can tell a plain
    // picture from a control.
    case MA_FormElement_Form:
        // Only a form image button is a form control.
        if (!data->form)
            return FALSE;
        *store = reinterpret_cast<IPTR>(data->form);
        return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// Every path returns 0, so the event stays available to other handlers. The click itself arrives
// separately, as MUIA_Pressed.
IPTR on_HandleEvent(IClass *cl, Object *obj, MUIP_HandleEvent *msg)
{
    ImageData *data = data_of(cl, obj);
    const IntuiMessage *imsg = msg->imsg;
    if (!imsg)
        return 0;
    switch (imsg->Class) {
    case IDCMP_MOUSEBUTTONS:
        // Records the qualifier keys of a button press inside the object, margins included;
        // pressed_or_selected passes them to the link.
        if (imsg->Code == SELECTDOWN && imsg->MouseX >= _left(obj) && imsg->MouseX <= _right(obj) &&
            imsg->MouseY >= _top(obj) && imsg->MouseY <= _bottom(obj))
            data->pressQualifier = imsg->Qualifier;
        break;
    case IDCMP_ACTIVEWINDOW:
    case IDCMP_INACTIVEWINDOW:
        // Applies only to an animated picture and only with the preference on: the animation stops
        // when the window becomes inactive and starts again when it is activated.
        if (data->animated && Prefs_GetInt(PREF_IMAGE_STOPANIMINACTIVE, 0))
            DoMethod(obj, imsg->Class == IDCMP_ACTIVEWINDOW ? MM_Image_StartAnimation : MM_Image_StopAnimation);
        break;
    case IDCMP_INTUITICKS: {
        // The areas of a map take no room, so the image tells them when the
        // pointer enters and leaves them.
        if (!data->useMap)
            break;
        // Tested against the inclusive edges that on_Show works out, so margins and border do not
        // count as being over the map.
        bool over = imsg->MouseX >= data->innerLeft && imsg->MouseX <= data->innerRight &&
                    imsg->MouseY >= data->innerTop && imsg->MouseY <= data->innerBottom;
        Object *area = over && find_map(data) ? area_at(data, imsg->MouseX - data->innerLeft,
                                                        imsg->MouseY - data->innerTop)
                                              : nullptr;
        // Areas hear only of changes, the one left before the one entered. A pointer resting in
        // one area causes no further calls.
        if (area != data->hoveredArea) {
            if (data->hoveredArea)
                ImageMapArea_Hover(data->hoveredArea, FALSE);
            if (area)
                ImageMapArea_Hover(area, TRUE);
            data->hoveredArea = area;
        }
        break;
    }
    default: break;
    }
    (void)cl;
    return 0;
}

// What shows through the image is its parent's background.
IPTR on_Backfill(Object *obj, MUIP_Backfill *msg)
{
    if (Object *parent = _parent(obj))
        if (msg->right >= msg->left && msg->bottom >= msg->top)
            DoMethod(parent, MM_Layout_DrawBackground, msg->left, msg->top, msg->right, msg->bottom);
    return 0;
}

IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    ImageData *data = data_of(cl, obj);
    // The handler node is part of the instance data and stays linked to the window until
    // on_Cleanup removes it. handlerWindow records which window that is.
    if (Object *window = _win(obj)) {
        data->eventHandler.ehn_Priority = 1;
        data->eventHandler.ehn_Flags = MUI_EHF_GUIMODE;
        data->eventHandler.ehn_Object = obj;
        data->eventHandler.ehn_Class = cl;
        // Timer ticks are asked for only when there is a map, as nothing else here uses them.
        data->eventHandler.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_ACTIVEWINDOW | IDCMP_INACTIVEWINDOW |
                                        (data->useMap ? IDCMP_INTUITICKS : 0);
        DoMethod(window, MUIM_Window_AddEventHandler, &data->eventHandler);
        data->handlerWindow = window;
    }
    return TRUE;
}

IPTR on_Show(IClass *cl, Object *obj, Msg msg)
{
    IPTR result = DoSuperMethodA(cl, obj, msg);
    ImageData *data = data_of(cl, obj);
    // The position is read after the superclass has handled the method. The edges are inclusive:
    // left 10, width 100 and margins of 4 give 14 to 105, which is 92 pixels.
    data->innerLeft = _left(obj) + data->leftMargin;
    data->innerTop = _top(obj) + data->topMargin;
    data->innerRight = _left(obj) + _width(obj) - data->rightMargin - 1;
    data->innerBottom = _top(obj) + _height(obj) - data->bottomMargin - 1;
    return result;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    ImageData *data = data_of(cl, obj);
    if (data->handlerWindow) {
        DoMethod(data->handlerWindow, MUIM_Window_RemEventHandler, &data->eventHandler);
        data->handlerWindow = nullptr;
    }
    // Forgotten so that the first tick after a new setup starts from no area.
    data->hoveredArea = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Done(Object *obj, ImageData *data)
{
    // A repeated notice, or one that follows a failure, has no effect. on_MinMax relies on this
    // when it runs the completion ahead of the queued notice.
    if (data->failed || data->done)
        return 0;
    if (data->mask) {
        // Nothing of the picture can be seen, so it is marked hidden and the browser is told it is
        // over. done stays 0 on this path; on_CountPending goes by hidden.
        if (ImgDec_IsFullyTransparent(data->decode)) {
            data->hidden = 1;
            MUI_Redraw(obj, MADF_DRAWUPDATE);
            layout_done(data);
            return 1;
        }
        // The decoder supplied a mask but no pixel makes use of it, so the picture can be drawn as
        // a plain one.
        if (!ImgDec_UsesTransparency(data->decode))
            data->mask = nullptr;
    }
    // A scaled picture finishes here. scaledComplete takes the place of done, and only when the
    // scaling worked; no animation is started.
    if (data->needsScaling) {
        if (Image_Scale(data))
            data->scaledComplete = ImgDec_IsComplete(data->decode) ? 1 : 0;
        MUI_Redraw(obj, MADF_DRAWOBJECT);
        layout_done(data);
        return 0;
    }
    // Rows not yet announced are shown now: with a height of 100 and 59 as the last row reported,
    // rowLast becomes 99.
    if (data->rowLast < data->realHeight - 1) {
        data->rowLast = data->realHeight - 1;
        MUI_Redraw(obj, MADF_DRAWUPDATE);
    }
    AnimFrame *first = first_frame(data);
    // It takes a second frame to make an animation; a single frame is just a picture.
    if (first && next_frame(first)) {
        data->animated = 1;
        DoMethod(obj, MM_Image_StartAnimation);
    }
    // Set only for a picture without a mask and without left or top margin. on_Reload clears the
    // flag again, as the next source may be transparent.
    if (!data->mask && !data->failed && data->leftMargin == 0 && data->topMargin == 0)
        data->box.flags |= LAYOUT_FLAG_OWNBACKGROUND;
    layout_done(data);
    data->done = 1;
    return 0;
}

// The display size from the picture's real size where WIDTH or HEIGHT
// did not fix it, keeping the aspect when only one of them is in pixels.
// Answers whether the size changed.
bool take_real_size(ImageData *data)
{
    bool changed = false;
    // A real size of 0 gives no aspect to keep.
    const LONG realWidth = data->realWidth > 0 ? data->realWidth : 1;
    const LONG realHeight = data->realHeight > 0 ? data->realHeight : 1;
    const bool aspect = data->realWidth > 0 && data->realHeight > 0;
    // With HEIGHT alone in pixels the width follows the shape: a real 200 by 100 at height 50
    // gives 50 percent and a width of 100. The factor is cut to a whole percent first, so 300 by
    // 300 at height 100 uses 33 percent and gives 99. Mode 1 then fixes the result. A percentage
    // side is left for on_Place.
    if (data->widthMode == 0) {
        LONG width = realWidth;
        if (data->heightMode == 1 && aspect) {
            data->widthMode = 1;
            width = LONG(int64_t(realWidth) * (int64_t(data->displayHeight) * 100 / realHeight) / 100);
        }
        width = width < 1 ? 1 : width > LAYOUT_MAX_PAGE_SIZE ? LAYOUT_MAX_PAGE_SIZE : width;
        changed = changed || width != data->displayWidth;
        data->displayWidth = width;
    }
    // The same for the height: a real 400 by 200 at WIDTH 100 gives 25 percent and a height of 50.
    // If neither side was given, both modes are still 0 here and both sides take the real size.
    if (data->heightMode == 0) {
        LONG height = realHeight;
        if (data->widthMode == 1 && aspect) {
            data->heightMode = 1;
            height = LONG(int64_t(realHeight) * (int64_t(data->displayWidth) * 100 / realWidth) / 100);
        }
        height = height < 1 ? 1 : height > LAYOUT_MAX_PAGE_SIZE ? LAYOUT_MAX_PAGE_SIZE : height;
        changed = changed || height != data->displayHeight;
        data->displayHeight = height;
    }
    return changed;
}

IPTR on_Header(Object *obj, ImageData *data, ImageDecoderHeaderMsg *msg)
{
    // A finished picture ignores a late header, such as the queued one for a picture that
    // on_MinMax has already taken.
    if (data->done)
        return 0;
    data->realWidth = LONG(msg->width);
    data->realHeight = LONG(msg->height);
    // The failure value stands in the place of the bitmap and must be caught before it is used as
    // a pointer. The browser is told here, because on_Done returns at once for a failed image.
    if (msg->bitmap == IPTR(IMGDEC_BITMAP_FAILED)) {
        data->bitmap = nullptr;
        data->needsBackground = 1;
        data->failed = 1;
        MUI_Redraw(obj, MADF_DRAWOBJECT);
        layout_done(data);
        return 0;
    }
    data->bitmap = reinterpret_cast<BitMap *>(msg->bitmap);
    // Copies in the image buffer are found by bitmap address, so an existing one must be refreshed
    // before it is drawn for this picture.
    ImageBuffer_MarkChanged(data->bitmap);
    const bool changed = take_real_size(data);
    // Compared after take_real_size, so a picture shown at its own size is not scaled. The flag
    // holds back the drawing of rows in on_Rows until on_Done has scaled the whole.
    if (data->realWidth != data->displayWidth || data->realHeight != data->displayHeight)
        data->needsScaling = 1;
    data->mask = reinterpret_cast<BitMap *>(msg->mask);
    data->frames = reinterpret_cast<MinList *>(msg->frames);
    data->currentFrame = first_frame(data);
    // A new layout is requested only when the size differs from the one already laid out.
    if (changed)
        if (Object *view = page_view_of(data))
            DoMethod(view, MM_PageView_Relayout);
    return 0;
}

IPTR on_Rows(Object *obj, ImageData *data, ImageDecoderRowsMsg *msg)
{
    // Rows count in the real picture, so a picture that must be scaled is not drawn piecemeal.
    // Without a bitmap there is nothing to draw.
    if (data->needsScaling || !data->bitmap)
        return 0;
    // Marked before the redraw, so that the drawing gets a copy with the new rows in it.
    ImageBuffer_MarkChanged(data->bitmap);
    data->rowFirst = LONG(msg->first);
    data->rowLast = LONG(msg->last);
    MUI_Redraw(obj, MADF_DRAWUPDATE);
    return 0;
}

IPTR on_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg)
{
    ImageData *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(image_properties, msg->name);
    if (!row)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    switch (row->id) {
    // Scripts see the size on the page, not the real size of the picture.
    case IMAGE_MEMBER_HEIGHT: JSReply_Integer(msg->reply, data->displayHeight); return 1;
    case IMAGE_MEMBER_WIDTH: JSReply_Integer(msg->reply, data->displayWidth); return 1;
    case IMAGE_MEMBER_BORDER: JSReply_Integer(msg->reply, data->border); return 1;
    // Either flag will do, since scaled pictures finish by scaledComplete and the others by done.
    case IMAGE_MEMBER_COMPLETE: JSReply_Boolean(msg->reply, (data->done || data->scaledComplete) ? 1 : 0); return 1;
    case IMAGE_MEMBER_HSPACE: JSReply_Integer(msg->reply, data->rightMargin); return 1;
    case IMAGE_MEMBER_VSPACE: JSReply_Integer(msg->reply, data->topMargin); return 1;
    case IMAGE_MEMBER_SRC: JSReply_String(msg->reply, data->src ? data->src : ""); return 1;
    case IMAGE_MEMBER_LOWSRC: JSReply_String(msg->reply, data->lowSrc ? data->lowSrc : ""); return 1;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_SetProperty(IClass *cl, Object *obj, MP_JsSetProperty *msg)
{
    ImageData *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(image_properties, msg->name);
    if (!row)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    switch (row->id) {
    case IMAGE_MEMBER_ONCLICK:
    case IMAGE_MEMBER_ONMOUSEOVER:
    case IMAGE_MEMBER_ONMOUSEOUT: {
        // The value points to the handler's number. Anything but a function, or a null value,
        // stores 0 and so removes the handler.
        LONG handler = (msg->type == JSVALUE_FUNCTION && msg->value) ? *static_cast<const LONG *>(msg->value) : 0;
        LONG *field = row->id == IMAGE_MEMBER_ONCLICK       ? &data->onClick
                      : row->id == IMAGE_MEMBER_ONMOUSEOVER ? &data->onMouseOver
                                                            : &data->onMouseOut;
        *field = handler;
        return 1;
    }
    case IMAGE_MEMBER_SRC:
    case IMAGE_MEMBER_LOWSRC: {
        if (msg->type != JSVALUE_STRING)
            return 0;
        // Built from pointer and length, so the script's text need not end in a zero.
        std::string text(static_cast<const char *>(msg->value), size_t(msg->length));
        const char *base = data->doc ? data->doc->baseURL : nullptr;
        std::string absolute = URL_Join(base, text.c_str());
        // Goes through OM_SET of the object, so a new src starts loading by the same route as any
        // other change. The stored URL is already joined with the document's base.
        SetAttrs(obj, row->id == IMAGE_MEMBER_SRC ? MA_Image_Src : MA_Image_LowSrc, absolute.c_str(), TAG_DONE);
        return 1;
    }
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_FindProperty(IClass *cl, Object *obj, MP_JsFindProperty *msg)
{
    // The answer is the value type from the table, not the value.
    if (const JSPropDesc *row = JSProps_Find(image_properties, msg->name))
        return row->type;
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_ListProperties(IClass *cl, Object *obj, MP_JsListProperties *msg)
{
    // Adds the image's own names before the superclass adds its names to the same collection.
    JS_EnumerateTable(msg->names, image_properties);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_ToPageView(ImageData *data, Msg msg)
{
    // The message is passed on unchanged, so the page view sees it as if it had been sent there.
    // Without a page view the answer is 0.
    Object *view = page_view_of(data);
    return view ? DoMethodA(view, msg) : 0;
}

// The page commands of the image: on its picture's URL.
struct ImagePageOpenNewWindow {
    // These structs are laid over the message the dispatcher receives, so the order and width of
    // their fields must match the arguments the sender passes.
    IPTR MethodID;
    IPTR newWindow;
    IPTR reload;
};
struct ImagePageInfo {
    IPTR MethodID;
    CONST_STRPTR url;
};
struct ImagePageDownload {
    IPTR MethodID;
    CONST_STRPTR url;
    IPTR unused;
    IPTR flag;
};

// MM_Browser_GotoURL's flag for a reload.
constexpr ULONG gotourl_reload = 0x02;


IPTR on_OpenNewWindow(ImageData *data, ImagePageOpenNewWindow *msg)
{
    // A message that does not ask for a new window is not handled here and answers 0.
    if (!msg->newWindow || !data->doc)
        return 0;
    return LinkArea_QueueGotoURL(data->doc->browser, Image_CommandURL(data), nullptr, "_blank",
                                 msg->reload ? gotourl_reload : 0);
}

IPTR on_CopyURL(ImageData *data)
{
    // Answers 1 only if there is a URL and the clipboard accepted it.
    const char *url = Image_CommandURL(data);
    return url && Clipboard_WriteText(url) ? 1 : 0;
}

IPTR on_Download(ImageData *data, ImagePageDownload *msg)
{
    // A URL in the message has precedence; without one the command works on the image's own.
    const char *url = msg->url ? msg->url : Image_CommandURL(data);
    Object *view = page_view_of(data);
    if (!url || !view)
        return 0;
    DoMethod(view, MM_Page_Download, url, IPTR(0), msg->flag);
    return 1;
}

IPTR on_Info(ImageData *data, ImagePageInfo *msg)
{
    const char *url = msg->url ? msg->url : Image_CommandURL(data);
    Object *view = page_view_of(data);
    return url && view ? DoMethod(view, MM_Page_Info, url) : 0;
}

IPTR on_StopLoading(ImageData *data)
{
    // The decode stays attached to the image; only its transfer is told to stop.
    if (data->decode)
        ImgDec_StopTransfer(data->decode);
    return 0;
}

IPTR on_Reload(Object *obj, ImageData *data)
{
    // Releasing the decode invalidates the bitmap, mask and frames taken from it, so those
    // pointers are cleared below before a new decode is opened.
    if (data->decode) {
        ImgDec_ReleaseImage(data->decode);
        data->decode = nullptr;
    }
    Image_FreeScaled(data);
    // With done, failed and the others back at 0, the notices of the new decode are accepted
    // again. The display size is kept, so the page does not jump before the new header is in.
    data->done = 0;
    data->currentFrame = nullptr;
    data->needsScaling = 0;
    data->rowLast = data->rowFirst = 0;
    data->failed = data->hidden = 0;
    data->loopCount = 0;
    data->bitmap = nullptr;
    data->mask = nullptr;
    data->frames = nullptr;
    data->scaledComplete = 0;
    data->animated = 0;
    data->box.flags &= UBYTE(~LAYOUT_FLAG_OWNBACKGROUND);
    // With an empty source nothing will ever report back, so the image is hidden and counted as
    // finished at once. Otherwise the browser would go on waiting for it.
    if (data->src && *data->src) {
        const char *base = data->doc ? data->doc->baseURL : nullptr;
        data->decode = ImgDec_OpenImage(data->src, obj, base);
    } else {
        data->hidden = 1;
        data->done = 1;
        layout_done(data);
    }
    remove_timer(data);
    return 0;
}

IPTR on_MinMax(ImageData *data, Object *obj)
{
    // The decoder may know the size before its header notice has been handled here. Asking it
    // directly gives this layout the true size.
    if (data->decode && !data->bitmap) {
        BitMap *bitmap = nullptr;
        LONG width = 0, height = 0;
        if (ImgDec_GetSize(data->decode, &bitmap, &width, &height) && bitmap != IMGDEC_BITMAP_FAILED) {
            // The aspect rules of the header apply already, so a header
            // replayed below changes nothing and asks for no new layout
            // from inside this one.
            data->realWidth = width;
            data->realHeight = height;
            (void)take_real_size(data);
        }
    }
    // A picture that is already complete (a kept one) is taken at once,
    // without waiting for its queued notices.
    if (data->decode && !data->done && !data->failed && ImgDec_IsComplete(data->decode)) {
        BitMap *bitmap = nullptr;
        LONG width = 0, height = 0;
        if (ImgDec_GetSize(data->decode, &bitmap, &width, &height)) {
            // Sent directly, in the decoder's own order of header, then done. When the queued
            // notices come later, the done or failed flag makes the handlers ignore them.
            DoMethod(obj, MM_ImageDecoder_Header, reinterpret_cast<IPTR>(bitmap), IPTR(width), IPTR(height),
                     reinterpret_cast<IPTR>(ImgDec_GetMask(data->decode)),
                     reinterpret_cast<IPTR>(ImgDec_GetFrames(data->decode)));
            DoMethod(obj, MM_ImageDecoder_Done);
        }
    }
    // Minimum and maximum width are equal, so the image does not stretch or shrink. For a
    // percentage size this is still the figure from before; on_Place settles it.
    LONG width = data->leftMargin + data->rightMargin + data->displayWidth;
    LONG height = data->topMargin + data->bottomMargin + data->displayHeight;
    data->box.minWidth = data->box.maxWidth = data->box.sumWidth = width;
    data->box.minHeight = data->box.offeredHeight = data->box.offeredHeight2 = height;
    return reinterpret_cast<IPTR>(&data->box);
}

// A percentage image gets its size only here: a complete picture is
// scaled to it at once (or shown as it is again), rather than one layout
// late.
void follow_display_size(ImageData *data)
{
    // Applies only to a complete picture with frames; one still decoding is scaled by on_Done.
    AnimFrame *first = first_frame(data);
    if (!first || data->failed || data->hidden || !data->decode || !ImgDec_IsComplete(data->decode))
        return;
    if (data->realWidth == data->displayWidth && data->realHeight == data->displayHeight) {
        if (!data->scaledBitmap)
            return;
        // Back at its real size, the picture no longer needs the scaled bitmap. The bitmap and
        // mask are taken from the first frame again, because the scaled ones are gone.
        Image_FreeScaled(data);
        data->bitmap = first->af_BitMap;
        data->mask = ImgDec_UsesTransparency(data->decode) ? first->af_Mask : nullptr;
        data->needsScaling = 0;
        return;
    }
    data->needsScaling = 1;
    if (Image_Scale(data))
        data->scaledComplete = 1;
}

IPTR on_Place(ImageData *data, LayoutMsg *msg)
{
    if (data->widthMode == 2) {
        // Of 640 offered pixels, 50 percent gives 320. The product is formed in 64 bits so it
        // cannot overflow, and a negative or tiny offer still leaves 1 pixel.
        int64_t width = int64_t(msg->width < 0 ? 0 : msg->width) * data->widthPercent / 100;
        data->displayWidth = LONG(width < 1 ? 1 : width > LAYOUT_MAX_PAGE_SIZE ? LAYOUT_MAX_PAGE_SIZE : width);
    }
    if (data->heightMode == 2) {
        int64_t height = int64_t(msg->height < 0 ? 0 : msg->height) * data->heightPercent / 100;
        data->displayHeight = LONG(height < 1 ? 1 : height > LAYOUT_MAX_PAGE_SIZE ? LAYOUT_MAX_PAGE_SIZE : height);
    }
    if (data->widthMode == 2 || data->heightMode == 2)
        follow_display_size(data);
    // Computed after the percentages, so the box matches the picture as it will be drawn; the
    // margins are added on top.
    data->box.width = data->leftMargin + data->rightMargin + data->displayWidth;
    data->box.height = data->topMargin + data->bottomMargin + data->displayHeight;
    return reinterpret_cast<IPTR>(&data->box);
}

// Adds to a running total that the caller carries from element to element. An image without a
// decode, such as one the loading mode kept back, does not count.
IPTR on_CountPending(ImageData *data, MP_Layout_CountPending *msg)
{
    // A picture that failed or shows nothing is over too: it never
    // completes, and the page would stay loading for ever.
    if (data->decode && !data->failed && !data->hidden && !ImgDec_IsComplete(data->decode) && msg->images)
        ++*msg->images;
    return 0;
}

IPTR on_CollectValue(Object *obj, ImageData *data, MP_Form_Element *msg)
{
    // Only the button that was clicked contributes, and only to its own form. Without a name, or
    // while disabled, it sends nothing.
    if (msg->form != data->form || !data->form || !data->submitting || !data->name ||
        (_flags(obj) & MADF_DISABLED))
        return 0;
    // The name is cut to 100 characters, so with the suffix and the zero it needs 103 bytes. A
    // button named "go" clicked at 12,7 sends go.x=12 and go.y=7.
    char name[112], value[16];
    std::snprintf(name, sizeof name, "%.100s.x", data->name);
    std::snprintf(value, sizeof value, "%d", int(data->clickX));
    DoMethod(data->form, MM_Form_AddField, name, value, SIPTR(-1), nullptr);
    std::snprintf(name, sizeof name, "%.100s.y", data->name);
    std::snprintf(value, sizeof value, "%d", int(data->clickY));
    DoMethod(data->form, MM_Form_AddField, name, value, SIPTR(-1), nullptr);
    return 0;
}

IPTR on_StartAnimation(Object *obj, ImageData *data)
{
    // Starting twice would add the same timer node to the application's list a second time.
    if (!data->currentFrame || data->animRunning)
        return 0;
    data->animRunning = 1;
    data->animTimer.ihn_Object = obj;
    data->animTimer.ihn_Flags = MUIIHNF_TIMER;
    data->animTimer.ihn_Millis = frame_millis(data->currentFrame);
    data->animTimer.ihn_Method = MM_Image_AnimationTick;
    // Without an application no timer is added and timerApp stays null, which remove_timer allows
    // for.
    if (Object *app = _app(obj)) {
        DoMethod(app, MUIM_Application_AddInputHandler, &data->animTimer);
        data->timerApp = app;
    }
    return 0;
}

IPTR on_StopAnimation(Object *obj, ImageData *data)
{
    if (!data->animRunning)
        return 0;
    remove_timer(data);
    // A stopped animation goes back to its first frame, unlike one that has run out of loops, and
    // is redrawn in full.
    data->currentFrame = first_frame(data);
    MUI_Redraw(obj, MADF_DRAWOBJECT);
    return 0;
}

IPTR on_AnimationTick(Object *obj, ImageData *data)
{
    if (!data->animRunning || !data->currentFrame)
        return 0;
    AnimFrame *next = next_frame(data->currentFrame);
    if (!next) {
        // Counts finished passes. With a loop count of 3 the animation ends after the third pass;
        // 0 means it repeats without end.
        ++data->loopCount;
        LONG loops = ImgDec_GetLoopCount(data->decode);
        if (loops != 0 && data->loopCount >= loops) {
            // The last frame stays on screen.
            remove_timer(data);
            // Clearing animated keeps a later activation of the window from starting the finished
            // animation again.
            data->animated = 0;
            return 0;
        }
        next = first_frame(data);
    }
    data->currentFrame = next;
    // The frame moves on even while the image is out of view; only the drawing is left out.
    if (_flags(obj) & MADF_SHOWN) {
        data->frameChanged = 1;
        MUI_Redraw(obj, MADF_DRAWUPDATE);
    }
    // The toolkit reads the interval anew at each run.
    data->animTimer.ihn_Millis = frame_millis(next);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    // The instance data is looked up per method and not up front, since for OM_NEW there is no
    // instance yet.
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_ContextMenuChoice:
        return Image_ContextMenuChoice(data_of(cl, obj), obj, reinterpret_cast<MUIP_ContextMenuChoice *>(msg)->item);
    case MUIM_AskMinMax: return Layout_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_HandleEvent: return on_HandleEvent(cl, obj, reinterpret_cast<MUIP_HandleEvent *>(msg));
    case MUIM_Draw:
        // The superclass goes first, as Image_Draw paints on top of what it leaves.
        DoSuperMethodA(cl, obj, msg);
        return Image_Draw(data_of(cl, obj), obj, ULONG(reinterpret_cast<MUIP_Draw *>(msg)->flags));
    case MUIM_Backfill: return on_Backfill(obj, reinterpret_cast<MUIP_Backfill *>(msg));
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_ContextMenuBuild: return Image_ContextMenuBuild(data_of(cl, obj), obj);
    case MUIM_Show: return on_Show(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MM_ImageDecoder_Done: return on_Done(obj, data_of(cl, obj));
    case MM_ImageDecoder_Header:
        return on_Header(obj, data_of(cl, obj), reinterpret_cast<ImageDecoderHeaderMsg *>(msg));
    case MM_ImageDecoder_Rows: return on_Rows(obj, data_of(cl, obj), reinterpret_cast<ImageDecoderRowsMsg *>(msg));
    case MM_JsGetProperty: return on_GetProperty(cl, obj, reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsSetProperty: return on_SetProperty(cl, obj, reinterpret_cast<MP_JsSetProperty *>(msg));
    case MM_JsFindProperty: return on_FindProperty(cl, obj, reinterpret_cast<MP_JsFindProperty *>(msg));
    case MM_JsListProperties: return on_ListProperties(cl, obj, reinterpret_cast<MP_JsListProperties *>(msg));
    case MM_JsFindByName: return Layout_JsFindSelf(obj, MM_JsFindByName, reinterpret_cast<MP_JsFind *>(msg)->text);
    case MM_Browser_Forward: return on_ToPageView(data_of(cl, obj), msg);
    case MM_Browser_Back: return on_ToPageView(data_of(cl, obj), msg);
    case MM_Element_StopLoading: return on_StopLoading(data_of(cl, obj));
    case MM_Image_Reload: return on_Reload(obj, data_of(cl, obj));
    case MM_Layout_MinMax: return on_MinMax(data_of(cl, obj), obj);
    case MM_Layout_Place: return on_Place(data_of(cl, obj), reinterpret_cast<LayoutMsg *>(msg));
    case MM_Layout_CountPending:
        return on_CountPending(data_of(cl, obj), reinterpret_cast<MP_Layout_CountPending *>(msg));
    case MM_Form_CollectValue:
        return on_CollectValue(obj, data_of(cl, obj), reinterpret_cast<MP_Form_Element *>(msg));
    case MM_Page_LoadBackground: return on_ToPageView(data_of(cl, obj), msg);
    case MM_Page_ViewSource: return on_ToPageView(data_of(cl, obj), msg);
    case MM_Page_OpenNewWindow:
        return on_OpenNewWindow(data_of(cl, obj), reinterpret_cast<ImagePageOpenNewWindow *>(msg));
    case MM_Page_Info: return on_Info(data_of(cl, obj), reinterpret_cast<ImagePageInfo *>(msg));
    case MM_Page_Download: return on_Download(data_of(cl, obj), reinterpret_cast<ImagePageDownload *>(msg));
    case MM_Page_CopyURL: return on_CopyURL(data_of(cl, obj));
    case MM_Image_StartAnimation: return on_StartAnimation(obj, data_of(cl, obj));
    case MM_Image_StopAnimation: return on_StopAnimation(obj, data_of(cl, obj));
    case MM_Image_AnimationTick: return on_AnimationTick(obj, data_of(cl, obj));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// The margin an attribute gives, with the border added (page values clamped).
LONG margin(HTMLTokState *tok, CONST_STRPTR name, LONG border)
{
    LONG value = HTMLTok_GetAttrClamped(tok, name, 0, 0, LAYOUT_MAX_PAGE_SIZE);
    // HSPACE 5 with a border of 2 gives a margin of 7; the border lies inside the margin.
    return value + border > LAYOUT_MAX_PAGE_SIZE ? LAYOUT_MAX_PAGE_SIZE : value + border;
}

}  // namespace

LONG Image_LoadingMode()
{
    // Any setting other than 0 and 2, including a missing one, loads everything. It is read at
    // each call, so a change takes effect with the next load.
    switch (Prefs_GetInt(PREF_GENERAL_IMAGELOADING, 1)) {
    case 0: return IMAGE_LOADING_NONE;
    case 2: return IMAGE_LOADING_MAPS;
    default: return IMAGE_LOADING_ALL;
    }
}

BOOL Image_CreateClass()
{
    // A second call keeps the existing class and answers TRUE.
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(ImageData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void Image_DeleteClass()
{
    // If the deletion is refused, the pointer stays, so the class remains usable and the call can
    // be repeated.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *Image_GetClass() { return g_class; }

Object *Image_New(const HTMLFactoryCall *call)
{
    // The attributes are read from the slots of the document's tokenizer, so this must run while
    // the image's tag is still the current token.
    if (!g_class || !call || !call->doc || !call->doc->tokenizer)
        return nullptr;
    HTMLDoc *doc = call->doc;
    HTMLTokState *tok = doc->tokenizer;
    // A picture inside a link gets a border of 2 unless BORDER says otherwise; elsewhere the
    // default is 0.
    LONG border = HTMLTok_GetAttrClamped(tok, "BORDER", doc->currentLink ? 2 : 0, 0, LAYOUT_MAX_PAGE_SIZE);
    LONG flowKind = HTMLParse_GetFloatKind(doc);
    // Vertical alignment matters only for a picture standing in the line, so a floating one gets
    // none.
    LONG vAlign = flowKind == LAYOUT_FLOW_INLINE ? HTMLParse_GetVAlign(doc, 0) : LAYOUT_VALIGN_NONE;
    CONST_STRPTR src = HTMLTok_GetAttrString(tok, "SRC");
    STRPTR srcURL = src ? HTMLParse_ResolveURL(doc, src) : nullptr;
    CONST_STRPTR lowSrc = HTMLTok_GetAttrString(tok, "LOWSRC");
    STRPTR lowSrcURL = lowSrc ? HTMLParse_ResolveURL(doc, lowSrc) : nullptr;
    CONST_STRPTR width = HTMLTok_GetAttrString(tok, "WIDTH");
    CONST_STRPTR height = HTMLTok_GetAttrString(tok, "HEIGHT");
    CONST_STRPTR name = HTMLTok_GetAttrString(tok, "NAME");
    // The same function builds form image buttons. Only those get the current form and a place in
    // the keyboard cycle.
    const bool formImage = call->tag == HTMLTAG_INPUT;
    const FontStackEntry *font = doc->currentFont;
    // Attributes that may be absent use TAG_IGNORE to drop their entry. A missing SRC is passed as
    // an empty string, so the source still counts as changed and on_Reload can hide the image and
    // report it finished. NAME serves as both form name and script name.
    TagItem tags[] = {
        {MA_Layout_Doc, reinterpret_cast<IPTR>(doc)},
        {MA_FormElement_Form, reinterpret_cast<IPTR>(formImage ? doc->currentForm : nullptr)},
        {MA_FormElement_Name, reinterpret_cast<IPTR>(name)},
        {MA_JsName, reinterpret_cast<IPTR>(name)},
        {MA_Layout_LeftMargin, IPTR(margin(tok, "HSPACE", border))},
        {MA_Layout_RightMargin, IPTR(margin(tok, "HSPACE", border))},
        {MA_Layout_TopMargin, IPTR(margin(tok, "VSPACE", border))},
        {MA_Layout_BottomMargin, IPTR(margin(tok, "VSPACE", border))},
        {MA_Image_Border, IPTR(border)},
        {font && font->font ? IPTR(MUIA_Font) : IPTR(TAG_IGNORE), reinterpret_cast<IPTR>(font ? font->font : nullptr)},
        {MA_Layout_VAlign, IPTR(vAlign)},
        {MA_Layout_FlowKind, IPTR(flowKind)},
        {MA_Image_Alt, reinterpret_cast<IPTR>(HTMLTok_GetAttrString(tok, "ALT"))},
        {MA_Element_Link, reinterpret_cast<IPTR>(doc->currentLink)},
        {MA_Image_LinkVisited, IPTR(doc->currentLinkVisited)},
        {MA_Image_IsMap, IPTR(HTMLTok_GetAttr(tok, "ISMAP", FALSE) ? TRUE : FALSE)},
        {MA_Image_UseMap, reinterpret_cast<IPTR>(HTMLTok_GetAttrString(tok, "USEMAP"))},
        {formImage ? IPTR(MUIA_CycleChain) : IPTR(TAG_IGNORE), TRUE},
        {width ? IPTR(MA_Element_WidthText) : IPTR(TAG_IGNORE), reinterpret_cast<IPTR>(width)},
        {height ? IPTR(MA_Element_HeightText) : IPTR(TAG_IGNORE), reinterpret_cast<IPTR>(height)},
        {MA_Image_LowSrc, reinterpret_cast<IPTR>(lowSrcURL)},
        {MA_Image_Src, reinterpret_cast<IPTR>(srcURL ? srcURL : "")},
        {TAG_DONE, 0},
    };
    return NewObjectA(g_class->mcc_Class, nullptr, tags);
}

BOOL Image_GetInfo(Object *image, ImageInfo *info)
{
    // The class must match exactly, because the instance data is read directly at this class's
    // offset.
    if (!g_class || !image || OCLASS(image) != g_class->mcc_Class || !info)
        return FALSE;
    const ImageData *d = data_of(g_class->mcc_Class, image);
    // Stays -1 when there is no current frame; otherwise it counts from 0, so the third frame
    // gives 2. The strings filled in below still belong to the image.
    LONG index = -1;
    if (d->currentFrame) {
        index = 0;
        for (AnimFrame *f = first_frame(d); f && f != d->currentFrame; f = next_frame(f))
            ++index;
    }
    *info = ImageInfo{d->src,
                      d->altText,
                      d->displayWidth,
                      d->displayHeight,
                      d->realWidth,
                      d->realHeight,
                      d->widthMode,
                      d->heightMode,
                      d->done ? TRUE : FALSE,
                      d->failed ? TRUE : FALSE,
                      d->hidden ? TRUE : FALSE,
                      d->animated ? TRUE : FALSE,
                      d->animRunning ? TRUE : FALSE,
                      d->scaledBitmap ? TRUE : FALSE,
                      d->loopCount,
                      d->animTimer.ihn_Millis,
                      index};
    return TRUE;
}

BOOL Image_PlaceholderText(Object *image, char *buffer, ULONG size)
{
    // A size of 0 is refused, as there would be no room even for the closing zero.
    if (!g_class || !image || OCLASS(image) != g_class->mcc_Class || !buffer || !size)
        return FALSE;
    Image_FormatPlaceholder(data_of(g_class->mcc_Class, image), buffer, size);
    return TRUE;
}
