// Vector drawings of the standard images.

#include "platform/mui/StandardImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Recognises specs that name a standard image, gives each image a natural size and draws it with
// lines and filled boxes. MUI_StandardImageOf accepts a number or a string and leaves strings to
// MUI_StandardImageOfText; both answer -1 for anything that is not a standard image. The drawing
// scales with the box it is given, so the natural size is a suggestion and not a requirement.
// Nothing is kept between calls, but drawing leaves the RastPort's mode and pen changed.
void line(RastPort *rp, LONG x0, LONG y0, LONG x1, LONG y1)
{
    Move(rp, x0, y0);
    Draw(rp, x1, y1);
}

void outline(RastPort *rp, LONG l, LONG t, LONG r, LONG b)
{
    line(rp, l, t, r, t);
    line(rp, r, t, r, b);
    line(rp, r, b, l, b);
    line(rp, l, b, l, t);
}

// A filled triangle pointing in a direction, row by row.
void arrow(RastPort *rp, LONG l, LONG t, LONG w, LONG h, int direction)
{
    // The number of rows, at least 1 so that a tiny box still shows a dot. A 12 by 10 box gives 5
    // rows, 1, 3, 5, 7 and 9 pixels wide.
    LONG size = std::max<LONG>(1, std::min(w, h) / 2);
    LONG cx = l + w / 2, cy = t + h / 2;
    for (LONG i = 0; i < size; ++i) {
        switch (direction) {
        // The point is drawn at i = 0 and each further row is two pixels wider; the other
        // directions differ in the side they start from.
        case 0: RectFill(rp, cx - i, cy - size / 2 + i, cx + i, cy - size / 2 + i); break;  // up
        case 1: RectFill(rp, cx - i, cy + size / 2 - i, cx + i, cy + size / 2 - i); break;  // down
        case 2: RectFill(rp, cx - size / 2 + i, cy - i, cx - size / 2 + i, cy + i); break;  // left
        default: RectFill(rp, cx + size / 2 - i, cy - i, cx + size / 2 - i, cy + i); break; // right
        }
    }
}

}  // namespace

