#pragma once
// Bitmap.mui: shows a palette picture: MUIA_Bitmap_Bitmap (a planar BitMap,
// the caller's, kept while the object lives), MUIA_Bitmap_SourceColors (its
// palette, three 32-bit components a colour, the caller's),
// MUIA_Bitmap_Width/Height (the part shown) and MUIA_Bitmap_Transparent (a
// colour index left undrawn, -1 for none). Pixels outside the palette are
// not drawn.
//
// Bodychunk.mui: the same from an ILBM body (MUIA_Bodychunk_Body, the
// caller's, of MUIA_Bodychunk_Depth planes, MUIA_Bodychunk_Compression 0
// none or 1 ByteRun1, MUIA_Bodychunk_Masking 2 = transparent colour), decoded
// into a bitmap of its own. The body is the program's own picture and must
// hold all of it.
// Main task only.

#include "platform/mui/AreaClass.h"

extern "C" {

// The classes; made by the registry.
MUI_CustomClass *BitmapClass_Create(void);
MUI_CustomClass *BodychunkClass_Create(void);

}  // extern "C"
