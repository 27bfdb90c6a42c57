// One AREA of a client-side image map: its shape, the hit test, the
// outline, and the activation of a click.

#include "document/ImageMapAreaClass.h"

#include <cstdint>
#include <cstring>

#include "core/MethodQueue.h"
#include "document/HTMLDoc.h"
#include "document/HTMLParse.h"
#include "document/ImageMapClass.h"
#include "document/LinkAreaClass.h"
#include "document/HTMLTokAttr.h"
#include "platform/base/Latin1.h"
#include "platform/exec/Memory.h"
#include "platform/graphics/RastPort.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"

namespace {

// Turns an AREA tag into an object that can say whether a point lies in its shape, draw that
// shape's outline, and run its scripts or follow its link. The factory reads the tag, makes the
// object and then hands it the COORDS text, from which set_coords builds the point array that the
// hit test and the outline share. Until that has succeeded, hit tests fail and no outline is
// drawn. A click arrives as MUIA_Pressed set and then cleared, and pointer movement through
// ImageMapArea_Hover. The object paints nothing by itself, and its points count from the picture's
// corner, so the outline needs an offset.
struct AreaData {
    LayoutBox box;  // never changed: an area takes no room
    // Borrowed: it is not freed with the area. It may be NULL, and then neither scripts nor
    // navigation have a browser to go to.
    HTMLDoc *doc;
    char *href;
    char *url;  // MA_Link_URL: followed instead of href when set
    char *target;
    char *title;
    char *name;
    ULONG visited;
    ULONG flags;
    // Owned by the area and replaced as a whole by set_coords. It has room for at least two
    // points, so code for rectangles and circles can read points[1].
    ImageMapPoint *points;
    ULONG pointCount;
    // Decides how the points are read: two opposite corners for a rectangle, the centre and then
    // the radius as an x for a circle, the corners in order for a polygon.
    LONG shape;
    BOOL inside;  // the pointer is over the area (told by the image)
    // A release counts as a click only while this is set.
    BOOL pressed;
    // The three handlers are script function numbers, with 0 for none.
    LONG onClick;
    LONG onMouseOver;
    LONG onMouseOut;
};

// NULL until the class is made. The public functions that take an object or make one test it
// first.
MUI_CustomClass *g_class = nullptr;

constexpr ULONG script_object_flag = 0x80;

// The ids are those of the link class, because LinkArea_StoreHandler picks the handler's field by
// them.
const JSPropDesc area_properties[] = {
    {"onclick", JSVALUE_FUNCTION, LINK_MEMBER_ONCLICK},
    {"onmouseover", JSVALUE_FUNCTION, LINK_MEMBER_ONMOUSEOVER},
    {"onmouseout", JSVALUE_FUNCTION, LINK_MEMBER_ONMOUSEOUT},
    {nullptr, 0, 0},
};

AreaData *data_of(IClass *cl, Object *obj) { return static_cast<AreaData *>(INST_DATA(cl, obj)); }

// Commas and blanks count alike and runs of them count once, so "1,,2" holds two numbers, not
// three.
bool is_separator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One number of a COORDS text: a sign and decimal digits; the conversion
// stops at the first other character. Page values are clamped.
LONG parse_number(const char *p)
{
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        // Growth stops at ten digits, far inside 64 bits, while the loop still runs past the
        // digits that remain.
        if (value < 1000000000)
            value = value * 10 + (*p - '0');
        ++p;
    }
    // The limit applies before the sign, so it holds in both directions. A text without digits
    // gives 0, and "12.5" gives 12.
    if (value > LAYOUT_MAX_PAGE_SIZE * 4)
        value = LAYOUT_MAX_PAGE_SIZE * 4;
    return LONG(negative ? -value : value);
}

// The polygon starts at its point of least y, and among those least x,
// keeping the cyclic order.
void rotate_to_top(ImageMapPoint *points, ULONG count)
{
    // With no points or with one, the search leaves this at 0 and nothing is moved.
    ULONG first = 0;
    for (ULONG i = 1; i < count; ++i)
        if (points[i].y < points[first].y || (points[i].y == points[first].y && points[i].x < points[first].x))
            first = i;
    if (first == 0)
        return;
    auto *copy = static_cast<ImageMapPoint *>(AllocVec(sizeof(ImageMapPoint) * count, MEMF_ANY));
    // Without memory the polygon keeps its old start. The hit test does not depend on which corner
    // comes first.
    if (!copy)
        return;
    // For corners A, B, C with B at the top the copy reads B, C, A. The remainder wraps the index
    // back to the start.
    for (ULONG i = 0; i < count; ++i)
        copy[i] = points[(first + i) % count];
    std::memcpy(points, copy, sizeof(ImageMapPoint) * count);
    FreeVec(copy);
}

