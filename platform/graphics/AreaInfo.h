#pragma once
// Area fills: a polygon (or ellipses) collected with AreaMove/AreaDraw/
// AreaEllipse and filled by AreaEnd with the even-odd rule, under the area
// pattern and draw mode; the outline is drawn with the outline pen when
// AREAOUTLINE is set in the RastPort's AreaInfo flags. The vertex buffer is
// the caller's; TmpRas is accepted for callers that provide one (the fill
// needs no work plane of its own).

#include "platform/base/Types.h"

struct RastPort;

struct AreaInfo {
    WORD *VctrTbl;   // the caller's buffer: 5 words per vertex as sized for InitArea
    WORD *VctrPtr;   // next free entry
    BYTE *FlagTbl;   // unused (kept NULL)
    BYTE *FlagPtr;
    LONG Count;      // vertices stored
    LONG MaxCount;   // vertices that fit
    LONG FirstX;     // start of the open polygon
    LONG FirstY;
    ULONG Flags;     // AREAOUTLINE
};

constexpr ULONG AREAOUTLINE = 0x01;

struct TmpRas {
    BYTE *RasPtr;
    LONG Size;
};

// buffer holds max_vectors * 5 WORDs (2 for the point, 3 for the kind and
// spare), as callers have always sized it.
void InitArea(AreaInfo *area, APTR buffer, LONG max_vectors);
TmpRas *InitTmpRas(TmpRas *tmpras, APTR buffer, LONG size);

// 0 on success, -1 when the vertex buffer is full (or the RastPort has no
// AreaInfo).
LONG AreaMove(RastPort *rp, LONG x, LONG y);
LONG AreaDraw(RastPort *rp, LONG x, LONG y);
LONG AreaEllipse(RastPort *rp, LONG cx, LONG cy, LONG a, LONG b);
// Fills what was collected and empties the buffer. 0, or -1 without AreaInfo.
LONG AreaEnd(RastPort *rp);
