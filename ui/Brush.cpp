// Toolbar images: IFF ILBM files read into planar bitmaps.

#include "ui/Brush.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/dos/File.h"
#include "platform/iff/IFFParse.h"
#include "platform/iff/ILBM.h"

namespace {

// Turns an IFF ILBM picture into a planar bitmap with a colour table. Brush_Load completes the
// name and calls Brush_ReadILBM, which opens the file and has the IFF parser collect the chunks;
// decode then checks the header, allocates the planes and unpacks the rows into them. Bitmap and
// table end up in a Brush, which owns both until Brush_Free. A failing step frees what the earlier
// ones made, so callers see either a complete result or NULL.
ULONG bytes_per_row(UWORD width) { return 2 * ((ULONG(width) + 15) / 16); }

// A name of the toolbar settings is taken in the program drawer unless it
// names a place itself.
std::string dos_name(CONST_STRPTR name)
{
    // "Images:open" and "/open" stay as they are, while "icons/open" becomes "PROGDIR:icons/open":
    // only a leading slash counts, not one further on.
    if (std::strchr(name, ':') || name[0] == '/')
        return name;
    return std::string("PROGDIR:") + name;
}

// NULL means that memory ran out; a missing CMAP still gives a full table of zeros. With depth 2
// the table has 4 x 3 = 12 components, and a CMAP of 7 bytes fills two colours and the red of the
// third.
ULONG *make_colours(UBYTE depth, const StoredProperty *cmap)
{
    const ULONG count = 1u << depth;
    auto *colours = new (std::nothrow) ULONG[count * 3]();
    if (!colours || !cmap || !cmap->sp_Data)
        return colours;
    const auto *bytes = static_cast<const UBYTE *>(cmap->sp_Data);
    // Extra CMAP bytes are ignored. A negative size has to be caught before the cast, which would
    // make it a huge unsigned count.
    const ULONG given = std::min<ULONG>(count * 3, cmap->sp_Size > 0 ? ULONG(cmap->sp_Size) : 0);
    for (ULONG i = 0; i < given; ++i)
        colours[i] = ULONG(bytes[i]) * 0x01010101u;
    return colours;
}

// Fills one plane row from the body; false when the body ends early or a
// run passes the row's end.
bool read_row(const UBYTE *&at, const UBYTE *end, UBYTE *row, ULONG length, UBYTE compression)
{
    if (compression != cmpByteRun1) {
        if (ULONG(end - at) < length)
            return false;
        std::memcpy(row, at, length);
        at += length;
        return true;
    }
    // ByteRun1: a control byte n of 0..127 is followed by n + 1 literal bytes, one of -1..-127 by
    // a single byte to repeat 1 - n times. The bytes 02 10 20 30 FE 55 give 10 20 30 and then
    // three times 55, filling a row of 6.
    ULONG filled = 0;
    while (filled < length) {
        if (at >= end)
            return false;
        const auto control = static_cast<signed char>(*at++);
        // -128 stands for no data at all; counted as a run it would give 129 bytes.
        if (control == -128)
            continue;
        if (control >= 0) {
            const ULONG count = ULONG(control) + 1;
            // The loop condition keeps filled below length, so the subtraction cannot wrap round.
            if (count > length - filled || ULONG(end - at) < count)
                return false;
            std::memcpy(row + filled, at, count);
            at += count;
            filled += count;
        } else {
            const ULONG count = ULONG(1 - control);
            if (count > length - filled || at >= end)
                return false;
            std::memset(row + filled, *at++, count);
            filled += count;
        }
    }
    return true;
}

// The rows are interleaved: row 0 of each plane in turn, then row 1, and so on. read_row moves the
// shared position forward, so the two loops must keep this nesting. Body bytes left over after the
// last row are ignored.
bool read_body(BitMap *bitmap, const StoredProperty *body, UBYTE compression)
{
    if (!body || !body->sp_Data)
        return true;
    const auto *at = static_cast<const UBYTE *>(body->sp_Data);
    const UBYTE *end = at + (body->sp_Size > 0 ? body->sp_Size : 0);
    for (ULONG y = 0; y < bitmap->Rows; ++y)
        for (ULONG plane = 0; plane < bitmap->Depth; ++plane)
            if (!read_row(at, end, bitmap->Planes[plane] + size_t(y) * bitmap->BytesPerRow, bitmap->BytesPerRow,
                          compression))
                return false;
    return true;
}

// The results are stored only once everything has succeeded. The properties belong to the IFF
// handle, so this must run while it is still open.
BitMap *decode(IFFHandle *iff, ULONG **colours, UWORD *width, UWORD *height, UBYTE *depth)
{
    BitMapHeader header;
    const StoredProperty *bmhd = FindProp(iff, ID_ILBM, ID_BMHD);
    if (!bmhd || ILBM_ParseBMHD(bmhd->sp_Data, bmhd->sp_Size, &header) != 0)
        return nullptr;
    // Checked before anything is allocated. The largest picture let through takes 128 bytes x 1024
    // rows x 8 planes, 1 MB.
    if (header.bmh_Width == 0 || header.bmh_Height == 0 || header.bmh_Width > BRUSH_MAX_SIDE ||
        header.bmh_Height > BRUSH_MAX_SIDE || header.bmh_Depth == 0 || header.bmh_Depth > BRUSH_MAX_DEPTH ||
        (header.bmh_Compression != cmpNone && header.bmh_Compression != cmpByteRun1))
        return nullptr;
    BitMap *bitmap = Brush_AllocBitMap(header.bmh_Width, header.bmh_Height, header.bmh_Depth);
    ULONG *table = bitmap ? make_colours(header.bmh_Depth, FindProp(iff, ID_ILBM, ID_CMAP)) : nullptr;
    // A NULL table covers a failed bitmap as well, and both frees below accept NULL.
    if (!table || !read_body(bitmap, FindProp(iff, ID_ILBM, ID_BODY), header.bmh_Compression)) {
        delete[] table;
        Brush_FreeBitMap(bitmap);
        return nullptr;
    }
    *colours = table;
    *width = header.bmh_Width;
    *height = header.bmh_Height;
    *depth = header.bmh_Depth;
    return bitmap;
}

}  // namespace

