#pragma once
// Toolbar images: an IFF ILBM file read into a planar bitmap with its colour
// table. Brushes are kept by the brush cache (ui/BrushCache.h) for the life
// of the program and shared by the toolbars of every window; the toolbar
// buttons (SpeedButton.mcc) draw them.
//
// Reading is bounded by the file's chunks: a picture that is not an ILBM,
// has no BMHD, 0 or more than 8 planes, a size of 0 or above
// BRUSH_MAX_SIDE, a compression other than none and ByteRun1, a short BODY
// or runs past a row end is refused (NULL). Without a BODY the planes stay
// cleared; colours missing from a short CMAP are black. The BMHD masking
// field is not looked at: every row holds exactly depth planes.
//
// Any thread may read brushes; one brush is made and freed by one thread.

#include <cstddef>

#include "platform/base/Types.h"
#include "platform/graphics/BitMap.h"
#include "platform/mui/SpeedButtonClass.h"

constexpr ULONG BRUSH_MAX_SIDE = 1024;
constexpr ULONG BRUSH_MAX_DEPTH = 8;

// One toolbar image.
struct Brush {
    UWORD width;     // pixels
    UWORD height;    // pixels
    BitMap *bitmap;  // planar: Depth planes of Rows x BytesPerRow bytes, BytesPerRow = 2 x ((width + 15) / 16)
    ULONG *colours;  // 2^depth entries of three components (red, green, blue), each the
                     // file's 8-bit value in all four bytes (0xAB -> 0xABABABAB)
};

// The toolbar buttons take a brush as their image as it is.
static_assert(sizeof(Brush) == sizeof(MUIS_SpeedButton_Image) &&
                  offsetof(Brush, width) == offsetof(MUIS_SpeedButton_Image, width) &&
                  offsetof(Brush, height) == offsetof(MUIS_SpeedButton_Image, height) &&
                  offsetof(Brush, bitmap) == offsetof(MUIS_SpeedButton_Image, bitmap) &&
                  offsetof(Brush, colours) == offsetof(MUIS_SpeedButton_Image, colours),
              "a brush is a toolbar button image");

/// Reads an image (a dos name; a name without an assign or a leading "/" is
/// taken in the program drawer, "PROGDIR:"). NULL on any failure; whatever
/// was made is freed.
[[nodiscard]] Brush *Brush_Load(CONST_STRPTR name);

/// The ILBM reading itself: the planar bitmap of the file, with its colour
/// table (2^depth entries, as in Brush), width, height and depth. NULL on
/// failure (nothing to free then). Free the results with Brush_FreeBitMap
/// and delete[].
[[nodiscard]] BitMap *Brush_ReadILBM(CONST_STRPTR name, ULONG **colours, UWORD *width, UWORD *height,
                                     UBYTE *depth);

/// A brush of one cleared plane and a zeroed two-colour table (the toolbar's
/// final empty image is 16 x 1). NULL when memory is short or a size is 0.
[[nodiscard]] Brush *Brush_NewEmpty(UWORD width, UWORD height);

/// Frees bitmap, colour table and record; NULL is allowed.
void Brush_Free(Brush *brush);

/// A planar bitmap of depth planes (1..8), cleared; NULL on bad sizes or
/// memory failure. Brush_FreeBitMap frees one (NULL allowed).
[[nodiscard]] BitMap *Brush_AllocBitMap(UWORD width, UWORD height, UBYTE depth);
void Brush_FreeBitMap(BitMap *bitmap);

/// The colour index of a pixel of a brush (tests and drawing); 0 outside.
[[nodiscard]] ULONG Brush_Pixel(const Brush *brush, ULONG x, ULONG y);
