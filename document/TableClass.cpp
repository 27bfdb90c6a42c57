// The table: a layout group whose children are its cells.

#include "document/TableClass.h"

#include "document/Color.h"
#include "document/HTMLTokAttr.h"
#include "document/LayoutGroupClass.h"
#include "document/TableData.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"

namespace {

// Registers one MUI class on top of the layout group's class and routes its methods. The
// dispatcher hands the two layout passes to Table_MinMax and Table_Place and lets everything it
// doesn't handle fall through to the superclass. The instance data holds the table's figures
// beside the layout records that the first pass allocates and the second frees. The class can only
// be made once LayoutGroupClass exists, and until then Table_New answers NULL.
MUI_CustomClass *g_class = nullptr;

TableData *data_of(IClass *cl, Object *obj) { return static_cast<TableData *>(INST_DATA(cl, obj)); }

// Reads the tag data as signed, so a value of -5 becomes 0 instead of a huge unsigned number that
// would clamp to the upper limit.
LONG page_size(IPTR value)
{
    SIPTR v = SIPTR(value);
    return v < 0 ? 0 : v > LAYOUT_MAX_PAGE_SIZE ? LAYOUT_MAX_PAGE_SIZE : LONG(v);
}

// Tags of other classes are skipped, since the superclass gets the same list; when a tag occurs
// twice, the later one wins.
void set_attributes(TableData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MA_Table_CellPadding: data->cellPadding = page_size(tag->ti_Data); break;
        case MA_Table_CellSpacing: data->cellSpacing = page_size(tag->ti_Data); break;
        case MA_Table_Border: data->border = page_size(tag->ti_Data); break;
        default: break;
        }
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // A table starts a block unless the caller's tags say otherwise.
    TagItem tags[] = {
        {MA_Layout_FlowKind, LAYOUT_FLOW_BLOCKSTART},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    // The instance data exists only after the superclass has made the object. The defaults go in
    // before the tags are read, so that the caller's figures replace them.
    TableData *data = data_of(cl, obj);
    data->cellSpacing = 2;
    data->cellPadding = 1;
    set_attributes(data, msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    // Records remain here when a MinMax was not followed by a Place. They must go before the
    // superclass call, which frees the instance data holding their pointers.
    Table_FreeLayout(data_of(cl, obj));
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    set_attributes(data_of(cl, obj), msg->ops_AttrList);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    // Both passes replace the layout group's own and do not call the superclass.
    case MM_Layout_MinMax: return Table_MinMax(data_of(cl, obj), obj, reinterpret_cast<LayoutMsg *>(msg));
    case MM_Layout_Place: return Table_Place(data_of(cl, obj), obj, reinterpret_cast<LayoutMsg *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL TableClass_Create()
{
    if (!g_class && LayoutGroupClass_Get())
        g_class = MUI_CreateCustomClass(nullptr, nullptr, LayoutGroupClass_Get(), sizeof(TableData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void TableClass_Delete()
{
    // A class that still has objects cannot be deleted; the pointer is then kept, so a later call
    // can try again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *TableClass_Get() { return g_class; }

// Compares the exact class, so an object of a subclass would not count as a table.
BOOL Table_Is(Object *obj) { return g_class && obj && OCLASS(obj) == g_class->mcc_Class ? TRUE : FALSE; }

BOOL Table_GetInfo(Object *table, TableInfo *info)
{
    if (!Table_Is(table))
        return FALSE;
    // On failure *info stays untouched.
    TableData *data = data_of(g_class->mcc_Class, table);
    *info = TableInfo{data->cellPadding, data->cellSpacing, data->border};
    return TRUE;
}

Object *Table_New(const HTMLFactoryCall *call)
{
    if (!g_class || !call->table)
        return nullptr;
    HTMLDoc *doc = call->doc;
    const HTMLTableSpec &spec = *call->table;
    HTMLTokState *tok = doc->tokenizer;
    CONST_STRPTR width = HTMLTok_GetAttrString(tok, "WIDTH");
    CONST_STRPTR height = HTMLTok_GetAttrString(tok, "HEIGHT");
    CONST_STRPTR bg = HTMLTok_GetAttrString(tok, "BGCOLOR");
    STRPTR image = HTMLParse_ResolveURL(doc, HTMLTok_GetAttrString(tok, "BACKGROUND"));
    // Widening through SIPTR keeps the sign, so that page_size still sees a negative figure as
    // negative.
    auto word = [](LONG value) { return IPTR(SIPTR(value)); };
    // A missing attribute becomes TAG_IGNORE, so the superclass never sees it. The border also
    // serves as the margin on all four sides, which keeps the cells inside the frame: with border
    // 3 and spacing 2 the first column starts at x = 5.
    TagItem tags[] = {
        {MA_Layout_Doc, reinterpret_cast<IPTR>(doc)},
        {MA_Table_CellPadding, word(spec.cellPadding)},
        {MA_Table_CellSpacing, word(spec.cellSpacing)},
        {MA_Table_Border, word(spec.border)},
        {width ? IPTR(MA_Layout_Width) : IPTR(TAG_IGNORE), reinterpret_cast<IPTR>(width)},
        {height ? IPTR(MA_Layout_Height) : IPTR(TAG_IGNORE), reinterpret_cast<IPTR>(height)},
        {MA_Layout_DarkBorderColor, spec.darkColor},
        {MA_Layout_LightBorderColor, spec.lightColor},
        {MA_Layout_Border, word(spec.border)},
        {MA_Layout_FlowKind, word(spec.flowKind)},
        {MA_Layout_VAlign, word(spec.vAlign)},
        {MA_Layout_LineAlign, word(spec.lineAlign)},
        {MA_Layout_LeftMargin, word(spec.border)},
        {MA_Layout_RightMargin, word(spec.border)},
        {MA_Layout_TopMargin, word(spec.border)},
        {MA_Layout_BottomMargin, word(spec.border)},
        {bg ? IPTR(MA_Layout_BgColor) : IPTR(TAG_IGNORE), bg ? IPTR(Color_Parse(bg)) : 0},
        {image ? IPTR(MA_Layout_BgImage) : IPTR(TAG_IGNORE), reinterpret_cast<IPTR>(image)},
        {TAG_DONE, 0},
    };
    Object *table = NewObjectA(g_class->mcc_Class, nullptr, tags);
    // The resolved URL belongs to this function and is released whether or not the table was made.
    l_free(doc, image);
    return table;
}