// Goes through the text twice, to count and then to fill, and frees the old points once the new
// ones are ready. Returns 0 when memory fails. A NULL or empty text leaves two points at zero.
IPTR set_coords(AreaData *data, LONG shape, const char *text)
{
    data->shape = shape;
    // Count the numbers first, so the array is allocated once.
    ULONG numbers = 0;
    for (const char *p = text ? text : ""; *p;) {
        while (*p && is_separator(*p))
            ++p;
        if (!*p)
            break;
        ++numbers;
        while (*p && !is_separator(*p))
            ++p;
    }
    // A circle's radius is the x of its second point, so its third number
    // counts; elsewhere a lone last number is dropped.
    ULONG count = shape == IMAGEMAP_SHAPE_CIRCLE ? (numbers + 1) / 2 : numbers / 2;
    if (count > IMAGEMAP_MAX_POINTS)
        count = IMAGEMAP_MAX_POINTS;
    // The hit test and the outline read two points whatever the text held, and cleared memory
    // makes a missing one zero.
    ULONG slots = count < 2 ? 2 : count;
    auto *points = static_cast<ImageMapPoint *>(AllocVec(sizeof(ImageMapPoint) * slots, MEMF_CLEAR));
    if (!points)
        return 0;
    ULONG index = 0;
    // The limit of count * 2 drops a lone last number and whatever exceeds the maximum; the limit
    // of numbers ends a circle after its radius.
    for (const char *p = text ? text : ""; *p && index < numbers && index < count * 2;) {
        while (*p && is_separator(*p))
            ++p;
        if (!*p)
            break;
        LONG value = parse_number(p);
        // Numbers at even positions are x and those at odd positions y, so "5,6,7,8" gives (5,6)
        // and (7,8).
        if (index % 2 == 0)
            points[index / 2].x = value;
        else
            points[index / 2].y = value;
        ++index;
        while (*p && !is_separator(*p))
            ++p;
    }
    if (shape == IMAGEMAP_SHAPE_POLYGON) {
        // Many pages repeat the first corner at the end. The hit test joins last and first by
        // itself, so "0,0,10,0,10,10,0,0" is kept as three corners.
        if (count > 1 && points[count - 1].x == points[0].x && points[count - 1].y == points[0].y)
            --count;
        rotate_to_top(points, count);
    }
    FreeVec(data->points);
    data->points = points;
    // Matches the least number of slots, so ImageMap_PointInShape does not refuse the shape for
    // want of a second point.
    data->pointCount = count < 2 ? 2 : count;
    return 1;
}

Object *browser_of(const AreaData *data) { return data->doc ? data->doc->browser : nullptr; }

// Returns the script's answer, or 0 when there is no handler or no browser. Callers can therefore
// take 0 as "go on".
IPTR run_handler(Object *obj, AreaData *data, IPTR code, LONG handler)
{
    Object *browser = browser_of(data);
    if (!handler || !browser)
        return 0;
    return DoMethod(browser, MM_Browser_RunScriptEvent, code, IPTR(SIPTR(handler)), obj, 0);
}

// A completed press: onclick, then the download or the queued navigation.
void activate(Object *obj, AreaData *data)
{
    // The press ends before the script runs, so another release reported meanwhile is not taken as
    // a second click.
    data->pressed = FALSE;
    // A non-zero answer from onclick cancels the link.
    if (run_handler(obj, data, SCRIPT_EVENT_CLICK, data->onClick))
        return;
    // A URL set later replaces the tag's HREF without overwriting it; setting it back to NULL
    // brings the HREF back.
    const char *url = data->url ? data->url : data->href;
    if (!url)
        return;
    const char *referrer = data->doc ? data->doc->baseURL : nullptr;
    if (data->flags & LINK_FLAGS_SAVE) {
        // The download manager lives above this layer and takes links'
        // saves; an area is saved the same way.
        LinkArea_Download(url, referrer);
        return;
    }
    // The new-window flag wins over the tag's own TARGET.
    const char *target = (data->flags & LINK_FLAGS_NEWWINDOW) ? "_blank" : data->target;
    (void)LinkArea_QueueGotoURL(browser_of(data), url, referrer, target, GOTOURL_USER);
}

