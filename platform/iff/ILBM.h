#pragma once
// ILBM pictures (the IFF interleaved bitmap): BMHD, CMAP and BODY decoded to
// one 32-bit pixel a point, 0xAARRGGBB.
//
// Accepted: 1 to 8 planes through the colour map, 24 planes (8 red, 8 green,
// 8 blue, low bit first) and 32 (then 8 alpha); masking none, a mask plane
// (alpha 0 where its bit is clear), a transparent colour (alpha 0 for that
// index) or lasso (taken as none); compression none or ByteRun1. Every count
// is checked: a picture whose BODY is short, whose runs pass the end of a
// plane row, or whose size is 0 or beyond ILBM_MAX_SIDE / ILBM_MAX_PIXELS is
// rejected whole. Colours missing from a short CMAP are opaque black; without
// a CMAP the indices form a grey ramp.
//
// Any thread may call these; they share nothing.

#include "platform/base/Types.h"
#include "platform/iff/IFFParse.h"

constexpr ULONG ID_ILBM = MAKE_ID('I', 'L', 'B', 'M');
constexpr ULONG ID_BMHD = MAKE_ID('B', 'M', 'H', 'D');
constexpr ULONG ID_CMAP = MAKE_ID('C', 'M', 'A', 'P');
constexpr ULONG ID_BODY = MAKE_ID('B', 'O', 'D', 'Y');

// Values of the BMHD fields, as the file format has them.
constexpr UBYTE mskNone = 0;
constexpr UBYTE mskHasMask = 1;
constexpr UBYTE mskHasTransparentColor = 2;
constexpr UBYTE mskLasso = 3;
constexpr UBYTE cmpNone = 0;
constexpr UBYTE cmpByteRun1 = 1;

// The BMHD chunk (20 bytes, big-endian in the file).
struct BitMapHeader {
    UWORD bmh_Width;
    UWORD bmh_Height;
    WORD bmh_Left;
    WORD bmh_Top;
    UBYTE bmh_Depth;
    UBYTE bmh_Masking;
    UBYTE bmh_Compression;
    UBYTE bmh_Pad;
    UWORD bmh_Transparent;
    UBYTE bmh_XAspect;
    UBYTE bmh_YAspect;
    WORD bmh_PageWidth;
    WORD bmh_PageHeight;
};

constexpr ULONG ILBM_MAX_SIDE = 16384;
constexpr ULONG ILBM_MAX_PIXELS = 16u * 1024 * 1024;

// Decoding results (0 is success); IFFERR_* values come from the file.
constexpr LONG ILBMERR_NOBMHD = -421;       // no BMHD, or one shorter than 20 bytes
constexpr LONG ILBMERR_SIZE = -422;         // width or height 0 or too large
constexpr LONG ILBMERR_DEPTH = -423;        // a plane count other than 1-8, 24, 32
constexpr LONG ILBMERR_COMPRESSION = -424;  // neither none nor ByteRun1
constexpr LONG ILBMERR_BODY = -425;         // no BODY, a short one, or a run past a row
constexpr LONG ILBMERR_NOMEM = -426;
constexpr LONG ILBMERR_NOTILBM = -427;      // a file that is not FORM ILBM
constexpr LONG ILBMERR_OPEN = -428;         // the file could not be opened (IoErr tells why)

struct ILBMPicture {
    BitMapHeader header;
    ULONG width;
    ULONG height;
    UBYTE depth;
    ULONG *pixels;       // width x height, row by row, 0xAARRGGBB
    ULONG palette[256];  // the colour map as 0xFFRRGGBB (depth 1-8)
    ULONG paletteSize;   // 2^depth for depth 1-8, 0 otherwise
};

// Reads a BMHD chunk's bytes. 0 or ILBMERR_NOBMHD.
LONG ILBM_ParseBMHD(const void *data, LONG size, BitMapHeader *out);

// Decodes from the chunk contents (cmap may be NULL; bmhd and body are
// checked). On success *out holds a new picture (free it with ILBM_Free);
// returns 0 or an error, *out then NULL.
LONG ILBM_Decode(const StoredProperty *bmhd, const StoredProperty *cmap,
                 const StoredProperty *body, ILBMPicture **out);

// Reads the first FORM ILBM of the file (a dos name) and decodes it.
// 0 or an error, as ILBM_Decode.
LONG ILBM_Load(CONST_STRPTR path, ILBMPicture **out);

// NULL is allowed.
void ILBM_Free(ILBMPicture *picture);
