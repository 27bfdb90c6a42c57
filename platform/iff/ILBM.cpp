/*
 * Turns interleaved bitplanes into 32-bit pixels. ILBM_Load parses the file up to the end of the
 * first ILBM FORM and hands the stored chunks to ILBM_Decode while that group is still open, since
 * they belong to the handle. ILBM_Decode checks the header, the plane layout and the body length
 * before it allocates, then unpacks and converts one row at a time through two reused buffers. A
 * failure leaves *out NULL and frees the unfinished picture.
 */
#include "platform/iff/ILBM.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/base/BigEndian.h"
#include "platform/dos/File.h"

namespace {

constexpr ULONG ALPHA = 0xFF000000u;

bool depth_is_known(UBYTE depth)
{
    return (depth >= 1 && depth <= 8) || depth == 24 || depth == 32;
}

void fill_palette(ILBMPicture *pic, const StoredProperty *cmap)
{
    if (pic->depth > 8) {
        pic->paletteSize = 0;
        return;
    }
    ULONG n = 1u << pic->depth;
    pic->paletteSize = n;
    if (!cmap || !cmap->sp_Data || cmap->sp_Size < 3) {
        for (ULONG i = 0; i < n; ++i) {
            // Spreads the indices evenly from black to white: with 2 planes n is 4 and the greys
            // are 0, 85, 170 and 255.
            ULONG grey = n > 1 ? i * 255 / (n - 1) : 0;
            pic->palette[i] = ALPHA | grey << 16 | grey << 8 | grey;
        }
        return;
    }
    auto rgb = static_cast<const UBYTE *>(cmap->sp_Data);
    // Whole triples only: a CMAP of 10 bytes gives 3 colours and its last byte is ignored.
    ULONG have = ULONG(cmap->sp_Size) / 3;
    for (ULONG i = 0; i < n; ++i)
        pic->palette[i] = i < have ? ALPHA | ULONG(rgb[3 * i]) << 16 | ULONG(rgb[3 * i + 1]) << 8 |
                                         rgb[3 * i + 2]
                                   : ALPHA;
}

// Unpacks one plane row of ByteRun1 data into dst (exactly bytes bytes).
// False when the data ends early or a run would pass the end of the row.
bool unpack_byterun1(const UBYTE *&src, const UBYTE *end, UBYTE *dst, size_t bytes)
{
    // src advances through the reference, so the next call carries on with the following plane
    // row.
    size_t filled = 0;
    while (filled < bytes) {
        if (src >= end)
            return false;
        // The control byte is signed: 0 to 127 copies the next n + 1 bytes, -1 to -127 repeats the
        // next byte 1 - n times, and -128 does nothing. So 2 takes three literal bytes, and 0xFD
        // (-3) writes four copies of one byte.
        auto n = BYTE(*src++);
        if (n >= 0) {
            size_t count = size_t(n) + 1;
            if (count > bytes - filled || count > size_t(end - src))
                return false;
            memcpy(dst + filled, src, count);
            src += count;
            filled += count;
        } else if (n != -128) {
            size_t count = size_t(1 - n);
            if (count > bytes - filled || src >= end)
                return false;
            memset(dst + filled, *src++, count);
            filled += count;
        }
    }
    return true;
}

// Turns one row of planes into pixels.
void convert_row(const ILBMPicture *pic, const UBYTE *row, size_t bytesPerRow, bool hasMask,
                 std::vector<ULONG> &index, ULONG *out)
{
    ULONG w = pic->width;
    // Plane bits are ORed in below, so the values of the row before must be cleared first.
    std::fill(index.begin(), index.end(), 0);
    for (UBYTE p = 0; p < pic->depth; ++p) {
        const UBYTE *plane = row + p * bytesPerRow;
        // The leftmost pixel is the top bit of its byte: x = 10 reads bit 5 of byte 1. Plane p
        // supplies bit p of the index.
        for (ULONG x = 0; x < w; ++x)
            index[x] |= ULONG((plane[x >> 3] >> (7 - (x & 7))) & 1) << p;
    }
    const BitMapHeader &h = pic->header;
    for (ULONG x = 0; x < w; ++x) {
        ULONG i = index[x];
        ULONG pixel;
        if (pic->depth <= 8) {
            pixel = pic->palette[i];
            if (h.bmh_Masking == mskHasTransparentColor && i == h.bmh_Transparent)
                pixel &= ~ALPHA;
        } else {
            // Red arrives in the low byte but belongs in bits 16 to 23 of the output: with 24
            // planes, 0x00332211 becomes 0xFF112233.
            ULONG r = i & 0xFF, g = (i >> 8) & 0xFF, b = (i >> 16) & 0xFF;
            ULONG a = pic->depth == 32 ? i >> 24 : 0xFF;
            pixel = a << 24 | r << 16 | g << 8 | b;
        }
        out[x] = pixel;
    }
    if (hasMask) {
        // The mask row follows the row's last colour plane. It clears alpha only; the RGB bits
        // stay.
        const UBYTE *mask = row + pic->depth * bytesPerRow;
        for (ULONG x = 0; x < w; ++x)
            if (!((mask[x >> 3] >> (7 - (x & 7))) & 1))
                out[x] &= ~ALPHA;
    }
}

}  // namespace

