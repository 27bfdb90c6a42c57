// List markers: bullets from a cache of one-plane images, numbers as text.

#include "document/ListMarkerClass.h"

#include <cstdio>
#include <cstring>

#include "document/Font.h"
#include "document/HTMLDoc.h"
#include "document/HTMLParse.h"
#include "document/Text.h"
#include "platform/exec/Memory.h"
#include "platform/exec/Pool.h"
#include "platform/graphics/AreaInfo.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/Blit.h"
#include "platform/graphics/RastPort.h"
#include "platform/graphics/Text.h"
#include "platform/graphics/TextFont.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

constexpr LONG shape_count = 6;
constexpr LONG tmpras_size = 256;

// One list per shape keeps each search short. The images, their planes and the scratch buffer all
// come from the one pool, so deleting it frees them together.
struct BulletCache {
    APTR pool = nullptr;
    MinList shapes[shape_count];
    BYTE *tmprasBuffer = nullptr;
    ULONG count = 0;
};
BulletCache g_cache;

// The instance owns nothing it must free: the document, list level, font and bullet are borrowed
// pointers, so disposal is left to the superclass.
struct ListMarkerData {
    LayoutBox box;
    HTMLDoc *doc;
    LONG lineHeight;
    LONG shape;
    LONG number;
    LONG colour;
    BOOL numbered;
    // The document's pen for colour, or -1 while none has been obtained. Zero is a real pen number
    // and can't serve as the mark.
    LONG pen;
    const BulletImage *bullet;
    // on_MinMax computes both widths; on_Place and on_Draw only read them, so measuring has to
    // come first.
    LONG boxWidth;
    LONG textWidth;
    APTR list;
    LONG listData;
    TextFont *font;
    char text[16];
};

MUI_CustomClass *g_class = nullptr;

ListMarkerData *data_of(IClass *cl, Object *obj) { return static_cast<ListMarkerData *>(INST_DATA(cl, obj)); }

// The advance sum of a text in a font (the fallback table without one).
LONG text_width(TextFont *font, const char *text)
{
    WidthTable table;
    Font_BuildWidthTable(font, &table);
    LONG width = 0;
    // Where char is signed, codes from 128 up would index before the table without the UBYTE cast.
    for (const char *p = text; *p; ++p)
        width += table.entries[UBYTE(*p)];
    return width;
}

// The fallback height of 8 goes with the baseline of 6 that on_Draw uses when there is no font.
LONG font_height(TextFont *font) { return font ? font->tf_YSize : 8; }

