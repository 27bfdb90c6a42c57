// The frameset: a layout group whose children are frames and framesets,
// laid out in a grid of columns and rows.

#include "document/FramesetClass.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "document/LayoutGroupClass.h"
#include "platform/exec/Memory.h"
#include "platform/exec/Pool.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "script/JSObject.h"

namespace {

// Null until FramesetClass_Create succeeds; while it is null, Frameset_Is answers FALSE and
// Frameset_New answers NULL.
MUI_CustomClass *g_class = nullptr;

struct FrameSlot {
    Object *object;
    LayoutBox *box;
};

struct FramesetData {
    char *colsText;
    char *rowsText;
    LONG frameBorder;
    LONG gap;
    // The layout records, from MinMax to the end of the following Place.
    APTR pool;
    FrameSlot *frames;   // columns * rows slots, row by row; empty ones NULL
    FramesetEntry *colEntries, *rowEntries;
    LONG *colSizes, *rowSizes;  // the children's minimum, then the final size
    LONG columns, rows;
};

FramesetData *data_of(IClass *cl, Object *obj) { return static_cast<FramesetData *>(INST_DATA(cl, obj)); }

// Clamps to 0..LAYOUT_MAX_PAGE_SIZE while the value still has 64 bits, so the sums of sizes and
// gaps built by the callers cannot wrap when they are narrowed to LONG.
LONG page_size(int64_t value)
{
    return LONG(value < 0 ? 0 : value > LAYOUT_MAX_PAGE_SIZE ? LAYOUT_MAX_PAGE_SIZE : value);
}

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Frames, entries and sizes all live in the pool, so their pointers must be cleared together with
// it. on_Place tests frames for NULL to learn whether on_MinMax left a usable layout.
void free_layout(FramesetData *data)
{
    DeletePool(data->pool);
    data->pool = nullptr;
    data->frames = nullptr;
    data->colEntries = data->rowEntries = nullptr;
    data->colSizes = data->rowSizes = nullptr;
    data->columns = data->rows = 0;
}

// Asks for at least one element, so a count of 0 still gives a real block. The pool is made with
// MEMF_CLEAR, which is why unused frame slots read as NULL without further work.
template <typename T>
T *pool_array(APTR pool, LONG count)
{
    return static_cast<T *>(AllocPooled(pool, IPTR(std::max<LONG>(count, 1)) * sizeof(T)));
}

// Shared by on_New and on_Set. It only stores values: the texts are parsed in the next on_MinMax,
// so a change shows from that layout on. Tags not listed here are skipped, and both callers also
// hand the list to the superclass.
void set_attributes(FramesetData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        auto text = reinterpret_cast<const char *>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MA_Frameset_Cols: Layout_ReplaceString(&data->colsText, text); break;
        case MA_Frameset_Rows: Layout_ReplaceString(&data->rowsText, text); break;
        case MA_Frameset_Spacing: data->frameBorder = LONG(tag->ti_Data); break;
        // Read as a signed value, so a negative border becomes a gap of 0 rather than a huge one.
        case MA_Frameset_Border: data->gap = page_size(SIPTR(tag->ti_Data)); break;
        default: break;
        }
    }
}

// One list (COLS or ROWS) into the pool: entries and zeroed sizes, pixel
// entries starting at their number.
bool parse_list(APTR pool, const char *text, FramesetEntry **entries, LONG **sizes, LONG *count)
{
    // The first pass only counts, so that the arrays can be sized; the second fills them. The
    // limit given here also keeps the count within the fixed arrays of Frameset_Distribute.
    LONG n = Frameset_ParseSizes(text, nullptr, FRAMESET_MAX_ENTRIES);
    *entries = pool_array<FramesetEntry>(pool, n);
    *sizes = pool_array<LONG>(pool, n);
    if (!*entries || !*sizes)
        return false;
    *count = Frameset_ParseSizes(text, *entries, n);
    // Percentage and relative entries start at 0 and grow only by what their children need. The
    // list "100,*" starts as 100 and 0.
    for (LONG i = 0; i < *count; ++i)
        (*sizes)[i] = (*entries)[i].kind == FRAMESET_KIND_PIXELS ? (*entries)[i].number : 0;
    return true;
}

