/*
 * Gives drawing tests a bitmap of their own and reads the result back as pixels, text rows or a
 * count. The constructor allocates the bitmap, attaches it to the RastPort and leaves the pens
 * ready for drawing ink on paper in JAM1. Drawing goes through the RastPort, or through a layer
 * made on the bitmap, and the readers then look at the bitmap itself, past any clipping. A depth
 * of 1 gives a plane whose pixels are 0 or 1 instead of colours.
 */
#pragma once
// A small surface with a RastPort for drawing tests, and a text picture of
// its pixels ('#' for the ink colour, '.' for the paper, '?' otherwise).

#include "platform/graphics/graphics.h"

#include <string>
#include <vector>

constexpr ULONG kPaper = 0xFFFFFF;
constexpr ULONG kInk = 0x000000;

struct GraphicsCanvas {
    BitMap *bitmap = nullptr;
    RastPort rp{};

    GraphicsCanvas(ULONG width, ULONG height, ULONG depth = 24)
    {
        bitmap = AllocBitMap(width, height, depth, BMF_CLEAR, nullptr);
        InitRastPort(&rp);
        rp.BitMap = bitmap;
        if (depth == 1) {
            SetRast(&rp, 0);
            SetAPen(&rp, 1);
        } else {
            SetRPAttrs(&rp, RPTAG_APenColor, kPaper, TAG_DONE);
            SetDrMd(&rp, JAM1);
            RectFill(&rp, 0, 0, static_cast<LONG>(width) - 1, static_cast<LONG>(height) - 1);
            SetRPAttrs(&rp, RPTAG_APenColor, kInk, RPTAG_BPenColor, kPaper, TAG_DONE);
        }
        SetDrMd(&rp, JAM1);
    }
    ~GraphicsCanvas() { FreeBitMap(bitmap); }
    // The destructor frees the bitmap, so a copy would free it twice.
    GraphicsCanvas(const GraphicsCanvas &) = delete;
    GraphicsCanvas &operator=(const GraphicsCanvas &) = delete;

    ULONG pixel(LONG x, LONG y) const
    {
        if (!Graphics_IsSurface(bitmap)) {
            const UBYTE *row = bitmap->Planes[0] + y * bitmap->BytesPerRow;
            // The leftmost pixel is the highest bit: x 10 is in byte 1, shifted down by 5.
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
        return Graphics_SurfaceRow(bitmap, y)[x] & 0xFFFFFF;
    }

    // Rows of the picture, top to bottom.
    std::vector<std::string> picture(ULONG ink = kInk, ULONG paper = kPaper) const
    {
        std::vector<std::string> rows;
        bool plane = !Graphics_IsSurface(bitmap);
        for (ULONG y = 0; y < bitmap->Rows; ++y) {
            std::string row;
            for (ULONG x = 0; x < bitmap->Width; ++x) {
                ULONG p = pixel(static_cast<LONG>(x), static_cast<LONG>(y));
                // For a plane the ink and paper arguments are ignored.
                if (plane)
                    row += p ? '#' : '.';
                else
                    row += p == ink ? '#' : p == paper ? '.' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    // Number of pixels that are not paper.
    int inked(ULONG paper = kPaper) const
    {
        // Pass 0 as paper for a plane, since its pixels never equal the default white.
        int n = 0;
        for (ULONG y = 0; y < bitmap->Rows; ++y)
            for (ULONG x = 0; x < bitmap->Width; ++x)
                n += pixel(static_cast<LONG>(x), static_cast<LONG>(y)) != paper;
        return n;
    }
};