extern "C" {

LONG MUI_StandardImageOfText(CONST_STRPTR spec)
{
    if (!spec || std::strncmp(spec, "6:", 2) != 0)
        return -1;
    char *end = nullptr;
    long number = std::strtol(spec + 2, &end, 10);
    // Needs at least one digit and nothing after the number, so "6:" and "6:1x" are refused. A
    // number too large for strtol comes back as the largest long and fails the upper bound.
    if (end == spec + 2 || *end || number < 0 || number >= static_cast<long>(MUII_Count))
        return -1;
    return static_cast<LONG>(number);
}

LONG MUI_StandardImageOf(IPTR spec)
{
    // Small values are image numbers and anything else is taken as a string's address. A null spec
    // therefore counts as number 0 and not as a missing string.
    if (spec < 256)
        return spec < MUII_Count ? static_cast<LONG>(spec) : -1;
    return MUI_StandardImageOfText(reinterpret_cast<CONST_STRPTR>(spec));
}

void MUI_StandardImageSize(LONG image, LONG *width, LONG *height)
{
    // The size for every image not listed below, -1 included.
    LONG w = 12, h = 12;
    switch (image) {
    case MUII_ArrowUp:
    case MUII_ArrowDown: w = 12; h = 10; break;
    case MUII_ArrowLeft:
    case MUII_ArrowRight: w = 10; h = 12; break;
    case MUII_CheckMark: w = 16; h = 13; break;
    case MUII_RadioButton: w = 13; h = 13; break;
    case MUII_Cycle: w = 14; h = 12; break;
    case MUII_PopUp:
    case MUII_PopFile:
    case MUII_PopDrawer: w = 16; h = 12; break;
    case MUII_Drawer:
    case MUII_HardDisk:
    case MUII_Disk:
    case MUII_Chip:
    case MUII_Volume: w = 18; h = 14; break;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void MUI_DrawStandardImage(RastPort *rp, const LONG *pens, LONG image, LONG left, LONG top, LONG width, LONG height,
                           BOOL selected)
{
    if (!rp || !pens || width <= 0 || height <= 0)
        return;
    // Last pixels inside the box, as the line and fill calls include their end points.
    LONG right = left + width - 1, bottom = top + height - 1;
    SetDrMd(rp, JAM1);
    // The pen for images that do not choose another, such as the arrows, sheets and folders.
    SetAPen(rp, pens[MPEN_TEXT]);
    switch (image) {
    case MUII_ArrowUp: arrow(rp, left, top, width, height, 0); break;
    case MUII_ArrowDown: arrow(rp, left, top, width, height, 1); break;
    case MUII_ArrowLeft: arrow(rp, left, top, width, height, 2); break;
    case MUII_ArrowRight: arrow(rp, left, top, width, height, 3); break;
    case MUII_CheckMark:
        SetAPen(rp, pens[MPEN_SHADOW]);
        outline(rp, left, top, right, bottom);
        if (selected) {
            // A tick from the lower left, up to the upper right.
            SetAPen(rp, pens[MPEN_TEXT]);
            // In a 16 by 13 box at 0,0 the tick runs from 3,6 down to 5,9 and up to 13,2. Each
            // stroke is drawn twice, one pixel apart, to make it thicker.
            LONG midX = left + width / 3, lowY = bottom - height / 4;
            line(rp, left + width / 5, top + height / 2, midX, lowY);
            line(rp, left + width / 5 + 1, top + height / 2, midX + 1, lowY);
            line(rp, midX, lowY, right - width / 6, top + height / 5);
            line(rp, midX + 1, lowY, right - width / 6 + 1, top + height / 5);
        }
        break;
    case MUII_RadioButton: {
        LONG cx = left + width / 2, cy = top + height / 2;
        // One pixel less than half the smaller side keeps the circle inside the box: 13 by 13
        // gives radius 5, and the mark for the selected state is a square 5 pixels wide.
        LONG r = std::max<LONG>(1, std::min(width, height) / 2 - 1);
        SetAPen(rp, pens[MPEN_SHADOW]);
        DrawEllipse(rp, cx, cy, r, r);
        if (selected) {
            SetAPen(rp, pens[MPEN_FILL]);
            LONG d = std::max<LONG>(1, r / 2);
            RectFill(rp, cx - d, cy - d, cx + d, cy + d);
        }
        break;
    }
    case MUII_PopFile:
    case MUII_PopUp: {
        // A sheet with a folded corner.
        LONG fold = std::max<LONG>(2, width / 4);
        // At 16 wide the fold is 4, so the top edge stops at 11 and slopes down to 13, the sheet's
        // right side.
        line(rp, left + 2, top, right - fold, top);
        line(rp, right - fold, top, right - 2, top + fold);
        line(rp, right - 2, top + fold, right - 2, bottom);
        line(rp, right - 2, bottom, left + 2, bottom);
        line(rp, left + 2, bottom, left + 2, top);
        break;
    }
    case MUII_PopDrawer:
    case MUII_Drawer: {
        // A folder: a tab and a body.
        LONG tab = top + height / 4;
        // In an 18 by 14 box the body starts at row 3, and the tab line rises from column 6 to
        // column 8 at row 1.
        line(rp, left + 1, tab, left + width / 3, tab);
        line(rp, left + width / 3, tab, left + width / 3 + 2, top + 1);
        line(rp, left + width / 3 + 2, top + 1, right - 1, top + 1);
        outline(rp, left + 1, tab, right - 1, bottom);
        break;
    }
    case MUII_Cycle:
        // Three sides of a box, left open on the right, where a small arrow pointing down takes
        // the upper half.
        line(rp, left + 2, top + 2, left + 2, bottom - 2);
        line(rp, left + 2, bottom - 2, right - 4, bottom - 2);
        line(rp, left + 2, top + 2, right - 4, top + 2);
        arrow(rp, right - 6, top, 6, height / 2, 1);
        break;
    case MUII_Fill:
    case MUII_SelectedBack:
        SetAPen(rp, pens[MPEN_FILL]);
        RectFill(rp, left, top, right, bottom);
        break;
    // Any number without a case above ends up here, so an unknown image still shows as a box.
    default:
        // Disks, volumes and the rest: a plain framed box.
        SetAPen(rp, pens[MPEN_SHADOW]);
        outline(rp, left, top, right, bottom);
        SetAPen(rp, pens[MPEN_SHINE]);
        outline(rp, left + 1, top + 1, right - 1, bottom - 1);
        break;
    }
}

}  // extern "C"