// Serves both creation and later changes. Tags are taken in the order they come, and those not
// known here are skipped, since the superclass gets the same list.
void set_attributes(Object *obj, AreaData *data, const TagItem *tags, bool creating)
{
    // A release elsewhere comes with MUIA_NoNotify: it only ends the press.
    bool quiet = FindTagItem(MUIA_NoNotify, tags) && GetTagData(MUIA_NoNotify, FALSE, tags);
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
        case MA_Link_Visited: data->visited = ULONG(tag->ti_Data); break;
        case MA_Link_Flags: data->flags = ULONG(tag->ti_Data); break;
        // Accepted and dropped, so the tag from the factory has no effect here.
        case MA_Link_AccessKey: break;
        case MUIA_Pressed:
            // At creation there is no press yet, so a value in the first tag list must not start a
            // click.
            if (creating)
                break;
            // One click: onclick runs once, when a press ends over the area.
            if (tag->ti_Data)
                data->pressed = TRUE;
            else if (data->pressed && !quiet)
                activate(obj, data);
            else
                data->pressed = FALSE;
            break;
        case MUIA_Selected:
            // The selection is passed up to the parent, which an object still being made does not
            // have.
            if (!creating)
                if (Object *parent = _parent(obj))
                    DoMethod(parent, MM_Layout_SelectLink, obj, tag->ti_Data);
            break;
        default: break;
        }
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    TagItem tags[] = {
        {MUIA_CustomBackfill, TRUE},
        {MUIA_FillArea, FALSE},
        {MUIA_CycleChain, TRUE},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    muiAreaData(obj)->mad_Flags |= script_object_flag;
    // Runs after the superclass has made the object, because the instance data does not exist
    // before that.
    set_attributes(obj, data_of(cl, obj), msg->ops_AttrList, true);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    AreaData *data = data_of(cl, obj);
    // Calls still queued for this object would otherwise be delivered to freed memory.
    MethodQueue_Forget(obj);
    // These are the strings the area owns; a new copied text has to join this list or it leaks.
    for (char **field : {&data->href, &data->target, &data->title, &data->name, &data->url})
        Layout_FreeString(field);
    FreeVec(data->points);
    data->points = nullptr;
    // Comes last, since the superclass frees the memory that data points into.
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    set_attributes(obj, data_of(cl, obj), msg->ops_AttrList, false);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// The texts are the area's own, not copies, and stay valid until the attribute is set again or the
// area is disposed of. Other attributes go to the superclass.
IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    AreaData *data = data_of(cl, obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MA_Layout_Box: *store = reinterpret_cast<IPTR>(&data->box); return TRUE;
    case MA_Link_Title: *store = reinterpret_cast<IPTR>(data->title); return TRUE;
    case MA_Link_Name: *store = reinterpret_cast<IPTR>(data->name); return TRUE;
    case MA_Link_Href: *store = reinterpret_cast<IPTR>(data->href); return TRUE;
    case MA_Link_Target: *store = reinterpret_cast<IPTR>(data->target); return TRUE;
    case MA_JsClassName: *store = reinterpret_cast<IPTR>("Area"); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// Only the three handlers can be stored here; any other name is left to the superclass.
IPTR on_SetProperty(IClass *cl, Object *obj, MP_JsSetProperty *msg)
{
    AreaData *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(area_properties, msg->name);
    if (!row)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    return LinkArea_StoreHandler(msg, row->id, &data->onClick, &data->onMouseOver, &data->onMouseOut);
}

// Answers with the property's type, which tells the script side that the name exists.
IPTR on_FindProperty(IClass *cl, Object *obj, MP_JsFindProperty *msg)
{
    if (const JSPropDesc *row = JSProps_Find(area_properties, msg->name))
        return row->type;
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// The own names go in first, then the superclass adds its names to the same list.
IPTR on_ListProperties(IClass *cl, Object *obj, MP_JsListProperties *msg)
{
    JS_EnumerateTable(msg->names, area_properties);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Box(IClass *cl, Object *obj) { return reinterpret_cast<IPTR>(&data_of(cl, obj)->box); }

// Returns the object itself on a hit, so the caller has the area found without asking again.
IPTR on_HitTest(IClass *cl, Object *obj, MP_ImageMap_HitTest *msg)
{
    AreaData *data = data_of(cl, obj);
    if (!data->points)
        return 0;
    return ImageMap_PointInShape(data->shape, data->points, data->pointCount, LONG(msg->x), LONG(msg->y))
               ? reinterpret_cast<IPTR>(obj)
               : 0;
}

IPTR on_SetCoords(IClass *cl, Object *obj, MP_ImageMapArea_SetCoords *msg)
{
    LONG shape = LONG(msg->shape);
    // An unknown shape becomes a rectangle, so the code that follows has three cases to deal with.
    if (shape != IMAGEMAP_SHAPE_CIRCLE && shape != IMAGEMAP_SHAPE_POLYGON)
        shape = IMAGEMAP_SHAPE_RECT;
    return set_coords(data_of(cl, obj), shape, msg->coords);
}

// Lines in complement mode with a dash: drawn twice, the picture is back.
IPTR on_DrawOutline(IClass *cl, Object *obj, MP_ImageMapArea_DrawOutline *msg)
{
    AreaData *data = data_of(cl, obj);
    RastPort *rp = _rp(obj);
    if (!rp || !data->points)
        return 0;
    const LONG dx = LONG(msg->dx), dy = LONG(msg->dy);
    const ImageMapPoint *p = data->points;
    SetAPen(rp, 255);
    SetDrMd(rp, COMPLEMENT);
    SetDrPt(rp, 0xCCCC);
    switch (data->shape) {
    case IMAGEMAP_SHAPE_RECT: {
        // The page may give the corners in either order, so they are sorted here as in the hit
        // test.
        LONG left = p[0].x < p[1].x ? p[0].x : p[1].x, right = p[0].x < p[1].x ? p[1].x : p[0].x;
        LONG top = p[0].y < p[1].y ? p[0].y : p[1].y, bottom = p[0].y < p[1].y ? p[1].y : p[0].y;
        Move(rp, left + dx, top + dy);
        // The lines stay one pixel short of the right and bottom coordinates: "10,10,30,20" is
        // drawn from column 10 to 29 and from row 10 to 19.
        Draw(rp, right - 1 + dx, top + dy);
        Draw(rp, right - 1 + dx, bottom - 1 + dy);
        Draw(rp, left + dx, bottom - 1 + dy);
        Draw(rp, left + dx, top + dy);
        break;
    }
    case IMAGEMAP_SHAPE_CIRCLE: {
        // The ellipse needs a positive radius. The hit test squares it, so a negative one covers
        // the same circle there.
        LONG r = p[1].x < 0 ? -p[1].x : p[1].x;
        DrawEllipse(rp, p[0].x + dx, p[0].y + dy, r, r);
        break;
    }
    default:
        Move(rp, p[0].x + dx, p[0].y + dy);
        for (ULONG i = 1; i < data->pointCount; ++i)
            Draw(rp, p[i].x + dx, p[i].y + dy);
        break;
    }
    // The RastPort is shared, so pattern and mode are put back, or later drawing would come out
    // dashed and inverted.
    SetDrPt(rp, 0xFFFF);
    SetDrMd(rp, JAM1);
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
    case MUIM_GoActive: return 0;
    // Keeps the superclass from painting over the picture; the outline is drawn on request.
    case MUIM_Draw: return 0;
    case MM_JsSetProperty: return on_SetProperty(cl, obj, reinterpret_cast<MP_JsSetProperty *>(msg));
    case MM_JsFindProperty: return on_FindProperty(cl, obj, reinterpret_cast<MP_JsFindProperty *>(msg));
    case MM_JsListProperties: return on_ListProperties(cl, obj, reinterpret_cast<MP_JsListProperties *>(msg));
    case MM_Layout_MinMax: return on_Box(cl, obj);
    case MM_Layout_Place: return on_Box(cl, obj);
    case MM_ImageMap_HitTest: return on_HitTest(cl, obj, reinterpret_cast<MP_ImageMap_HitTest *>(msg));
    case MM_ImageMapArea_SetCoords:
        return on_SetCoords(cl, obj, reinterpret_cast<MP_ImageMapArea_SetCoords *>(msg));
    case MM_ImageMapArea_DrawOutline:
        return on_DrawOutline(cl, obj, reinterpret_cast<MP_ImageMapArea_DrawOutline *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// Twice the signed area of (a, b, c): which side of a-b c lies on.
int64_t cross(const ImageMapPoint &a, const ImageMapPoint &b, LONG x, LONG y)
{
    // The differences are taken in 64 bits, so the products cannot overflow. For a = (0,0), b =
    // (10,0) and the point (5,5) the result is 10 * 5 - 0 * 5 = 50; zero means the point is on the
    // line.
    return (int64_t(b.x) - a.x) * (int64_t(y) - a.y) - (int64_t(b.y) - a.y) * (int64_t(x) - a.x);
}

bool on_segment(const ImageMapPoint &a, const ImageMapPoint &b, LONG x, LONG y)
{
    // Being on the endless line is not enough: for the edge from (0,0) to (10,0) the point (15,0)
    // also gives zero, and the range test below rejects it.
    if (cross(a, b, x, y) != 0)
        return false;
    return x >= (a.x < b.x ? a.x : b.x) && x <= (a.x < b.x ? b.x : a.x) && y >= (a.y < b.y ? a.y : b.y) &&
           y <= (a.y < b.y ? b.y : a.y);
}

}  // namespace

BOOL ImageMap_PointInPolygon(const ImageMapPoint *points, ULONG count, LONG x, LONG y)
{
    if (!points || count == 0)
        return FALSE;
    // The edges belong to the polygon, as a rectangle's do; inside them
    // the even-odd rule with half-open edges, so a vertex level with the
    // point is crossed once.
    bool inside = false;
    // j trails i by one and starts at the last corner, so the closing edge is tested without a
    // repeated point. With a single corner only that very point is a hit.
    for (ULONG i = 0, j = count - 1; i < count; j = i++) {
        const ImageMapPoint &a = points[i], &b = points[j];
        if (on_segment(a, b, x, y))
            return TRUE;
        // An edge from y 0 to y 10 counts for 0 to 9 and not for 10, where the next edge takes
        // over. Level edges do not count at all.
        if ((a.y > y) != (b.y > y)) {
            // x of the edge at y, compared without division: the sign of the
            // cross product tells which side the point is on.
            int64_t side = cross(b, a, x, y);
            // Only edges to the right of the point toggle. In a square from 0 to 10 the point
            // (5,5) gives 50 for a right edge with a at the bottom, so it counts, and -50 for such
            // a left edge, so it does not: one toggle, inside. The sign turns round when the edge
            // runs the other way.
            if ((a.y > b.y) ? side > 0 : side < 0)
                inside = !inside;
        }
    }
    return inside ? TRUE : FALSE;
}

BOOL ImageMap_PointInShape(LONG shape, const ImageMapPoint *points, ULONG count, LONG x, LONG y)
{
    if (!points || count < 2)
        return FALSE;
    switch (shape) {
    case IMAGEMAP_SHAPE_CIRCLE: {
        int64_t dx = int64_t(x) - points[0].x, dy = int64_t(y) - points[0].y, r = points[1].x;
        // Squares are compared, so no root is needed. With centre (50,40) and radius 30 the point
        // (68,64) gives 324 + 576 = 900, which equals 30 * 30 and is still inside.
        return dx * dx + dy * dy <= r * r ? TRUE : FALSE;
    }
    case IMAGEMAP_SHAPE_POLYGON: return ImageMap_PointInPolygon(points, count, x, y);
    default: {
        // Corners in either order.
        LONG left = points[0].x < points[1].x ? points[0].x : points[1].x;
        LONG right = points[0].x < points[1].x ? points[1].x : points[0].x;
        LONG top = points[0].y < points[1].y ? points[0].y : points[1].y;
        LONG bottom = points[0].y < points[1].y ? points[1].y : points[0].y;
        // The four edges belong to the rectangle, so one with equal corners still covers a single
        // pixel.
        return x >= left && x <= right && y >= top && y <= bottom ? TRUE : FALSE;
    }
    }
}

// May be called again: an existing class is kept.
BOOL ImageMapArea_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(AreaData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void ImageMapArea_DeleteClass()
{
    // The pointer is cleared only when the class is really gone. If the toolkit refuses, because
    // objects still exist, it stays valid for them.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *ImageMapArea_GetClass() { return g_class; }

BOOL ImageMapArea_GetPoints(Object *area, LONG *shape, const ImageMapPoint **points, ULONG *count)
{
    // The class must match exactly, since the instance data is found by this class's offset and
    // would be foreign memory in another object.
    if (!g_class || !area || OCLASS(area) != g_class->mcc_Class)
        return FALSE;
    AreaData *data = data_of(g_class->mcc_Class, area);
    if (shape)
        *shape = data->shape;
    if (points)
        *points = data->points;
    if (count)
        *count = data->pointCount;
    return TRUE;
}

IPTR ImageMapArea_Hover(Object *area, BOOL inside)
{
    if (!g_class || !area || OCLASS(area) != g_class->mcc_Class)
        return 0;
    AreaData *data = data_of(g_class->mcc_Class, area);
    // The pointer may be reported many times at the same place; a handler runs only when the state
    // changes.
    if (data->inside == inside)
        return 0;
    // Stored before the script runs, so a repeated report from within the handler does not start
    // it again.
    data->inside = inside;
    return inside ? run_handler(area, data, SCRIPT_EVENT_MOUSEOVER, data->onMouseOver)
                  : run_handler(area, data, SCRIPT_EVENT_MOUSEOUT, data->onMouseOut);
}

// NULL does not always mean failure: a DEFAULT area leaves its link with the map and makes no
// object, and one without COORDS is dropped.
Object *ImageMapArea_New(const HTMLFactoryCall *call)
{
    if (!g_class || !call || !call->doc || !call->doc->tokenizer)
        return nullptr;
    HTMLDoc *doc = call->doc;
    HTMLTokState *tok = doc->tokenizer;
    CONST_STRPTR href = HTMLTok_GetAttrString(tok, "HREF");
    CONST_STRPTR shapeText = HTMLTok_GetAttrString(tok, "SHAPE");
    CONST_STRPTR target = HTMLTok_GetAttrString(tok, "TARGET");
    if (!target)
        target = doc->defaultTarget;
    STRPTR url = HTMLParse_ResolveURL(doc, href);
    if (shapeText && Stricmp(shapeText, "DEFAULT") == 0) {
        // TAG_IGNORE drops the target pair when there is none, so a NULL is not written over the
        // map's target. Outside a map the link has nowhere to go and is dropped.
        if (doc->currentMap)
            SetAttrs(doc->currentMap, MA_ImageMap_DefaultURL, url, target ? IPTR(MA_ImageMap_DefaultTarget) : IPTR(TAG_IGNORE),
                     target, TAG_DONE);
        return nullptr;
    }
    CONST_STRPTR coords = HTMLTok_GetAttrString(tok, "COORDS");
    if (!coords)
        return nullptr;
    // Stays the shape when SHAPE is missing or not known.
    LONG shape = IMAGEMAP_SHAPE_RECT;
    if (shapeText && Stricmp(shapeText, "CIRCLE") == 0)
        shape = IMAGEMAP_SHAPE_CIRCLE;
    else if (shapeText && (Stricmp(shapeText, "POLY") == 0 || Stricmp(shapeText, "POLYGON") == 0))
        shape = IMAGEMAP_SHAPE_POLYGON;
    Object *area = NewObject(g_class->mcc_Class, nullptr, MA_Layout_Doc, reinterpret_cast<IPTR>(doc), MA_Link_Name,
                             HTMLTok_GetAttrString(tok, "NAME"), MA_Link_Target, target, MA_Link_Title,
                             HTMLTok_GetAttrString(tok, "ALT"), MA_Link_Href, url, MA_Link_AccessKey,
                             HTMLTok_GetAttrString(tok, "ACCESSKEY"), TAG_DONE);
    // The coordinates are not an attribute, so they need this second step. An area without points
    // could never be hit, so it is disposed of when memory fails.
    if (area && !DoMethod(area, MM_ImageMapArea_SetCoords, IPTR(shape), coords)) {
        DisposeObject(area);
        return nullptr;
    }
    return area;
}