// The superclass gets the flow kind first and then the caller's tags through TAG_MORE. Our own
// attributes must wait until it has returned, because the instance data exists only once the
// object has been made.
IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    TagItem tags[] = {
        {MA_Layout_FlowKind, LAYOUT_FLOW_BLOCKSTART},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    set_attributes(data_of(cl, obj), msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

// The strings and the pool must go before the superclass call, since that call frees the instance
// data that points to them.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    FramesetData *data = data_of(cl, obj);
    Layout_FreeString(&data->colsText);
    Layout_FreeString(&data->rowsText);
    free_layout(data);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    set_attributes(data_of(cl, obj), msg->ops_AttrList);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

struct MP_JsFind {
    IPTR MethodID;
    const char *name;
};

// The first child that answers the name.
IPTR on_JsFindByName(Object *obj, Msg msg)
{
    // The message is passed on unchanged, so a nested frameset runs the same search over its own
    // children. The search therefore goes depth first, in the order of the children.
    for (const LayoutItem *item = LayoutGroup_FirstItem(obj); item; item = LayoutGroup_NextItem(item))
        if (item->child)
            if (IPTR found = DoMethodA(item->child, msg))
                return found;
    return 0;
}

// First half of a layout: parses both lists, measures the children and raises each column and row
// to the largest minimum found in it. The records stay in the pool for on_Place; starting with
// free_layout drops those of an earlier measurement that was not followed by a Place.
IPTR on_MinMax(IClass *cl, Object *obj, LayoutMsg *msg)
{
    FramesetData *data = data_of(cl, obj);
    LayoutBox *box = Layout_GetBox(obj);
    free_layout(data);
    data->pool = CreatePool(MEMF_CLEAR, 2048, 1024);
    // A missing text counts as "*", so a frameset with only ROWS gets a single column over the
    // full width. The chain stops at the first failure, and the frame array comes last because its
    // size needs both counts.
    if (!data->pool ||
        !parse_list(data->pool, data->colsText ? data->colsText : "*", &data->colEntries, &data->colSizes,
                    &data->columns) ||
        !parse_list(data->pool, data->rowsText ? data->rowsText : "*", &data->rowEntries, &data->rowSizes,
                    &data->rows) ||
        !(data->frames = pool_array<FrameSlot>(data->pool, data->columns * data->rows))) {
        // Clears whatever part was built, so the next on_Place finds no frames and leaves the
        // children alone.
        free_layout(data);
        return reinterpret_cast<IPTR>(box);
    }
    LONG slots = data->columns * data->rows, i = 0;
    // The index counts children, not list items, so an item without a child uses up no slot.
    for (const LayoutItem *item = LayoutGroup_FirstItem(obj); item && i < slots; item = LayoutGroup_NextItem(item)) {
        if (!item->child)
            continue;
        LayoutBox *child = Layout_MinMax(item->child, LONG(msg->width), LONG(msg->height), LONG(msg->width));
        // A child that gives no box still uses up its slot, which stays empty; the children after
        // it keep their grid positions.
        if (child) {
            data->frames[i] = {item->child, child};
            // Slots are filled row by row: with 3 columns, the child with index 4 goes to column 1
            // (4 % 3) of row 1 (4 / 3), both counted from 0.
            LONG &column = data->colSizes[i % data->columns];
            LONG &row = data->rowSizes[i / data->columns];
            column = std::max(column, child->minWidth);
            row = std::max(row, child->minHeight);
        }
        ++i;
    }
    // There is one gap fewer than there are entries: 3 columns with a gap of 5 need 10 pixels
    // beside their own widths.
    int64_t width = int64_t(data->columns - 1) * data->gap, height = int64_t(data->rows - 1) * data->gap;
    for (LONG c = 0; c < data->columns; ++c)
        width += data->colSizes[c];
    for (LONG r = 0; r < data->rows; ++r)
        height += data->rowSizes[r];
    box->minWidth = page_size(width);
    box->minHeight = page_size(height);
    box->maxWidth = box->sumWidth = LONG(msg->width);
    box->offeredHeight = box->offeredHeight2 = LONG(msg->height);
    return reinterpret_cast<IPTR>(box);
}

// Second half of a layout: turns the minimums into final sizes, places each child at its grid
// position and frees the records. Each Place thus uses up one on_MinMax; another without a new
// measurement moves nothing.
IPTR on_Place(IClass *cl, Object *obj, LayoutMsg *msg)
{
    FramesetData *data = data_of(cl, obj);
    LayoutBox *box = Layout_GetBox(obj);
    box->flags &= UBYTE(~LAYOUT_FLAG_NEEDSLAYOUT);
    if (!data->frames) {
        free_layout(data);
        return reinterpret_cast<IPTR>(box);
    }
    // The same array serves as minimum and result. That works because Frameset_Distribute reads
    // each minimum once, just before it writes the size with the same index.
    Frameset_Distribute(data->colEntries, data->colSizes, data->columns, LONG(msg->width), data->gap,
                        data->colSizes);
    Frameset_Distribute(data->rowEntries, data->rowSizes, data->rows, LONG(msg->height), data->gap,
                        data->rowSizes);
    int64_t y = 0;
    for (LONG r = 0; r < data->rows; ++r) {
        int64_t x = 0;
        for (LONG c = 0; c < data->columns; ++c) {
            const FrameSlot &slot = data->frames[r * data->columns + c];
            if (slot.object) {
                LayoutBox *child = Layout_Place(slot.object, data->colSizes[c], data->rowSizes[r], data->colSizes[c]);
                if (child) {
                    child->x = page_size(x);
                    child->y = page_size(y);
                }
            }
            // Advances past empty slots too, so the frames after one stay in their columns.
            x += data->colSizes[c] + data->gap;
        }
        y += data->rowSizes[r] + data->gap;
    }
    box->width = LONG(msg->width);
    box->height = LONG(msg->height);
    free_layout(data);
    return reinterpret_cast<IPTR>(box);
}

// Walks the children in order and recurses into nested framesets with the same counter. Two
// unnamed frames followed by a nested frameset holding another give unnamed0, unnamed1 and
// unnamed2.
IPTR on_FillFrames(Object *obj, MP_Frameset_FillFrames *msg)
{
    LONG own = 0;
    LONG *counter = msg->counter ? msg->counter : &own;
    JSPropertyList *list = msg->array ? JSObject_PropertyList(msg->array) : nullptr;
    for (const LayoutItem *item = LayoutGroup_FirstItem(obj); item; item = LayoutGroup_NextItem(item)) {
        if (!item->child)
            continue;
        if (Frameset_Is(item->child)) {
            DoMethod(item->child, MM_Frameset_FillFrames, msg->array, counter);
            continue;
        }
        if (!list)
            continue;
        IPTR name = 0;
        std::string key;
        // An empty name counts as no name. The counter moves only for such frames, so named ones
        // leave no holes in the numbering.
        if (GetAttr(MA_JsName, item->child, &name) && name && *reinterpret_cast<const char *>(name))
            key = reinterpret_cast<const char *>(name);
        else
            key = "unnamed" + std::to_string((*counter)++);
        (void)JS_SetProperty(list, key.c_str(), static_cast<JSObject *>(item->child));
    }
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    // The name search, both layout methods and the frame filling replace the superclass's handling
    // entirely; creation, disposal and setting also call it.
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case MM_JsFindByName: return on_JsFindByName(obj, msg);
    case MM_Layout_MinMax: return on_MinMax(cl, obj, reinterpret_cast<LayoutMsg *>(msg));
    case MM_Layout_Place: return on_Place(cl, obj, reinterpret_cast<LayoutMsg *>(msg));
    case MM_Frameset_FillFrames: return on_FillFrames(obj, reinterpret_cast<MP_Frameset_FillFrames *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

// With entries NULL it only counts, which lets a caller size its array first. An empty text still
// gives one entry, and a trailing comma adds one: "50%," is 50 percent and then a 1-pixel entry.
LONG Frameset_ParseSizes(const char *text, FramesetEntry *entries, LONG max)
{
    if (!text)
        text = "*";
    LONG count = 1;
    for (const char *p = text; *p && count < max; ++p)
        count += *p == ',';
    if (!entries)
        return count;
    const char *p = text;
    for (LONG i = 0; i < count; ++i) {
        const char *q = p;
        while (is_blank(*q))
            ++q;
        bool negative = *q == '-';
        if (*q == '-' || *q == '+')
            ++q;
        int64_t number = 0;
        // Once the number is above the page limit, further digits are read but no longer added.
        // This keeps a long digit string from overflowing, and page_size then cuts the value to
        // the limit.
        for (; *q >= '0' && *q <= '9'; ++q)
            if (number <= LAYOUT_MAX_PAGE_SIZE)
                number = number * 10 + (*q - '0');
        // Nothing is narrower than a pixel.
        LONG value = negative || number == 0 ? 1 : page_size(number);
        q = p;
        while (is_blank(*q))
            ++q;
        while (*q >= '0' && *q <= '9')
            ++q;
        while (is_blank(*q))
            ++q;
        // The character after the number decides the kind: "25%, 100, *" gives 25 percent, 100
        // pixels and a relative entry of number 1.
        entries[i].kind = *q == '%' ? FRAMESET_KIND_PERCENT : *q == '*' ? FRAMESET_KIND_RELATIVE : FRAMESET_KIND_PIXELS;
        entries[i].number = value;
        // Whatever follows the unit is skipped up to the next comma, so "20%x" still counts as 20
        // percent.
        while (*p && *p != ',')
            ++p;
        if (*p == ',')
            ++p;
    }
    return count;
}

// Starts each entry at its minimum, then shrinks pixel entries if the sum is too large, or grows
// percentage and then relative entries if room is left. For 600 pixels, a gap of 10 and
// "100,25%,*" with no child minimums, 580 are usable: the sizes become 100, 145 and 335.
void Frameset_Distribute(const FramesetEntry *entries, const LONG *minimum, LONG count, LONG total, LONG gap,
                         LONG *size)
{
    if (count <= 0)
        return;
    int64_t usable = int64_t(total) - int64_t(gap) * (count - 1);
    int64_t sum = int64_t(gap) * (count - 1);
    // Fixed arrays on the stack, so count must not exceed FRAMESET_MAX_ENTRIES.
    LONG target[FRAMESET_MAX_ENTRIES];
    bool active[FRAMESET_MAX_ENTRIES];
    LONG pixels = 0, percents = 0, relatives = 0;
    for (LONG i = 0; i < count; ++i) {
        size[i] = minimum[i];
        target[i] = size[i];
        if (entries[i].kind == FRAMESET_KIND_PERCENT)
            target[i] = page_size(std::max<int64_t>(usable * entries[i].number / 100, size[i]));
        sum += size[i];
        active[i] = true;
        pixels += entries[i].kind == FRAMESET_KIND_PIXELS;
        percents += entries[i].kind == FRAMESET_KIND_PERCENT;
        relatives += entries[i].kind == FRAMESET_KIND_RELATIVE;
    }
    int64_t rest = total - sum;
    // Too little room: the pixel entries shrink a pixel a round, not below 1.
    while (pixels && rest < 0) {
        // The room is tested only between rounds, so pixel entries still above 1 lose equally.
        // Percentage and relative entries keep their minimums here; if those alone do not fit, the
        // result stays wider than total.
        for (LONG i = 0; i < count; ++i) {
            if (entries[i].kind != FRAMESET_KIND_PIXELS || !active[i])
                continue;
            if (size[i] > 1) {
                --size[i];
                ++rest;
            } else {
                // An entry at 1 pixel leaves the count; when the last one has left, the loop ends
                // even though room is still short.
                active[i] = false;
                --pixels;
            }
        }
    }
    for (LONG i = 0; i < count; ++i)
        active[i] = true;
    // Room left: the percentage entries grow a pixel a round to their target.
    while (percents && rest > 0) {
        for (LONG i = 0; i < count; ++i) {
            if (entries[i].kind != FRAMESET_KIND_PERCENT || !active[i])
                continue;
            if (size[i] < target[i]) {
                ++size[i];
                --rest;
            } else {
                // An entry at its target drops out, so the loop ends once all have arrived and the
                // remaining room goes to the relative entries.
                active[i] = false;
                --percents;
            }
        }
    }
    // The share is added to each entry's minimum. With 100 pixels left and 3 relative entries,
    // each gains 33 and one pixel stays unused.
    if (relatives && rest > 0)
        for (LONG i = 0; i < count; ++i)
            if (entries[i].kind == FRAMESET_KIND_RELATIVE)
                size[i] = page_size(size[i] + rest / relatives);
}

BOOL FramesetClass_Create()
{
    // A second call keeps the existing class. LayoutGroupClass must already exist, as it is the
    // superclass.
    if (!g_class && LayoutGroupClass_Get())
        g_class =
            MUI_CreateCustomClass(nullptr, nullptr, LayoutGroupClass_Get(), sizeof(FramesetData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void FramesetClass_Delete()
{
    // The pointer is kept when the class cannot be deleted, so existing framesets are still
    // recognised and a later call can try again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *FramesetClass_Get() { return g_class; }

// Matches the exact class only; an object of a subclass would not count as a frameset.
BOOL Frameset_Is(Object *obj) { return g_class && obj && OCLASS(obj) == g_class->mcc_Class ? TRUE : FALSE; }

BOOL Frameset_GetInfo(Object *frameset, FramesetInfo *info)
{
    if (!Frameset_Is(frameset))
        return FALSE;
    // The texts handed out are the object's own strings, not copies, so they are valid only until
    // the attributes change or the object is disposed of.
    FramesetData *data = data_of(g_class->mcc_Class, frameset);
    *info = FramesetInfo{data->colsText, data->rowsText, data->gap, data->frameBorder};
    return TRUE;
}

Object *Frameset_New(const HTMLFactoryCall *call)
{
    if (!g_class || !call->frameset)
        return nullptr;
    const HTMLFramesetSpec &spec = *call->frameset;
    // Zero margins fit on_Place, which lays the grid out from 0,0 over the whole offered width and
    // height.
    return NewObject(g_class->mcc_Class, nullptr, MA_Layout_Doc, call->doc, MA_Layout_LeftMargin, 0,
                     MA_Layout_RightMargin, 0, MA_Layout_TopMargin, 0, MA_Layout_BottomMargin, 0, MA_Layout_BgColor,
                     spec.borderColor, MA_Frameset_Cols, spec.cols, MA_Frameset_Rows, spec.rows, MA_Frameset_Spacing,
                     spec.frameBorder, MA_Frameset_Border, spec.border, TAG_DONE);
}