BitMap *Brush_ReadILBM(CONST_STRPTR name, ULONG **colours, UWORD *width, UWORD *height, UBYTE *depth)
{
    if (!name || !colours || !width || !height || !depth)
        return nullptr;
    BPTR file = Open(name, MODE_OLDFILE);
    if (!file)
        return nullptr;
    BitMap *bitmap = nullptr;
    IFFHandle *iff = AllocIFF();
    if (iff) {
        iff->iff_Stream = IPTR(file);
        InitIFFasDOS(iff);
        if (OpenIFF(iff, IFFF_READ) == 0) {
            // The chunks must be declared before the parse, or the parser would skip them.
            // StopOnExit ends the scan with IFFERR_EOC at the end of the ILBM form, while its
            // stored chunks can still be found; a file without such a form ends with another code
            // and gives no bitmap.
            if (PropChunk(iff, ID_ILBM, ID_BMHD) == 0 && PropChunk(iff, ID_ILBM, ID_CMAP) == 0 &&
                PropChunk(iff, ID_ILBM, ID_BODY) == 0 && StopOnExit(iff, ID_ILBM, ID_FORM) == 0 &&
                ParseIFF(iff, IFFPARSE_SCAN) == IFFERR_EOC)
                bitmap = decode(iff, colours, width, height, depth);
            CloseIFF(iff);
        }
        FreeIFF(iff);
    }
    Close(file);
    return bitmap;
}

Brush *Brush_Load(CONST_STRPTR name)
{
    if (!name || !*name)
        return nullptr;
    ULONG *colours = nullptr;
    UWORD width = 0, height = 0;
    UBYTE depth = 0;
    BitMap *bitmap = Brush_ReadILBM(dos_name(name).c_str(), &colours, &width, &height, &depth);
    if (!bitmap)
        return nullptr;
    auto *brush = new (std::nothrow) Brush{width, height, bitmap, colours};
    if (!brush) {
        delete[] colours;
        Brush_FreeBitMap(bitmap);
    }
    return brush;
}

Brush *Brush_NewEmpty(UWORD width, UWORD height)
{
    BitMap *bitmap = Brush_AllocBitMap(width, height, 1);
    // One plane can tell two colours apart, each with three components.
    auto *colours = bitmap ? new (std::nothrow) ULONG[2 * 3]() : nullptr;
    auto *brush = colours ? new (std::nothrow) Brush{width, height, bitmap, colours} : nullptr;
    if (!brush) {
        delete[] colours;
        Brush_FreeBitMap(bitmap);
    }
    return brush;
}

void Brush_Free(Brush *brush)
{
    if (!brush)
        return;
    Brush_FreeBitMap(brush->bitmap);
    delete[] brush->colours;
    delete brush;
}

BitMap *Brush_AllocBitMap(UWORD width, UWORD height, UBYTE depth)
{
    if (width == 0 || height == 0 || depth == 0 || depth > BRUSH_MAX_DEPTH)
        return nullptr;
    // The braces clear the plane pointers, so Brush_FreeBitMap can also take a bitmap whose later
    // planes were not allocated.
    auto *bitmap = new (std::nothrow) BitMap{};
    if (!bitmap)
        return nullptr;
    // Rows are padded to whole 16-bit words: a width of 16 takes 2 bytes, a width of 17 takes 4.
    bitmap->BytesPerRow = bytes_per_row(width);
    bitmap->Rows = height;
    bitmap->Depth = depth;
    bitmap->Width = width;
    const size_t planeSize = size_t(bitmap->BytesPerRow) * height;
    for (UBYTE plane = 0; plane < depth; ++plane) {
        bitmap->Planes[plane] = new (std::nothrow) UBYTE[planeSize]();
        if (!bitmap->Planes[plane]) {
            Brush_FreeBitMap(bitmap);
            return nullptr;
        }
    }
    return bitmap;
}

void Brush_FreeBitMap(BitMap *bitmap)
{
    if (!bitmap)
        return;
    // The blitter works on its own and may still be using these planes, so their memory is given
    // back only once it has finished.
    WaitBlit();
    for (PLANEPTR plane : bitmap->Planes)
        delete[] plane;
    delete bitmap;
}

// Each plane holds one bit of the index, plane 0 the lowest. For x = 10 the bit is in byte 1 of
// the row under mask 0x20; if it is set in planes 0 and 2 only, the index is 5.
ULONG Brush_Pixel(const Brush *brush, ULONG x, ULONG y)
{
    if (!brush || !brush->bitmap || x >= brush->width || y >= brush->height)
        return 0;
    const BitMap *bitmap = brush->bitmap;
    const size_t offset = size_t(y) * bitmap->BytesPerRow + x / 8;
    const UBYTE mask = UBYTE(0x80 >> (x % 8));
    ULONG index = 0;
    for (ULONG plane = 0; plane < bitmap->Depth; ++plane)
        if (bitmap->Planes[plane][offset] & mask)
            index |= 1u << plane;
    return index;
}
