// Bitmap.mui and Bodychunk.mui: palette pictures.

#include "platform/mui/BitmapClass.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/graphics/BitMap.h"
#include "platform/graphics/ColorMap.h"

namespace {

// Draws planar palette pictures pixel by pixel, either from a bitmap the caller supplies or from
// an ILBM body unpacked at creation. The second class is built on the first: body_dispatch decodes
// the body into planes it owns, creates the object through the superclass and then points
// BitmapData at its own BitMap record, after which bitmap_dispatch does the sizing and drawing.
// Bitmap and colours are held as plain pointers, so both must stay valid while the object may
// draw.
struct BitmapData {
    BitMap *bitmap;
    const ULONG *colors;
    LONG width;
    LONG height;
    LONG transparent;
};

// The record lies in the instance data and its plane pointers lead into the vector's buffer, so
// the vector must not be resized while the object lives.
struct BodychunkData {
    BitMap own;  // planar record over planes, decoded from the body
    std::vector<UBYTE> *planes;
};

IClass *g_bitmapClass;
IClass *g_bodyClass;

BitmapData *bitmap_of(Object *obj) { return static_cast<BitmapData *>(INST_DATA(g_bitmapClass, obj)); }

// The colour index of a pixel of a planar bitmap.
ULONG pixel_index(const BitMap *bm, LONG x, LONG y)
{
    ULONG index = 0;
    // Pixel 10 is in byte 1 of its row under the mask 0x80 >> 2 = 0x20, the leftmost pixel being
    // the top bit. A bit set in planes 0 and 2 gives index 1 + 4 = 5.
    size_t offset = static_cast<size_t>(y) * bm->BytesPerRow + static_cast<size_t>(x / 8);
    UBYTE mask = static_cast<UBYTE>(0x80 >> (x % 8));
    for (ULONG plane = 0; plane < bm->Depth && plane < 8; ++plane)
        if (bm->Planes[plane] && (bm->Planes[plane][offset] & mask))
            index |= 1u << plane;
    return index;
}

void apply_bitmap_tags(BitmapData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    // NextTagItem follows TAG_MORE and skips TAG_IGNORE, which the tag list built by body_dispatch
    // counts on.
    while (TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MUIA_Bitmap_Bitmap: data->bitmap = reinterpret_cast<BitMap *>(tag->ti_Data); break;
        case MUIA_Bitmap_SourceColors: data->colors = reinterpret_cast<const ULONG *>(tag->ti_Data); break;
        case MUIA_Bitmap_Width: data->width = static_cast<LONG>(tag->ti_Data); break;
        case MUIA_Bitmap_Height: data->height = static_cast<LONG>(tag->ti_Data); break;
        case MUIA_Bitmap_Transparent: data->transparent = static_cast<LONG>(tag->ti_Data); break;
        }
    }
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    BitmapData *data = bitmap_of(obj);
    RastPort *rp = _rp(obj);
    const BitMap *bm = data->bitmap;
    if (!(msg->flags & MADF_DRAWOBJECT) || !rp || !bm || !data->colors || (bm->Flags & BMF_SURFACE))
        return 0;
    // The smallest of the wanted size, the room inside the object and what the bitmap holds, so
    // pixel_index stays within the planes.
    LONG width = std::min({data->width, _mwidth(obj), static_cast<LONG>(bm->BytesPerRow * 8)});
    LONG height = std::min({data->height, _mheight(obj), static_cast<LONG>(bm->Rows)});
    ULONG colours = 1u << std::min<ULONG>(bm->Depth, 8);
    SetDrMd(rp, JAM1);
    for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) {
            ULONG index = pixel_index(bm, x, y);
            // Indices run from 0 to 255, so a transparent value of -1 matches none of them.
            if (static_cast<LONG>(index) == data->transparent || index >= colours)
                continue;
            const ULONG *rgb = data->colors + 3 * index;
            SetRPAttrs(rp, RPTAG_APenColor, Graphics_RGB32(rgb[0], rgb[1], rgb[2]), TAG_DONE);
            WritePixel(rp, _mleft(obj) + x, _mtop(obj) + y);
        }
    }
    return 0;
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    BitmapData *data = bitmap_of(obj);
    MUI_MinMax *mm = msg->MinMaxInfo;
    // The same amount goes into minimum, default and maximum: the picture asks for its own size
    // and is not scaled.
    mm->MinWidth += data->width;
    mm->DefWidth += data->width;
    mm->MaxWidth += data->width;
    mm->MinHeight += data->height;
    mm->DefHeight += data->height;
    mm->MaxHeight += data->height;
    return TRUE;
}

IPTR bitmap_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (obj) {
            // Set before the tags are read so that a caller's value wins; 0 would leave the first
            // colour undrawn.
            bitmap_of(obj)->transparent = -1;
            apply_bitmap_tags(bitmap_of(obj), reinterpret_cast<opSet *>(msg)->ops_AttrList);
        }
        return reinterpret_cast<IPTR>(obj);
    case OM_SET: apply_bitmap_tags(bitmap_of(obj), reinterpret_cast<opSet *>(msg)->ops_AttrList); break;
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    }
    return DoSuperMethodA(cl, obj, msg);
}

