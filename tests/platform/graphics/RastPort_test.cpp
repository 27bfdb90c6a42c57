// The drawing primitives, each checked against the exact pixels it must set.

#include "GraphicsCanvas.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Rows = std::vector<std::string>;

// The expected picture also sets the size of the canvas, so it needs at least one row, and its
// rows must be equally long. In it "#" is ink and "." is paper.
struct ShapeCase {
    const char *name;
    std::function<void(RastPort *)> draw;
    Rows expected;
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, SetsExactlyTheExpectedPixels)
{
    const ShapeCase &c = GetParam();
    // Width comes from the length of the first row and height from the number of rows. A shape
    // that should leave a margin needs that margin drawn in its picture, or a stray pixel beside
    // it would fall outside the bitmap and go unseen.
    GraphicsCanvas canvas(static_cast<ULONG>(c.expected[0].size()), static_cast<ULONG>(c.expected.size()));
    c.draw(&canvas.rp);
    EXPECT_EQ(canvas.picture(), c.expected) << c.name;
}

// 0xAAAA is 1010... and 0x5555 is 0101..., so alternate rows are shifted by one pixel. SetAfPt
// takes the height as a power of two: the 1 passed with this array means two rows.
const UWORD checker[2] = {0xAAAA, 0x5555};

// Corners are inclusive: the first case, (1,1) to (3,2), sets three columns by two rows. The
// lambda at the end turns each name into part of a test name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Primitives, ShapeTest,
    ::testing::Values(
        ShapeCase{"rectfill_inclusive", [](RastPort *rp) { RectFill(rp, 1, 1, 3, 2); },
                  {"......", ".###..", ".###..", "......"}},
        ShapeCase{"rectfill_reversed_is_empty", [](RastPort *rp) { RectFill(rp, 3, 1, 1, 2); },
                  {"......", "......", "......", "......"}},
        ShapeCase{"rectfill_clipped_to_bitmap", [](RastPort *rp) { RectFill(rp, -5, -5, 1, 1); },
                  {"##....", "##....", "......", "......"}},
        ShapeCase{"horizontal_line", [](RastPort *rp) { Move(rp, 1, 1); Draw(rp, 4, 1); },
                  {"......", ".####.", "......"}},
        ShapeCase{"far_lines_and_fills_are_clipped",
                   [](RastPort *rp) {
                       // The distance between these ends is 4,000,000,000, more than a signed
                       // 32-bit value holds. The line must still cover row 1 from edge to edge of
                       // the four-pixel canvas.
                       Move(rp, -2000000000, 1);
                       Draw(rp, 2000000000, 1);
                       Move(rp, 0, -2000000000);
                       Draw(rp, 0, 2000000000);
                       // The far corner is the largest signed 32-bit value, so a loop that counted
                       // up to it and then one further would overflow. On this canvas only (2,2)
                       // and (3,2) are left of the rectangle.
                       RectFill(rp, 2, 2, 0x7FFFFFFF, 0x7FFFFFFF);
                   },
                   {"#...", "####", "#.##"}},
        ShapeCase{"huge_circle_from_a_page_is_bounded",
                  [](RastPort *rp) { DrawEllipse(rp, 2, 40000, 1000000000, 1000000000); },
                  {"....", "....", "...."}},
        ShapeCase{"diagonal_line", [](RastPort *rp) { Move(rp, 0, 0); Draw(rp, 3, 3); },
                  {"#....", ".#...", "..#..", "...#."}},
        ShapeCase{"steep_line", [](RastPort *rp) { Move(rp, 0, 0); Draw(rp, 1, 3); },
                  {"#..", "#..", ".#.", ".#."}},
        ShapeCase{"polydraw_box",
                  [](RastPort *rp) {
                      // Four x, y pairs, and the count passed to PolyDraw is in pairs, not words.
                      // The first segment starts at the current position, so the Move to (0,0) is
                      // what supplies the top left corner of the box.
                      const WORD points[] = {4, 0, 4, 3, 0, 3, 0, 0};
                      Move(rp, 0, 0);
                      PolyDraw(rp, 4, points);
                  },
                  {"#####", "#...#", "#...#", "#####"}},
        ShapeCase{"line_pattern", [](RastPort *rp) { SetDrPt(rp, 0xCCCC); Move(rp, 0, 0); Draw(rp, 7, 0); },
                  {"##..##.."}},
        ShapeCase{"area_pattern_rows", [](RastPort *rp) { SetAfPt(rp, checker, 1); RectFill(rp, 0, 0, 5, 2); },
                  {"#.#.#.", ".#.#.#", "#.#.#."}},
        ShapeCase{"write_pixel", [](RastPort *rp) { WritePixel(rp, 2, 1); WritePixel(rp, 9, 9); },
                  {"....", "..#.", "...."}},
        ShapeCase{"ellipse_outline", [](RastPort *rp) { DrawEllipse(rp, 3, 3, 3, 3); },
                  {"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."}},
        ShapeCase{"flat_ellipse", [](RastPort *rp) { DrawEllipse(rp, 3, 1, 3, 1); },
                  {".#####.", "#.....#", ".#####."}},
        ShapeCase{"degenerate_ellipse_is_a_point", [](RastPort *rp) { DrawEllipse(rp, 1, 1, 0, 0); },
                  {"...", ".#.", "..."}},
        ShapeCase{"area_triangle",
                  [](RastPort *rp) {
                      // The buffer is sized from the vector count given to InitArea, five words
                      // for each; the two numbers have to change together.
                      WORD buffer[5 * 8];
                      AreaInfo area;
                      InitArea(&area, buffer, 8);
                      rp->AreaInfo = &area;
                      AreaMove(rp, 0, 0);
                      AreaDraw(rp, 4, 0);
                      AreaDraw(rp, 0, 4);
                      // Only two sides are drawn; AreaEnd closes the shape from (0,4) back to
                      // (0,0) and fills it. The edges count as inside, so row y covers x 0 to 4 -
                      // y, down to a single pixel in row 4.
                      AreaEnd(rp);
                      // The AreaInfo and its buffer live on this lambda's stack, while the
                      // RastPort outlives the call. The pointer is cleared so that it doesn't
                      // dangle.
                      rp->AreaInfo = nullptr;
                  },
                  {"#####.", "####..", "###...", "##....", "#.....", "......"}},
        ShapeCase{"area_even_odd_hole",
                  [](RastPort *rp) {
                      WORD buffer[5 * 16];
                      AreaInfo area;
                      InitArea(&area, buffer, 16);
                      rp->AreaInfo = &area;
                      // Outer 0..6, inner 2..4: the inner square is a hole,
                      // its edges belong to the filled area.
                      AreaMove(rp, 0, 0); AreaDraw(rp, 6, 0); AreaDraw(rp, 6, 6); AreaDraw(rp, 0, 6);
                      // A second AreaMove starts a new outline within the same area, and AreaEnd
                      // fills both together. Row 3 crosses edges at x 0, 2, 4 and 6, which leaves
                      // just x 3 unfilled.
                      AreaMove(rp, 2, 2); AreaDraw(rp, 4, 2); AreaDraw(rp, 4, 4); AreaDraw(rp, 2, 4);
                      AreaEnd(rp);
                      rp->AreaInfo = nullptr;
                  },
                  {"#######", "#######", "#######", "###.###", "#######", "#######", "#######"}},
        ShapeCase{"area_ellipse_filled",
                  [](RastPort *rp) {
                      WORD buffer[5 * 4];
                      AreaInfo area;
                      InitArea(&area, buffer, 4);
                      rp->AreaInfo = &area;
                      AreaEllipse(rp, 3, 2, 3, 2);
                      AreaEnd(rp);
                      rp->AreaInfo = nullptr;
                  },
                  {".#####.", "#######", "#######", "#######", ".#####."}},
        ShapeCase{"two_ellipses_overlap_even_odd",
                  [](RastPort *rp) {
                      WORD buffer[5 * 4];
                      AreaInfo area;
                      InitArea(&area, buffer, 4);
                      rp->AreaInfo = &area;
                      AreaEllipse(rp, 4, 1, 4, 0);  // row 1, x 0..8
                      // Unlike the inner square of the polygon case, this inner shape keeps no
                      // border: its end pixels 3 and 5 are cut out along with 4.
                      AreaEllipse(rp, 4, 1, 1, 0);  // row 1, x 3..5: cut out
                      AreaEnd(rp);
                      rp->AreaInfo = nullptr;
                  },
                  {".........", "###...###", "........."}}),
    [](const ::testing::TestParamInfo<ShapeCase> &info) { return std::string(info.param.name); });