// Shared by OM_NEW and OM_SET. It only stores values: a new number or font changes the box at the
// next on_MinMax, not here.
void set_attributes(ListMarkerData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        SIPTR value = SIPTR(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MA_Layout_Doc: data->doc = reinterpret_cast<HTMLDoc *>(tag->ti_Data); break;
        case MA_ListMarker_LineHeight:
            // A negative height becomes 0, and the upper bound keeps the box within the layout's
            // page limit.
            data->lineHeight = LONG(value < 0 ? 0 : value > LAYOUT_MAX_PAGE_SIZE ? LAYOUT_MAX_PAGE_SIZE : value);
            break;
        case MA_ListMarker_Number:
            data->number = LONG(value);
            // The value prints as unsigned, so -1 gives "4294967295.". That longest case takes 12
            // bytes with its terminator and fits the 16 of text.
            std::snprintf(data->text, sizeof data->text, "%u.", unsigned(ULONG(value)));
            break;
        case MA_ListMarker_Shape: data->shape = LONG(value); break;
        case MA_ListMarker_Color:
            data->colour = LONG(value);
            // Forgetting the pen makes the next draw obtain one for the new colour.
            data->pen = -1;
            break;
        case MA_ListMarker_Numbered: data->numbered = value ? TRUE : FALSE; break;
        case MA_ListMarker_List: data->list = reinterpret_cast<APTR>(tag->ti_Data); break;
        case MA_ListMarker_ListData: data->listData = LONG(value); break;
        case MUIA_Font:
            // The toolkit's presets are small numbers, not fonts.
            if (SIPTR(tag->ti_Data) > 0)
                data->font = reinterpret_cast<TextFont *>(tag->ti_Data);
            break;
        default: break;
        }
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The superclass must make the object first, because the instance data lies inside it.
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    // The page's background shows around the mark: its group paints it
    // before its children, so the toolkit's grey fill stays off.
    SetAttrs(obj, MUIA_FillArea, FALSE, TAG_DONE);
    ListMarkerData *data = data_of(cl, obj);
    data->box.flowKind = LAYOUT_FLOW_BLOCKSTART;
    data->box.vAlign = LAYOUT_VALIGN_MIDDLE;
    // The defaults go in before the tags are read, so that any tag given at creation overrides
    // them.
    data->pen = -1;
    std::strcpy(data->text, "0.");
    set_attributes(data, msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    set_attributes(data_of(cl, obj), msg->ops_AttrList);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    ListMarkerData *data = data_of(cl, obj);
    switch (msg->opg_AttrID) {
    // The caller gets the address of the box inside the instance, not a copy; it is valid only as
    // long as the marker lives.
    case MA_Layout_Box: *msg->opg_Storage = reinterpret_cast<IPTR>(&data->box); return TRUE;
    case MA_Layout_LeftFloatBottom: *msg->opg_Storage = 0; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    ListMarkerData *data = data_of(cl, obj);
    RastPort *rp = _rp(obj);
    if (!rp || !(msg->flags & MADF_DRAWOBJECT))
        return 0;
    if (data->doc) {
        // The pen is obtained at the first draw and kept for later ones, until the colour changes
        // or on_Cleanup runs.
        if (data->pen == -1)
            data->pen = HTMLDoc_ObtainPen(data->doc, ULONG(data->colour) & 0xFFFFFF);
        SetAPen(rp, data->pen);
    } else {
        // Without a document there is nobody to obtain a pen from, so the RGB value goes straight
        // to the rastport.
        SetRPAttrs(rp, RPTAG_APenColor, ULONG(data->colour) & 0xFFFFFF, TAG_DONE);
    }
    // JAM1 paints only the set bits of the glyphs and of the bullet template, which leaves the
    // page background visible between them.
    SetDrMd(rp, JAM1);
    if (data->numbered) {
        if (data->font)
            SetFont(rp, data->font);
        LONG baseline = data->font ? data->font->tf_Baseline : 6;
        // With 8-pixel glyphs "3." is 16 wide and the box 24 + 4 = 28, so the text starts at left
        // + 28 - 16 - 4 = left + 8. Text draws from the baseline, hence the offset added to the
        // top.
        Move(rp, _left(obj) + data->boxWidth - data->textWidth - 4, _top(obj) + baseline);
        Text(rp, data->text, ULONG(std::strlen(data->text)));
        return 0;
    }
    // A line height of 16 asks for a bullet of (16 - 2) / 2 = 7 pixels, blitted 16 / 4 + 1 = 5
    // pixels below the top. The image belongs to the cache, and a failed request is tried again at
    // the next draw.
    if (!data->bullet)
        data->bullet = ListMarker_GetBullet((data->lineHeight - 2) / 2, data->shape);
    if (!data->bullet)
        return 0;
    BltTemplate(data->bullet->plane, 0, data->bullet->bytesPerRow, rp, _left(obj) + 1,
                _top(obj) + data->lineHeight / 4 + 1, data->bullet->size, data->bullet->size);
    return 0;
}

// The document releases its pens when its view leaves the screen.
IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    // The old number may mean another colour once the document has given its pens back, so the
    // next draw must ask again.
    data_of(cl, obj)->pen = -1;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_MinMax(IClass *cl, Object *obj)
{
    ListMarkerData *data = data_of(cl, obj);
    LayoutBox &box = data->box;
    (void)obj;
    if (data->numbered) {
        data->textWidth = text_width(data->font, data->text);
        // Reserving room for "888" gives the items up to 99 the same box width, so their texts
        // line up.
        data->boxWidth = imax(text_width(data->font, "888"), data->textWidth) + 4;
        // Equal minimum and maximum widths keep the layout from stretching or squeezing the
        // marker.
        box.minWidth = box.maxWidth = box.sumWidth = data->boxWidth;
        box.minHeight = font_height(data->font);
    } else {
        box.minWidth = box.maxWidth = box.sumWidth = box.minHeight = data->lineHeight;
    }
    return reinterpret_cast<IPTR>(&data->box);
}

// Repeats the size that on_MinMax announced and leaves the position in the box untouched.
IPTR on_Place(IClass *cl, Object *obj)
{
    ListMarkerData *data = data_of(cl, obj);
    (void)obj;
    if (data->numbered) {
        data->box.width = data->boxWidth;
        data->box.height = font_height(data->font);
    } else {
        data->box.width = data->box.height = data->lineHeight;
    }
    return reinterpret_cast<IPTR>(&data->box);
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    // The toolkit's own size question goes to the shared layout helper; the page layout uses
    // MM_Layout_MinMax and MM_Layout_Place instead.
    case MUIM_AskMinMax: return Layout_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MM_Layout_MinMax: return on_MinMax(cl, obj);
    case MM_Layout_Place: return on_Place(cl, obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// Draws one bullet shape into its plane.
void draw_shape(RastPort *rp, LONG size, LONG shape)
{
    // For size 7 the centre h is 3 and the last pixel e is 6: the disc has radius 3 around (3, 3),
    // and the triangle runs from (0, 0) to (6, 3) to (0, 6).
    const LONG h = size / 2, e = size - 1;
    switch (shape) {
    case 0:
        DrawEllipse(rp, h, h, h, h);
        // Mode 0 fills outward from the seed until it meets the outline pen, so the closed outline
        // has to be drawn first.
        Flood(rp, 0, h, h);
        break;
    case 1:
        Move(rp, 0, 0);
        Draw(rp, e, h);
        Draw(rp, 0, e);
        Draw(rp, 0, 0);
        Flood(rp, 0, 1, h);
        break;
    // RectFill includes both corners, so the far one is e and not size.
    case 2: RectFill(rp, 0, 0, e, e); break;
    case 3: DrawEllipse(rp, h, h, h, h); break;
    case 4:
        Move(rp, 0, 0);
        Draw(rp, e, h);
        Draw(rp, 0, e);
        Draw(rp, 0, 0);
        break;
    default:
        Move(rp, 0, 0);
        Draw(rp, e, 0);
        Draw(rp, e, e);
        Draw(rp, 0, e);
        Draw(rp, 0, 0);
        break;
    }
}

}  // namespace

BOOL ListMarker_InitCache()
{
    // A second call keeps the existing cache, and with it the images that markers point to.
    if (g_cache.pool)
        return TRUE;
    g_cache.pool = CreatePool(MEMF_CLEAR, 2048, 1024);
    if (!g_cache.pool)
        return FALSE;
    for (MinList &list : g_cache.shapes)
        NewMinList(&list);
    g_cache.tmprasBuffer = static_cast<BYTE *>(AllocPooled(g_cache.pool, tmpras_size));
    g_cache.count = 0;
    return TRUE;
}

void ListMarker_FreeCache()
{
    if (g_cache.pool)
        DeletePool(g_cache.pool);
    // The reset clears the pool pointer, so later bullet requests answer NULL and the cache can be
    // made anew.
    g_cache = BulletCache{};
}

ULONG ListMarker_CacheCount() { return g_cache.count; }

// Returned images stay at their address until the whole cache is freed, which lets markers keep
// the pointer.
const BulletImage *ListMarker_GetBullet(LONG size, LONG shape)
{
    if (!g_cache.pool)
        return nullptr;
    // Bullets follow the line height of a page: bounded so a plane stays small.
    size = size < 4 ? 4 : size > 1024 ? 1024 : size;
    shape = shape < 0 ? 0 : shape > shape_count - 1 ? shape_count - 1 : shape;
    MinList *list = &g_cache.shapes[shape];
    // The list ends at its tail node, whose successor is NULL. The cast below relies on node being
    // the first member of BulletImage.
    for (MinNode *node = list->mlh_Head; node->mln_Succ; node = node->mln_Succ) {
        auto *image = reinterpret_cast<BulletImage *>(node);
        if (image->size == size)
            return image;
    }
    auto *image = static_cast<BulletImage *>(AllocPooled(g_cache.pool, sizeof(BulletImage)));
    if (!image)
        return nullptr;
    image->size = UWORD(size);
    // Rows are whole 16-bit words: size 7 takes 2 bytes, size 17 takes 2 * (32 / 16) = 4. This
    // matches the row length InitBitMap works out for the same width.
    image->bytesPerRow = UWORD(2 * ((size + 15) / 16));
    image->plane = static_cast<UBYTE *>(AllocPooled(g_cache.pool, IPTR(image->bytesPerRow) * IPTR(size)));
    if (!image->plane) {
        // The image is not in a list yet, so giving it back leaves the cache as it was.
        FreePooled(g_cache.pool, image, sizeof(BulletImage));
        return nullptr;
    }
    std::memset(image->plane, 0, size_t(image->bytesPerRow) * size_t(size));
    // The bitmap and rastport are only needed for drawing and live on the stack; the plane alone
    // is kept.
    BitMap bitmap;
    InitBitMap(&bitmap, 1, ULONG(size), ULONG(size));
    bitmap.Planes[0] = image->plane;
    RastPort rp;
    InitRastPort(&rp);
    rp.BitMap = &bitmap;
    TmpRas tmpras;
    if (g_cache.tmprasBuffer)
        rp.TmpRas = InitTmpRas(&tmpras, g_cache.tmprasBuffer, tmpras_size);
    SetAPen(&rp, 1);
    SetBPen(&rp, 0);
    // Flood stops at this outline pen, so it must equal the pen that draws the outlines.
    SetOPen(&rp, 1);
    SetDrMd(&rp, JAM2);
    draw_shape(&rp, size, shape);
    // Linked only once drawn, so a search never finds an unfinished image.
    AddTailMinList(list, &image->node);
    ++g_cache.count;
    return image;
}

BOOL ListMarkerClass_Create()
{
    if (g_class)
        return TRUE;
    // The cache comes first. If making the class then fails, the cache stays until
    // ListMarkerClass_Delete or a later attempt.
    if (!ListMarker_InitCache())
        return FALSE;
    g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(ListMarkerData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void ListMarkerClass_Delete()
{
    // If the toolkit refuses to delete the class, both class and cache stay, because remaining
    // markers may still point to bullets.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
    if (!g_class)
        ListMarker_FreeCache();
}

MUI_CustomClass *ListMarkerClass_Get() { return g_class; }

// Takes a snapshot of the parser state; nextNumber is read here but not advanced.
Object *ListMarker_New(const HTMLFactoryCall *call)
{
    if (!g_class || !call || !call->doc)
        return nullptr;
    HTMLDoc *doc = call->doc;
    const ListLevel *level = doc->currentList;
    const FontStackEntry *font = doc->currentFont;
    // The font's height serves as line height. Without a font it is 0, and the bullet size of -1
    // that follows is raised to 4.
    LONG height = font && font->font ? font->font->tf_YSize : 0;
    return NewObject(g_class->mcc_Class, nullptr, MA_Layout_Doc, reinterpret_cast<IPTR>(doc),
                     MA_ListMarker_LineHeight, height, MA_ListMarker_Color, font ? font->color : 0,
                     MA_ListMarker_Shape, level ? level->depth : 0, MA_ListMarker_Numbered,
                     level ? level->numbered : 0, MA_ListMarker_Number, level ? level->nextNumber : 0,
                     MA_ListMarker_ListData, level ? level->listData : 0, MA_ListMarker_List,
                     reinterpret_cast<IPTR>(level), MUIA_Font,
                     reinterpret_cast<IPTR>(font ? font->font : nullptr), TAG_DONE);
}

BOOL ListMarker_GetInfo(Object *marker, ListMarkerInfo *info)
{
    // The class must match exactly, since data_of would otherwise read another class's instance
    // data.
    if (!g_class || !marker || OCLASS(marker) != g_class->mcc_Class)
        return FALSE;
    const ListMarkerData *data = data_of(g_class->mcc_Class, marker);
    *info = ListMarkerInfo{data->numbered, data->shape, data->lineHeight, data->text};
    return TRUE;
}