LONG ILBM_ParseBMHD(const void *data, LONG size, BitMapHeader *out)
{
    // A longer chunk is accepted and its extra bytes are ignored.
    if (!data || size < 20)
        return ILBMERR_NOBMHD;
    auto b = static_cast<const UBYTE *>(data);
    out->bmh_Width = BE_Read16(b);
    out->bmh_Height = BE_Read16(b + 2);
    out->bmh_Left = WORD(BE_Read16(b + 4));
    out->bmh_Top = WORD(BE_Read16(b + 6));
    out->bmh_Depth = b[8];
    out->bmh_Masking = b[9];
    out->bmh_Compression = b[10];
    out->bmh_Pad = b[11];
    out->bmh_Transparent = BE_Read16(b + 12);
    out->bmh_XAspect = b[14];
    out->bmh_YAspect = b[15];
    out->bmh_PageWidth = WORD(BE_Read16(b + 16));
    out->bmh_PageHeight = WORD(BE_Read16(b + 18));
    return 0;
}

LONG ILBM_Decode(const StoredProperty *bmhd, const StoredProperty *cmap,
                 const StoredProperty *body, ILBMPicture **out)
{
    *out = nullptr;
    BitMapHeader h{};
    if (!bmhd || ILBM_ParseBMHD(bmhd->sp_Data, bmhd->sp_Size, &h) != 0)
        return ILBMERR_NOBMHD;
    ULONG w = h.bmh_Width, ht = h.bmh_Height;
    if (w == 0 || ht == 0 || w > ILBM_MAX_SIDE || ht > ILBM_MAX_SIDE || w * ht > ILBM_MAX_PIXELS)
        return ILBMERR_SIZE;
    if (!depth_is_known(h.bmh_Depth))
        return ILBMERR_DEPTH;
    if (h.bmh_Compression != cmpNone && h.bmh_Compression != cmpByteRun1)
        return ILBMERR_COMPRESSION;
    if (!body || !body->sp_Data || body->sp_Size <= 0)
        return ILBMERR_BODY;

    bool hasMask = h.bmh_Masking == mskHasMask;
    // A mask plane is stored with every row, so it counts towards the row size and has to be
    // unpacked with the others.
    size_t planes = size_t(h.bmh_Depth) + (hasMask ? 1 : 0);
    // Plane rows are padded to whole 16-pixel words: a width of 17 takes 4 bytes, 320 takes 40.
    size_t bytesPerRow = 2 * ((size_t(w) + 15) / 16);
    size_t rowBytes = planes * bytesPerRow;
    size_t total = rowBytes * ht;
    size_t bodySize = size_t(body->sp_Size);
    // A ByteRun1 pair gives at most 128 bytes, so a shorter body cannot
    // fill the picture: refuse it before allocating anything.
    if (h.bmh_Compression == cmpNone ? bodySize < total : bodySize * 64 < total)
        return ILBMERR_BODY;

    // Value-initialised, so pixels is NULL and ILBM_Free can take the picture even when the next
    // allocation fails.
    auto pic = new (std::nothrow) ILBMPicture{};
    if (!pic)
        return ILBMERR_NOMEM;
    pic->header = h;
    pic->width = w;
    pic->height = ht;
    pic->depth = h.bmh_Depth;
    pic->pixels = new (std::nothrow) ULONG[size_t(w) * ht];
    if (!pic->pixels) {
        ILBM_Free(pic);
        return ILBMERR_NOMEM;
    }
    fill_palette(pic, cmap);

    // The vectors throw where the allocations above return NULL; the catch turns that into the
    // same ILBMERR_NOMEM.
    try {
        std::vector<UBYTE> row(rowBytes);
        std::vector<ULONG> index(w);
        auto src = static_cast<const UBYTE *>(body->sp_Data);
        const UBYTE *end = src + bodySize;
        for (ULONG y = 0; y < ht; ++y) {
            if (h.bmh_Compression == cmpNone) {
                // No bounds check is needed here, because bodySize was found to be at least total.
                memcpy(row.data(), src, rowBytes);
                src += rowBytes;
            } else {
                // Each plane row is unpacked on its own, so a run that carries over into the next
                // plane is an error.
                for (size_t p = 0; p < planes; ++p)
                    if (!unpack_byterun1(src, end, row.data() + p * bytesPerRow, bytesPerRow)) {
                        ILBM_Free(pic);
                        return ILBMERR_BODY;
                    }
            }
            convert_row(pic, row.data(), bytesPerRow, hasMask, index, pic->pixels + size_t(y) * w);
        }
    } catch (const std::bad_alloc &) {
        ILBM_Free(pic);
        return ILBMERR_NOMEM;
    }
    *out = pic;
    return 0;
}