TEST(RastPortModes, Jam2PaintsClearPatternBitsInTheBackgroundColour)
{
    GraphicsCanvas canvas(4, 1);
    SetRPAttrs(&canvas.rp, RPTAG_APenColor, 0xFF0000, RPTAG_BPenColor, 0x0000FF, TAG_DONE);
    SetDrMd(&canvas.rp, JAM2);
    // The top bit belongs to x 0, so 0xA000, which is 1010 and then zeros, gives foreground,
    // background, foreground, background across the four pixels.
    static const UWORD pattern[1] = {0xA000};
    SetAfPt(&canvas.rp, pattern, 0);
    RectFill(&canvas.rp, 0, 0, 3, 0);
    EXPECT_EQ(canvas.pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(canvas.pixel(1, 0), 0x0000FFu);
    EXPECT_EQ(canvas.pixel(2, 0), 0xFF0000u);
    EXPECT_EQ(canvas.pixel(3, 0), 0x0000FFu);
    // INVERSVID swaps the bits.
    SetDrMd(&canvas.rp, JAM2 | INVERSVID);
    // JAM2 writes one of the two pens to each pixel of the rectangle, so the second fill replaces
    // the first without clearing the canvas.
    RectFill(&canvas.rp, 0, 0, 3, 0);
    EXPECT_EQ(canvas.pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(canvas.pixel(1, 0), 0xFF0000u);
}

TEST(RastPortModes, ComplementTwiceRestoresEveryPrimitive)
{
    GraphicsCanvas canvas(20, 20);
    SetRPAttrs(&canvas.rp, RPTAG_APenColor, 0x123456, TAG_DONE);
    // This block gives the complement a second colour to invert besides the white paper.
    RectFill(&canvas.rp, 2, 2, 12, 9);
    std::vector<std::string> before = canvas.picture(0x123456);
    static const UWORD dotted[2] = {0xCCCC, 0xCCCC};
    // The three shapes overlap. A pixel hit n times in one pass is hit 2n times in two, an even
    // number of flips, so the overlaps cancel as long as each primitive picks the same pixels in
    // both passes.
    auto draw_all = [&]() {
        SetDrMd(&canvas.rp, COMPLEMENT);
        SetAfPt(&canvas.rp, dotted, 1);
        RectFill(&canvas.rp, 0, 0, 9, 4);
        Move(&canvas.rp, 0, 19);
        Draw(&canvas.rp, 19, 0);
        DrawEllipse(&canvas.rp, 10, 10, 6, 4);
        SetAfPt(&canvas.rp, nullptr, 0);
    };
    draw_all();
    EXPECT_NE(canvas.picture(0x123456), before);
    // The leftmost pattern bit is set and (0,0) lies outside the coloured block, so this pixel is
    // flipped by the fill alone.
    EXPECT_EQ(canvas.pixel(0, 0), 0x000000u);  // white inverted to black
    draw_all();
    EXPECT_EQ(canvas.picture(0x123456), before);
}

TEST(RastPortModes, ALineCoversTheSamePixelsDrawnEitherWay)
{
    // With 8 across and 3 down, the exact height at x 4 is 1.5. Rounding halves away from the
    // start would give row 2 going forth and row 1 coming back, so the tie must be settled
    // independently of the direction.
    GraphicsCanvas forth(9, 5), back(9, 5);
    Move(&forth.rp, 0, 0);
    Draw(&forth.rp, 8, 3);
    Move(&back.rp, 8, 3);
    Draw(&back.rp, 0, 0);
    EXPECT_EQ(forth.picture(), back.picture());
    // The pattern starts at the current position either way.
    GraphicsCanvas dotted(8, 1);
    // The first two of sixteen bits are set. Drawn from x 7 leftwards, they land on x 7 and 6, at
    // the right end of the row.
    SetDrPt(&dotted.rp, 0xC000);
    Move(&dotted.rp, 7, 0);
    Draw(&dotted.rp, 0, 0);
    EXPECT_EQ(dotted.picture()[0], "......##");
}

TEST(RastPortModes, DottedLinesFromTheAreaPatternShowInEveryDirection)
{
    GraphicsCanvas canvas(8, 8);
    static const UWORD dotted[2] = {0xCCCC, 0xCCCC};
    // If the pattern were looked up by x and y as in a fill, column 0 would meet a set bit in both
    // rows and come out solid with 8 pixels. The bits have to be taken along the line.
    SetAfPt(&canvas.rp, dotted, 1);
    Move(&canvas.rp, 0, 0);
    Draw(&canvas.rp, 0, 7);
    EXPECT_EQ(canvas.inked(), 4);  // 2 on, 2 off down the column
}

TEST(RastPortPens, PensResolveThroughThePaletteAndColoursDirectly)
{
    GraphicsCanvas canvas(3, 1);
    ColorMap *cm = GetColorMap(256);
    // Each component is a 32-bit fraction with the 8-bit value repeated through it, so 0x11111111
    // comes out as 0x11 in the pixel.
    LONG pen = ObtainBestPen(cm, 0x11111111, 0x22222222, 0x33333333);
    ASSERT_GE(pen, 8);
    SetAPen(&canvas.rp, pen);
    WritePixel(&canvas.rp, 0, 0);
    // The top byte is not part of the colour: both the pixel and the attribute read back give
    // 0xABCDEF.
    SetRPAttrs(&canvas.rp, RPTAG_APenColor, 0xFFABCDEF, TAG_DONE);
    WritePixel(&canvas.rp, 1, 0);
    EXPECT_EQ(canvas.pixel(0, 0), 0x112233u);
    EXPECT_EQ(canvas.pixel(1, 0), 0xABCDEFu);
    EXPECT_EQ(ReadPixel(&canvas.rp, 1, 0), 0xABCDEF);
    EXPECT_EQ(ReadPixel(&canvas.rp, 5, 0), -1);
    ULONG colour = 0;
    GetRPAttrs(&canvas.rp, RPTAG_APenColor, &colour, TAG_DONE);
    EXPECT_EQ(colour, 0xABCDEFu);
    // The pen belongs to the colour map, so it is given back before the map is freed.
    ReleasePen(cm, pen);
    FreeColorMap(cm);
}

TEST(RastPortPlanes, OnePlaneBitmapTakesThePensLowBit)
{
    GraphicsCanvas mask(16, 3, 1);
    RectFill(&mask.rp, 0, 0, 3, 0);
    SetAPen(&mask.rp, 0);
    WritePixel(&mask.rp, 1, 0);
    SetAPen(&mask.rp, 1);
    SetDrMd(&mask.rp, COMPLEMENT);
    // The rectangle spans two set and two clear pixels: x 2 and 3 go off, x 4 and 5 go on. Pixel 0
    // keeps its ink and pixel 1 stays cleared by pen 0.
    RectFill(&mask.rp, 2, 0, 5, 0);
    EXPECT_EQ(mask.picture()[0], "#...##..........");
    EXPECT_EQ(mask.bitmap->BytesPerRow, 2u);
}

TEST(RastPortFlood, OutlineModeFillsTheInsideOfAShape)
{
    GraphicsCanvas mask(9, 9, 1);
    SetDrMd(&mask.rp, JAM2);
    DrawEllipse(&mask.rp, 4, 4, 4, 4);
    // Mode 0 spreads until it meets the outline. Outline pixels such as (2,0), (1,1) and (0,2)
    // touch only at their corners, so the fill must not step diagonally or it would leak out.
    ASSERT_TRUE(Flood(&mask.rp, 0, 4, 4));
    EXPECT_EQ(mask.picture(), (Rows{"..#####..", ".#######.", "#########", "#########", "#########", "#########",
                                    "#########", ".#######.", "..#####.."}));
}

TEST(RastPortFlood, BulletInCallerMemoryIsOutlinedAndFilled)
{
    // A 5 x 5 plane over memory of the caller's (as list bullets are made):
    // a triangle outline, then a flood in outline mode from inside.
    UBYTE plane[5 * 2] = {};
    BitMap bitmap;
    // A row of 5 pixels is rounded up to 16 bits, hence the two bytes per row in the buffer.
    // InitBitMap only sets the geometry; the plane pointer has to be filled in separately.
    InitBitMap(&bitmap, 1, 5, 5);
    bitmap.Planes[0] = plane;
    RastPort rp;
    InitRastPort(&rp);
    rp.BitMap = &bitmap;
    SetAPen(&rp, 1);
    SetBPen(&rp, 0);
    SetDrMd(&rp, JAM2);
    Move(&rp, 0, 0);
    Draw(&rp, 4, 2);
    Draw(&rp, 0, 4);
    Draw(&rp, 0, 0);
    ASSERT_TRUE(Flood(&rp, 0, 1, 2));
    Rows rows;
    // The leftmost pixel is the top bit of a row's first byte, and the second byte is only
    // padding.
    for (int y = 0; y < 5; ++y) {
        std::string row;
        for (int x = 0; x < 5; ++x)
            row += (plane[y * 2] >> (7 - x)) & 1 ? '#' : '.';
        rows.push_back(row);
    }
    // The picture isn't symmetric because ties go to the lower row: the upper edge is at 0.5 for x
    // 1 and lands in row 1, the lower edge is at 3.5 there and lands in row 4.
    EXPECT_EQ(rows, (Rows{"#....", "###..", "#####", "####.", "##..."}));
}

TEST(RastPortFlood, ColourModeStopsAtOtherColours)
{
    GraphicsCanvas canvas(6, 3);
    SetRPAttrs(&canvas.rp, RPTAG_APenColor, 0xFF0000, TAG_DONE);
    Move(&canvas.rp, 3, 0);
    Draw(&canvas.rp, 3, 2);
    SetRPAttrs(&canvas.rp, RPTAG_APenColor, kInk, TAG_DONE);
    // Mode 1 fills the connected area that has the colour of the start pixel. The red column,
    // shown as "?" because it is neither ink nor paper, keeps the fill out of columns 4 and 5.
    ASSERT_TRUE(Flood(&canvas.rp, 1, 0, 0));
    EXPECT_EQ(canvas.picture(), (Rows{"###?..", "###?..", "###?.."}));
}

TEST(RastPortScroll, ScrollRasterMovesContentAndClearsTheVacatedStrip)
{
    GraphicsCanvas canvas(6, 4);
    SetRPAttrs(&canvas.rp, RPTAG_BPenColor, kPaper, TAG_DONE);
    RectFill(&canvas.rp, 0, 3, 5, 3);  // bottom row inked
    WritePixel(&canvas.rp, 4, 1);
    // Pixel (4,1) ends at (2,0). The bottom row moves to row 2 and loses its two leftmost pixels
    // over the edge, while columns 4 and 5 and row 3 take the background pen.
    ScrollRaster(&canvas.rp, 2, 1, 0, 0, 5, 3);  // content moves left 2, up 1
    EXPECT_EQ(canvas.picture(), (Rows{"..#...", "......", "####..", "......"}));
}

TEST(RastPortErase, EraseRectAndSetRastUseTheirPens)
{
    GraphicsCanvas canvas(4, 2);
    RectFill(&canvas.rp, 0, 0, 3, 1);
    EraseRect(&canvas.rp, 1, 0, 2, 1);
    EXPECT_EQ(canvas.picture(), (Rows{"#..#", "#..#"}));
    // The pen is an argument here, and the whole bitmap is filled, including the columns just
    // erased: 4 x 2 makes 8.
    SetRast(&canvas.rp, 1);  // pen 1 is black
    EXPECT_EQ(canvas.inked(), 8);
}

}  // namespace