// ByteRun1 or plain rows, plane after plane within each row, into bm.
void decode_body(const UBYTE *body, size_t size, bool compressed, BitMap *bm)
{
    // This position runs on across rows and planes: a call of next_row fills one row of one plane
    // and the next call picks up where it stopped.
    size_t at = 0;
    auto next_row = [&](UBYTE *row, size_t length) {
        if (!compressed) {
            size_t n = std::min(length, size - std::min(size, at));
            std::memcpy(row, body + at, n);
            at += n;
            return;
        }
        size_t filled = 0;
        // Every step takes at least one byte of the body, so this ends.
        while (filled < length && at < size) {
            // A count of 0 to 127 copies count + 1 bytes, -1 to -127 repeats the next byte 1 -
            // count times, and -128 does nothing. So the bytes 02 41 42 43 FD 00 give 41 42 43 and
            // then four zeros.
            auto count = static_cast<signed char>(body[at++]);
            if (count >= 0) {
                size_t n = std::min<size_t>(static_cast<size_t>(count) + 1, length - filled);
                n = std::min(n, size - at);
                std::memcpy(row + filled, body + at, n);
                // Moves past the whole run even when the row had room for less of it, so the next
                // read begins at a count byte.
                at += static_cast<size_t>(count) + 1;
                filled += n;
            } else if (count != -128 && at < size) {
                size_t n = std::min<size_t>(static_cast<size_t>(-count) + 1, length - filled);
                std::memset(row + filled, body[at++], n);
                filled += n;
            }
        }
    };
    for (ULONG y = 0; y < bm->Rows; ++y)
        for (ULONG plane = 0; plane < bm->Depth; ++plane)
            next_row(bm->Planes[plane] + static_cast<size_t>(y) * bm->BytesPerRow, bm->BytesPerRow);
}

IPTR body_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        const TagItem *tags = reinterpret_cast<opSet *>(msg)->ops_AttrList;
        auto body = reinterpret_cast<const UBYTE *>(GetTagData(MUIA_Bodychunk_Body, 0, tags));
        auto depth = static_cast<ULONG>(GetTagData(MUIA_Bodychunk_Depth, 0, tags));
        auto width = static_cast<ULONG>(GetTagData(MUIA_Bitmap_Width, 0, tags));
        auto height = static_cast<ULONG>(GetTagData(MUIA_Bitmap_Height, 0, tags));
        bool compressed = GetTagData(MUIA_Bodychunk_Compression, 0, tags) == 1;
        // Refused before anything is allocated, so there is nothing to undo. Eight planes is also
        // as many as pixel_index reads.
        if (!body || depth < 1 || depth > 8 || !width || !height || width > 4096 || height > 4096)
            return 0;
        auto planes = new (std::nothrow) std::vector<UBYTE>;
        if (!planes)
            return 0;
        // Rows of every plane rounded to 16 bits, as the body has them.
        ULONG bytesPerRow = ((width + 15) / 16) * 2;
        // A picture 20 wide and 10 high has 4 bytes a row and 40 a plane, so three planes take
        // 120.
        size_t planeSize = static_cast<size_t>(bytesPerRow) * height;
        planes->assign(planeSize * depth, 0);
        BitMap own{};
        own.BytesPerRow = bytesPerRow;
        own.Rows = height;
        own.Depth = depth;
        own.Width = width;
        for (ULONG i = 0; i < depth; ++i)
            own.Planes[i] = planes->data() + planeSize * i;
        // The body is the program's own picture and holds the whole of it;
        // compressed data is never more than twice the picture.
        size_t bound = planeSize * depth * (compressed ? 2 : 1) + static_cast<size_t>(height) * depth;
        decode_body(body, bound, compressed, &own);
        IPTR masking = GetTagData(MUIA_Bodychunk_Masking, 0, tags);
        TagItem extra[] = {{MUIA_Bitmap_Bitmap, 0},  // set below, once our record has its place
                           {masking == 2 ? TAG_IGNORE : MUIA_Bitmap_Transparent, static_cast<IPTR>(-1)},
                           {TAG_MORE, reinterpret_cast<IPTR>(tags)}};
        opSet copy{OM_NEW, extra, nullptr};
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
        // OM_DISPOSE finds the planes through the instance data, which has not been given them
        // yet, so they are freed here.
        if (!obj) {
            delete planes;
            return 0;
        }
        auto data = static_cast<BodychunkData *>(INST_DATA(cl, obj));
        data->own = own;
        data->planes = planes;
        // Has to be the copy in the instance data: the local record ends with this call.
        bitmap_of(obj)->bitmap = &data->own;
        return reinterpret_cast<IPTR>(obj);
    }
    case OM_DISPOSE:
        // Freed before the superclass call, which releases the instance data the pointer is read
        // from.
        delete static_cast<BodychunkData *>(INST_DATA(cl, obj))->planes;
        break;
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

MUI_CustomClass *BitmapClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(BitmapData), bitmap_dispatch);
    if (mcc)
        g_bitmapClass = mcc->mcc_Class;
    return mcc;
}

MUI_CustomClass *BodychunkClass_Create(void)
{
    // Bitmap.mui is the superclass, which is what lets bitmap_of work on objects of this class.
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Bitmap.mui"), sizeof(BodychunkData), body_dispatch);
    if (mcc)
        g_bodyClass = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