LONG ILBM_Load(CONST_STRPTR path, ILBMPicture **out)
{
    *out = nullptr;
    BPTR file = Open(path, MODE_OLDFILE);
    if (!file)
        return ILBMERR_OPEN;
    IFFHandle *iff = AllocIFF();
    if (!iff) {
        Close(file);
        return ILBMERR_NOMEM;
    }
    iff->iff_Stream = IPTR(file);
    InitIFFasDOS(iff);
    LONG err = OpenIFF(iff, IFFF_READ);
    if (err == 0) {
        err = PropChunk(iff, ID_ILBM, ID_BMHD);
        if (err == 0)
            err = PropChunk(iff, ID_ILBM, ID_CMAP);
        // BODY is kept as a property too, so the chunks may come in any order within the FORM.
        if (err == 0)
            err = PropChunk(iff, ID_ILBM, ID_BODY);
        // Stopping as the FORM ends means its chunks have all been read while the group is still
        // open, which keeps the results of FindProp valid.
        if (err == 0)
            err = StopOnExit(iff, ID_ILBM, ID_FORM);
        if (err == 0) {
            err = ParseIFF(iff, IFFPARSE_SCAN);
            // IFFERR_EOC is the stop requested above. Running to the end without it means no ILBM
            // FORM was met; other parse errors go to the caller unchanged.
            if (err == IFFERR_EOC)
                err = ILBM_Decode(FindProp(iff, ID_ILBM, ID_BMHD), FindProp(iff, ID_ILBM, ID_CMAP),
                                  FindProp(iff, ID_ILBM, ID_BODY), out);
            else if (err == 0 || err == IFFERR_EOF || err == IFFERR_NOTIFF)
                err = ILBMERR_NOTILBM;
        }
        CloseIFF(iff);
    }
    FreeIFF(iff);
    Close(file);
    return err;
}

void ILBM_Free(ILBMPicture *picture)
{
    if (!picture)
        return;
    delete[] picture->pixels;
    delete picture;
}
