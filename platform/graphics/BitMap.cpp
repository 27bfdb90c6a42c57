// Bitmap allocation. Surfaces are 32-bit pixels in one block; planes are one
// bit a pixel with 16-bit padded rows. Wrapped surfaces point at memory of
// the caller (a window) and are re-pointed on resize.

#include "platform/graphics/BitMap.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr ULONG max_side = 32767;

ULONG plane_bytes_per_row(ULONG width) { return 2 * ((width + 15) / 16); }

bool sizes_ok(ULONG width, ULONG height) { return width > 0 && height > 0 && width <= max_side && height <= max_side; }

}  // namespace

BitMap *AllocBitMap(ULONG width, ULONG height, ULONG depth, ULONG flags, const BitMap *friend_bitmap)
{
    if (!sizes_ok(width, height))
        return nullptr;
    bool surface = depth != 1;
    if (depth == 0)
        depth = (friend_bitmap && Graphics_IsSurface(friend_bitmap)) ? friend_bitmap->Depth : 24;
    auto *bm = new (std::nothrow) BitMap{};
    if (!bm)
        return nullptr;
    bm->Width = width;
    bm->Rows = height;
    bm->Depth = surface ? (depth > 32 ? 32 : depth) : 1;
    bm->BytesPerRow = surface ? width * 4 : plane_bytes_per_row(width);
    bm->Flags = (flags & (BMF_DISPLAYABLE | BMF_STANDARD | BMF_MINPLANES)) | (surface ? BMF_SURFACE : 0);
    size_t bytes = static_cast<size_t>(bm->BytesPerRow) * height;
    // New surfaces are transparent black: an alpha picture composed into
    // one keeps its own alpha. Drawing makes pixels opaque. A large block
    // comes zeroed from the system, so calloc writes nothing and its pages
    // are first touched by the drawing (an off-screen page buffer is 3 MB).
    auto *memory = static_cast<UBYTE *>(std::calloc(1, bytes));
    if (!memory) {
        delete bm;
        return nullptr;
    }
    bm->Planes[0] = memory;
    return bm;
}

void FreeBitMap(BitMap *bitmap)
{
    if (!bitmap)
        return;
    if (!(bitmap->Flags & BMF_WRAPPED))
        std::free(bitmap->Planes[0]);
    delete bitmap;
}

ULONG GetBitMapAttr(const BitMap *bitmap, ULONG attribute)
{
    if (!bitmap)
        return 0;
    switch (attribute) {
    case BMA_WIDTH: return bitmap->Width;
    case BMA_HEIGHT: return bitmap->Rows;
    case BMA_DEPTH: return bitmap->Depth;
    case BMA_FLAGS: return bitmap->Flags;
    default: return 0;
    }
}

void InitBitMap(BitMap *bitmap, ULONG depth, ULONG width, ULONG height)
{
    std::memset(bitmap, 0, sizeof *bitmap);
    bitmap->Width = width;
    bitmap->Rows = height;
    bitmap->Depth = depth;
    if (depth == 1) {
        bitmap->BytesPerRow = plane_bytes_per_row(width);
    } else {
        bitmap->BytesPerRow = width * 4;
        bitmap->Flags = BMF_SURFACE;
    }
    // The planes are the caller's: never freed by FreeBitMap either.
    bitmap->Flags |= BMF_WRAPPED;
}

BitMap *Graphics_WrapBitMap(uint32_t *pixels, ULONG width, ULONG height, ULONG stride)
{
    if (!pixels || !sizes_ok(width, height) || stride < width)
        return nullptr;
    auto *bm = new (std::nothrow) BitMap{};
    if (!bm)
        return nullptr;
    bm->Flags = BMF_SURFACE | BMF_WRAPPED | BMF_DISPLAYABLE;
    bm->Depth = 24;
    if (!Graphics_RewrapBitMap(bm, pixels, width, height, stride)) {
        delete bm;
        return nullptr;
    }
    return bm;
}

BOOL Graphics_RewrapBitMap(BitMap *bitmap, uint32_t *pixels, ULONG width, ULONG height, ULONG stride)
{
    if (!bitmap || !(bitmap->Flags & BMF_WRAPPED) || !(bitmap->Flags & BMF_SURFACE) || !pixels ||
        !sizes_ok(width, height) || stride < width || stride > max_side * 4)
        return FALSE;
    bitmap->Planes[0] = reinterpret_cast<PLANEPTR>(pixels);
    bitmap->Width = width;
    bitmap->Rows = height;
    bitmap->BytesPerRow = stride * 4;
    return TRUE;
}

ULONG GetCyberMapAttr(const BitMap *bitmap, ULONG attribute)
{
    if (!bitmap)
        return 0;
    bool surface = Graphics_IsSurface(bitmap);
    switch (attribute) {
    case CYBRMATTR_XMOD: return bitmap->BytesPerRow;
    case CYBRMATTR_BPPIX: return surface ? 4 : 0;
    case CYBRMATTR_WIDTH: return bitmap->Width;
    case CYBRMATTR_HEIGHT: return bitmap->Rows;
    case CYBRMATTR_DEPTH: return surface ? 32 : bitmap->Depth;
    case CYBRMATTR_ISCYBERGFX: return surface ? 1 : 0;
    case CYBRMATTR_PIXFMT: return surface ? PIXFMT_ARGB32 : 0;
    default: return 0;
    }
}
