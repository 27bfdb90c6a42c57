#pragma once
// The one off-screen buffer every page view draws a new page into before it
// is copied to the window in one blit: a bitmap that only ever grows (a
// friend of the window's), and one simple layer of the size last asked for,
// whose RastPort is drawn into. A busy flag, not a lock, guards it: while one
// view draws into it (a frame's view inside its parent's drawing), another
// gets nothing and draws straight into its window.
//
// Main task only.

#include "platform/base/Types.h"

struct BitMap;
struct RastPort;

/// The buffer's bitmap for a drawing of width x height with the depth of
/// friendBitmap, and in *rastport the layer's RastPort; the buffer is then
/// busy until OffscreenBuffer_Release. NULL when it is busy, the size is
/// empty or memory is short (the caller draws directly).
[[nodiscard]] BitMap *OffscreenBuffer_Get(const BitMap *friendBitmap, LONG width, LONG height, RastPort **rastport);

/// The drawing is done (or abandoned): the buffer may be had again.
void OffscreenBuffer_Release();

/// Frees the bitmap and the layer; once, at program exit (and by tests).
void OffscreenBuffer_Free();

/// What the buffer holds now: the bitmap's size and the layer's (0 when
/// there is none), and whether it is busy. For tests.
struct OffscreenBufferState {
    LONG bitmapWidth, bitmapHeight;
    LONG layerWidth, layerHeight;
    BOOL busy;
};
[[nodiscard]] OffscreenBufferState OffscreenBuffer_State();
