// Blits, masks, templates, alpha, pixel arrays and scaling.

#include "GraphicsCanvas.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Rows = std::vector<std::string>;

// A surface whose pixel (x, y) is 0x10 * x + y in blue, for checking where
// copies came from.
BitMap *numbered_surface(ULONG w, ULONG h)
{
    // The surface is allocated without BMF_CLEAR because the loops below write each pixel. Pixel
    // (2, 3) becomes 0x23, and from column 16 on the number spills into green, so (16, 1) is
    // 0x101. Keep the height at 16 rows or fewer, or two pixels would share a number. The caller
    // frees the bitmap.
    BitMap *bm = AllocBitMap(w, h, 24, 0, nullptr);
    for (ULONG y = 0; y < h; ++y)
        for (ULONG x = 0; x < w; ++x)
            Graphics_SurfaceRow(bm, static_cast<LONG>(y))[x] = 0xFF000000u | (0x10 * x + y);
    return bm;
}

// Masks off the top byte, so checks made through it compare colours and say nothing about alpha.
// The pixel must lie inside the surface, as the row is indexed directly.
ULONG at(const BitMap *bm, LONG x, LONG y) { return Graphics_SurfaceRow(bm, y)[x] & 0xFFFFFF; }

TEST(BitMap, AllocationKindsAndAttributes)
{
    BitMap *surface = AllocBitMap(33, 7, 24, BMF_CLEAR | BMF_DISPLAYABLE, nullptr);
    // Fatal on failure, since the later checks read through this pointer.
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(GetBitMapAttr(surface, BMA_WIDTH), 33u);
    EXPECT_EQ(GetBitMapAttr(surface, BMA_HEIGHT), 7u);
    EXPECT_EQ(GetBitMapAttr(surface, BMA_DEPTH), 24u);
    EXPECT_EQ(GetBitMapAttr(surface, BMA_FLAGS) & BMF_INTERLEAVED, 0u);
    // This row length is in bytes: 33 pixels of 4 bytes give 132, with no padding for the odd
    // width.
    EXPECT_EQ(GetCyberMapAttr(surface, CYBRMATTR_XMOD), 33u * 4);
    EXPECT_EQ(at(surface, 32, 6), 0u);
    // A depth of 0 takes the depth from the friend bitmap. The explicit depth of 1 further down
    // gives a plane even though its friend is a surface.
    BitMap *friendly = AllocBitMap(5, 5, 0, 0, surface);
    EXPECT_TRUE(Graphics_IsSurface(friendly));
    EXPECT_EQ(GetBitMapAttr(friendly, BMA_DEPTH), 24u);
    BitMap *plane = AllocBitMap(17, 3, 1, BMF_CLEAR, surface);
    EXPECT_FALSE(Graphics_IsSurface(plane));
    EXPECT_EQ(plane->BytesPerRow, 4u);  // 17 pixels round up to 32
    // A width of zero and a height of 40000 are both refused with a null pointer, not cut down to
    // a size that fits.
    EXPECT_EQ(AllocBitMap(0, 10, 24, 0, nullptr), nullptr);
    EXPECT_EQ(AllocBitMap(10, 40000, 24, 0, nullptr), nullptr);
    // InitBitMap fills in a record that the caller owns and attaches no pixel memory: 1024 pixels
    // at one bit each make 128 bytes per row, while the plane pointer is null. That is why the
    // record is not passed to FreeBitMap.
    BitMap record;
    InitBitMap(&record, 1, 1024, 1024);
    EXPECT_EQ(record.BytesPerRow, 128u);
    EXPECT_EQ(record.Planes[0], nullptr);
    EXPECT_EQ(Graphics_WrapBitMap(nullptr, 4, 4, 4), nullptr);
    uint32_t pixels[4];
    EXPECT_EQ(Graphics_WrapBitMap(pixels, 4, 1, 3), nullptr);  // stride below width
    FreeBitMap(plane);
    FreeBitMap(friendly);
    FreeBitMap(surface);
}

// One blit of a single pixel: the minterm, the two colours going in and the colour expected in the
// destination. The colours carry no alpha; the test body adds it.
struct MintermCase {
    ULONG minterm;
    ULONG src, dst, expected;
};

class Minterm : public ::testing::TestWithParam<MintermCase> {};

TEST_P(Minterm, CombinesSourceAndDestination)
{
    const MintermCase &c = GetParam();
    BitMap *src = AllocBitMap(2, 1, 24, 0, nullptr);
    BitMap *dst = AllocBitMap(2, 1, 24, 0, nullptr);
    Graphics_SurfaceRow(src, 0)[0] = 0xFF000000u | c.src;
    Graphics_SurfaceRow(dst, 0)[0] = 0xFF000000u | c.dst;
    BltBitMap(src, 0, 0, dst, 0, 0, 1, 1, c.minterm, 0xFF, nullptr);
    // Compared as a whole word, so each minterm in the table must also leave the result opaque,
    // even the ones that invert or clear the colour.
    EXPECT_EQ(Graphics_SurfaceRow(dst, 0)[0], 0xFF000000u | c.expected);
    FreeBitMap(src);
    FreeBitMap(dst);
}

// The high four bits of a minterm each select one combination: 0x80 source and destination, 0x40
// source without destination, 0x20 destination without source, 0x10 neither. The selected terms
// are ORed bit by bit. So 0xC0 is the plain source, 0x30 the inverted source, 0x50 the inverted
// destination, 0x60 exclusive or, and 0xE0 inclusive or. For 0x60, 0xFF00FF with 0x0F0F0F gives
// 0xF00FF0.
INSTANTIATE_TEST_SUITE_P(Blit, Minterm,
                         ::testing::Values(MintermCase{0xC0, 0x123456, 0xABCDEF, 0x123456},
                                           MintermCase{0x30, 0x123456, 0xABCDEF, 0xEDCBA9},
                                           MintermCase{0x50, 0x123456, 0xABCDEF, 0x543210},
                                           MintermCase{0x60, 0xFF00FF, 0x0F0F0F, 0xF00FF0},
                                           MintermCase{0x80, 0xFF00FF, 0x0F0F0F, 0x0F000F},
                                           MintermCase{0xE0, 0xF00000, 0x0000F0, 0xF000F0},
                                           MintermCase{0x00, 0x123456, 0xABCDEF, 0x000000}));

TEST(Blit, BltBitMapClipsBothBitmaps)
{
    BitMap *src = numbered_surface(4, 4);
    BitMap *dst = AllocBitMap(3, 3, 24, BMF_CLEAR, nullptr);
    // The 10 x 10 request is larger than either bitmap and starts left of the source. Dropping
    // source column -1 has to move the destination start along with it, so source (0, 1) lands at
    // (2, 0) and not at (1, 0).
    LONG planes = BltBitMap(src, -1, 1, dst, 1, 0, 10, 10, 0xC0, 0xFF, nullptr);
    EXPECT_GT(planes, 0);
    // Source column -1 does not exist: destination starts one to the right.
    EXPECT_EQ(at(dst, 1, 0), 0u);
    EXPECT_EQ(at(dst, 2, 0), 0x01u);   // from (0, 1)
    EXPECT_EQ(at(dst, 2, 2), 0x03u);   // from (0, 3)
    // The target lies wholly outside the 3 x 3 destination, so nothing is copied and the count
    // returned is 0.
    EXPECT_EQ(BltBitMap(src, 0, 0, dst, 5, 5, 2, 2, 0xC0, 0xFF, nullptr), 0);
    FreeBitMap(src);
    FreeBitMap(dst);
}

TEST(Blit, OverlappingCopiesWithinOneBitmapKeepTheSource)
{
    // The two directions need opposite copying orders. The block at 2 to 5 moves to 0 to 3 or to 4
    // to 7, overlapping itself by 2 x 2 pixels; a plain top-down copy with shift 2 would overwrite
    // rows 4 and 5 before reading them.
    for (LONG shift : {-2, 2}) {
        BitMap *bm = numbered_surface(8, 8);
        BltBitMap(bm, 2, 2, bm, 2 + shift, 2 + shift, 4, 4, 0xC0, 0xFF, nullptr);
        for (LONG y = 0; y < 4; ++y)
            for (LONG x = 0; x < 4; ++x)
                EXPECT_EQ(at(bm, 2 + shift + x, 2 + shift + y), static_cast<ULONG>(0x10 * (2 + x) + 2 + y))
                    << shift << " " << x << "," << y;
        FreeBitMap(bm);
    }
}

TEST(Blit, ClipBlitWithinAWindowLayerScrollsItsContent)
{
    BitMap *bm = numbered_surface(8, 4);
    Layer_Info *info = NewLayerInfo();
    Layer *layer = CreateUpfrontLayer(info, bm, 1, 0, 6, 3, LAYERSIMPLE, nullptr);
    Region *clip = NewRegion();
    // Rectangle edges are inclusive, so these two cover rows 0 to 1 and 2 to 3 of the layer.
    Rectangle top{0, 0, 5, 1}, bottom{0, 2, 5, 3};  // two pieces: the snapshot path
    OrRectRegion(clip, &top);
    OrRectRegion(clip, &bottom);
    InstallClipRegion(layer, clip);
    // Row 1 in the upper piece is fed from row 2 in the lower one. Were the pieces copied directly
    // with the lower one first, row 2 would already hold row 3, and bitmap pixel (1, 1) would read
    // 0x13 instead of 0x12.
    ClipBlit(layer->rp, 0, 1, layer->rp, 0, 0, 6, 3, 0xC0);  // up one row
    EXPECT_EQ(at(bm, 1, 0), 0x11u);
    EXPECT_EQ(at(bm, 1, 1), 0x12u);
    EXPECT_EQ(at(bm, 1, 2), 0x13u);
    EXPECT_EQ(at(bm, 0, 0), 0x00u);  // outside the layer
    // The clip is taken out before its region is disposed, so the layer is not left pointing at a
    // freed region. The layer then goes before its info and its bitmap.
    InstallClipRegion(layer, nullptr);
    DisposeRegion(clip);
    DeleteLayer(0, layer);
    DisposeLayerInfo(info);
    FreeBitMap(bm);
}

TEST(Blit, MaskedBlitCopiesOnlyWhereTheMaskIsSet)
{
    BitMap *src = numbered_surface(20, 2);
    BitMap *mask = AllocBitMap(20, 2, 1, BMF_CLEAR, nullptr);
    // The plane bytes below are indexed by hand with this row length, so a different padding has
    // to stop the test here.
    ASSERT_EQ(mask->BytesPerRow, 4u);
    mask->Planes[0][0] = 0xA0;      // row 0: x 0 and 2
    mask->Planes[0][4 + 2] = 0x80;  // row 1: x 16
    GraphicsCanvas canvas(20, 2);
    BltMaskBitMapRastPort(src, 0, 0, &canvas.rp, 0, 0, 20, 2, 0xE0, mask->Planes[0]);
    EXPECT_EQ(canvas.pixel(0, 0), 0x00u);
    EXPECT_EQ(canvas.pixel(1, 0), kPaper);
    EXPECT_EQ(canvas.pixel(2, 0), 0x20u);
    EXPECT_EQ(canvas.pixel(16, 1), 0x101u);
    // Pixel (0, 0) was copied as 0x00, the same value as the ink, and counts because it differs
    // from the paper.
    EXPECT_EQ(canvas.inked(), 3);
    // A source offset reads the mask at the same offset.
    GraphicsCanvas second(4, 1);
    // Mask bits 2 to 5 of row 0 are 1, 0, 0, 0, so a single pixel arrives. Reading the mask from
    // bit 0 instead would give two.
    BltMaskBitMapRastPort(src, 2, 0, &second.rp, 0, 0, 4, 1, 0xE0, mask->Planes[0]);
    EXPECT_EQ(second.pixel(0, 0), 0x20u);
    EXPECT_EQ(second.inked(), 1);
    FreeBitMap(mask);
    FreeBitMap(src);
}

TEST(Blit, TemplateDrawsInThePenColourByMode)
{
    // A 5 x 2 template with bytes per row 2, started at bit 1.
    const UBYTE bits[] = {0x5A, 0x00, 0xFF, 0x00};  // row 0: .1.11.1.  row 1: 11111111
    GraphicsCanvas jam1(5, 2);
    SetRPAttrs(&jam1.rp, RPTAG_APenColor, 0xFF0000, TAG_DONE);
    // From bit 1 on, 0x5A reads 1 0 1 1 0, which gives the first row of the picture. The second
    // row starts two bytes later. Clear bits leave the paper alone in JAM1.
    BltTemplate(bits, 1, 2, &jam1.rp, 0, 0, 5, 2);
    EXPECT_EQ(jam1.picture(0xFF0000), (Rows{"#.##.", "#####"}));
    GraphicsCanvas jam2(5, 1);
    SetRPAttrs(&jam2.rp, RPTAG_APenColor, 0xFF0000, RPTAG_BPenColor, 0x0000FF, TAG_DONE);
    SetDrMd(&jam2.rp, JAM2);
    BltTemplate(bits, 1, 2, &jam2.rp, 0, 0, 5, 1);
    // In JAM2 the clear bits are drawn too, in the B pen colour, so the zero at the second
    // template bit comes out blue.
    EXPECT_EQ(jam2.pixel(1, 0), 0x0000FFu);
    EXPECT_EQ(jam2.pixel(2, 0), 0xFF0000u);
    // The list marker path: a bullet drawn into a plane, used as template.
    GraphicsCanvas bullet(16, 5, 1);
    SetDrMd(&bullet.rp, JAM2);
    RectFill(&bullet.rp, 0, 0, 4, 4);
    GraphicsCanvas page(8, 6);
    // The plane's own row length serves as the template's modulo. The 5 x 5 block drawn at (1, 1)
    // ends at column 5, which leaves column 6 as paper.
    BltTemplate(bullet.bitmap->Planes[0], 0, static_cast<LONG>(bullet.bitmap->BytesPerRow), &page.rp, 1, 1, 5, 5);
    EXPECT_EQ(page.inked(), 25);
    EXPECT_EQ(page.pixel(1, 1), kInk);
    EXPECT_EQ(page.pixel(6, 1), kPaper);
}

TEST(PixelArray, FormatsRoundTrip)
{
    GraphicsCanvas canvas(3, 2);
    const UBYTE rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // The source modulo is in bytes, here 3 pixels of 3 bytes, and the return value counts the
    // pixels written.
    EXPECT_EQ(WritePixelArray(rgb, 0, 0, 9, &canvas.rp, 0, 0, 3, 2, RECTFMT_RGB), 6u);
    EXPECT_EQ(canvas.pixel(1, 0), 0x040506u);
    EXPECT_EQ(canvas.pixel(2, 1), 0x101112u);
    UBYTE argb[3 * 2 * 4] = {};
    EXPECT_EQ(ReadPixelArray(argb, 0, 0, 12, &canvas.rp, 0, 0, 3, 2, RECTFMT_ARGB), 6u);
    // RGB data has no alpha, yet it reads back as opaque. The last index checked is row 1, third
    // pixel, blue byte.
    EXPECT_EQ(argb[0], 0xFF);
    EXPECT_EQ(argb[1], 1);
    EXPECT_EQ(argb[12 + 8 + 3], 18);
    const UBYTE rgba[] = {0xAA, 0xBB, 0xCC, 0x00};
    WritePixelArray(rgba, 0, 0, 4, &canvas.rp, 2, 0, 1, 1, RECTFMT_RGBA);
    EXPECT_EQ(canvas.pixel(2, 0), 0xAABBCCu);
    EXPECT_EQ(Graphics_SurfaceRow(canvas.bitmap, 0)[2] >> 24, 0u);  // alpha stored as given
    // An unknown format writes nothing and reports 0 pixels.
    EXPECT_EQ(WritePixelArray(rgb, 0, 0, 9, &canvas.rp, 0, 0, 3, 2, 0x7777), 0u);
    // The 10 x 10 fill is clipped to columns 1 and 2 of the last row, and the count is that of the
    // clipped area.
    EXPECT_EQ(FillPixelArray(&canvas.rp, 1, 1, 10, 10, 0x00FF00), 2u);
    EXPECT_EQ(canvas.pixel(2, 1), 0x00FF00u);
}

TEST(PixelArray, AlphaBlendsBySourceAndGlobalAlpha)
{
    GraphicsCanvas canvas(4, 1);
    SetRPAttrs(&canvas.rp, RPTAG_APenColor, 0x000000, TAG_DONE);
    RectFill(&canvas.rp, 0, 0, 3, 0);
    // Alpha sits in the top byte and the colours are not premultiplied: opaque, half, transparent
    // and opaque again. Half white over black gives 255 * 128 / 255 = 128, or 0x80.
    const uint32_t src[4] = {0xFFFFFFFFu, 0x80FFFFFFu, 0x00FFFFFFu, 0xFF102030u};
    WritePixelArrayAlpha(src, 0, 0, 16, &canvas.rp, 0, 0, 4, 1, 0xFFFFFFFF);
    EXPECT_EQ(canvas.pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(canvas.pixel(1, 0), 0x808080u);
    EXPECT_EQ(canvas.pixel(2, 0), 0x000000u);
    EXPECT_EQ(canvas.pixel(3, 0), 0x102030u);
    // Back to black, so that the second blend does not build on the result of the first.
    RectFill(&canvas.rp, 0, 0, 3, 0);
    WritePixelArrayAlpha(src, 0, 0, 16, &canvas.rp, 0, 0, 1, 1, 0x80000000);  // half of opaque
    EXPECT_EQ(canvas.pixel(0, 0), 0x808080u);
}

TEST(PixelArray, AnAlphaPictureKeepsItsAlphaThroughCopiesAndScaling)
{
    // The tile path: an alpha picture composed into a new surface, enlarged
    // by copies and scaling, then blended onto the page.
    const uint32_t picture[2] = {0x80FF0000u, 0x00000000u};
    BitMap *tile = AllocBitMap(2, 1, 32, BMF_CLEAR, nullptr);
    RastPort rp;
    InitRastPort(&rp);
    rp.BitMap = tile;
    // The target pixels start fully transparent. Blending must then keep the picture's own colour
    // and alpha; mixing with the cleared colour would darken the red.
    WritePixelArrayAlpha(picture, 0, 0, 8, &rp, 0, 0, 2, 1, 0xFFFFFFFF);
    EXPECT_EQ(Graphics_SurfaceRow(tile, 0)[0], 0x80FF0000u);
    EXPECT_EQ(Graphics_SurfaceRow(tile, 0)[1] >> 24, 0u);
    BitMap *wide = AllocBitMap(4, 1, 32, BMF_CLEAR, nullptr);
    BltBitMap(tile, 0, 0, wide, 0, 0, 2, 1, 0xC0, 0xFF, nullptr);
    // The second copy has source and target in the same bitmap and repeats the pair, giving red,
    // clear, red, clear.
    BltBitMap(wide, 0, 0, wide, 2, 0, 2, 1, 0xC0, 0xFF, nullptr);
    EXPECT_EQ(Graphics_SurfaceRow(wide, 0)[2], 0x80FF0000u);
    BitMap *big = AllocBitMap(8, 1, 32, BMF_CLEAR, nullptr);
    BitScaleArgs args{};
    // The factors 4 to 8 double the width, so each source pixel fills two columns, and nearest
    // neighbour scaling must leave the half alpha unmixed.
    args.bsa_SrcWidth = 4; args.bsa_SrcHeight = 1; args.bsa_XSrcFactor = 4; args.bsa_YSrcFactor = 1;
    args.bsa_XDestFactor = 8; args.bsa_YDestFactor = 1; args.bsa_SrcBitMap = wide; args.bsa_DestBitMap = big;
    BitMapScale(&args);
    EXPECT_EQ(Graphics_SurfaceRow(big, 0)[1], 0x80FF0000u);
    GraphicsCanvas page(8, 1);
    // The surface's first plane pointer is used as its pixel data here, with the row length in
    // bytes as modulo. Over white, half red keeps 255 in red and leaves 127 in green and blue.
    WritePixelArrayAlpha(big->Planes[0], 0, 0, GetCyberMapAttr(big, CYBRMATTR_XMOD), &page.rp, 0, 0, 8, 1, 0xFFFFFFFF);
    EXPECT_EQ(page.pixel(0, 0), 0xFF7F7Fu);  // half red over white
    EXPECT_EQ(page.pixel(2, 0), kPaper);     // transparent
    // Anything but a plain copy is opaque.
    BltBitMap(tile, 0, 0, wide, 0, 0, 1, 1, 0xE0, 0xFF, nullptr);
    EXPECT_EQ(Graphics_SurfaceRow(wide, 0)[0] >> 24, 0xFFu);
    FreeBitMap(big);
    FreeBitMap(wide);
    FreeBitMap(tile);
}

TEST(Scaling, BitMapScaleIsNearestNeighbourWithFactors)
{
    BitMap *src = numbered_surface(2, 2);
    BitMap *dst = AllocBitMap(5, 5, 24, BMF_CLEAR, nullptr);
    BitScaleArgs args{};
    args.bsa_SrcWidth = 2;
    args.bsa_SrcHeight = 2;
    args.bsa_XSrcFactor = 2;
    args.bsa_YSrcFactor = 2;
    // Source columns follow x * 2 / 4 and rows y * 2 / 3, rounded down. Target (3, 2) therefore
    // comes from (1, 1), which is 0x11.
    args.bsa_XDestFactor = 4;
    args.bsa_YDestFactor = 3;
    args.bsa_SrcBitMap = src;
    args.bsa_DestBitMap = dst;
    BitMapScale(&args);
    // The caller does not set the target size; BitMapScale works it out from the factors and
    // writes it back into the arguments.
    EXPECT_EQ(args.bsa_DestWidth, 4);
    EXPECT_EQ(args.bsa_DestHeight, 3);
    EXPECT_EQ(at(dst, 1, 0), 0x00u);
    EXPECT_EQ(at(dst, 2, 0), 0x10u);
    EXPECT_EQ(at(dst, 3, 2), 0x11u);
    EXPECT_EQ(at(dst, 4, 4), 0x00u);  // untouched
    // A one-plane mask scales the same way.
    BitMap *mask = AllocBitMap(2, 1, 1, BMF_CLEAR, nullptr);
    mask->Planes[0][0] = 0x40;  // x 1
    BitMap *big = AllocBitMap(6, 1, 1, BMF_CLEAR, nullptr);
    BitScaleArgs m{};
    m.bsa_SrcWidth = 2; m.bsa_SrcHeight = 1; m.bsa_XSrcFactor = 2; m.bsa_YSrcFactor = 1;
    m.bsa_XDestFactor = 6; m.bsa_YDestFactor = 1; m.bsa_SrcBitMap = mask; m.bsa_DestBitMap = big;
    BitMapScale(&m);
    // Each mask pixel becomes three. The set bit at x 1 covers x 3 to 5, which is 00011100 in the
    // first byte.
    EXPECT_EQ(big->Planes[0][0], 0x1C);  // ...###
    FreeBitMap(big);
    FreeBitMap(mask);
    FreeBitMap(dst);
    FreeBitMap(src);
}

TEST(Scaling, ScalePixelArrayFillsTheTargetRectangle)
{
    const uint32_t src[2] = {0xFF0000FFu, 0xFFFF0000u};
    GraphicsCanvas canvas(6, 2);
    // The source row is 8 bytes long and the target 4 x 2 pixels at (1, 0), hence the 8 returned.
    // Columns 1 and 2 come from the blue pixel, 3 and 4 from the red one.
    EXPECT_EQ(ScalePixelArray(src, 2, 1, 8, &canvas.rp, 1, 0, 4, 2, RECTFMT_ARGB32), 8);
    EXPECT_EQ(canvas.pixel(0, 0), kPaper);
    EXPECT_EQ(canvas.pixel(2, 1), 0x0000FFu);
    EXPECT_EQ(canvas.pixel(3, 0), 0xFF0000u);
    EXPECT_EQ(canvas.pixel(5, 0), kPaper);
}

TEST(ColorMapPens, SharedAndExclusivePens)
{
    ColorMap *cm = GetColorMap(256);
    // Colour components are 32 bits wide with the byte that counts on top, so 0x01000000 here and
    // 0x01FFFFFF in the next call name the same colour.
    LONG a = ObtainBestPen(cm, 0x01000000, 0x02000000, 0x03000000, OBP_Precision, PRECISION_EXACT, TAG_DONE);
    LONG b = ObtainBestPen(cm, 0x01FFFFFF, 0x02FFFFFF, 0x03FFFFFF);
    EXPECT_EQ(a, b);  // same colour, shared
    EXPECT_EQ(Graphics_PenColor(a), 0x010203u);
    // A pen number of -1 leaves the choice of pen open. An exclusive pen is not shared, so the
    // same colour still yields a different number.
    LONG c = ObtainPen(cm, -1, 0x01000000, 0x02000000, 0x03000000, PEN_EXCLUSIVE);
    EXPECT_NE(c, a);
    EXPECT_EQ(ObtainPen(cm, c, 0, 0, 0, 0), -1);  // taken
    ULONG rgb[3];
    GetRGB32(cm, c, 1, rgb);
    // The stored byte is repeated through all 32 bits when read back.
    EXPECT_EQ(rgb[1], 0x02020202u);
    // The shared pen was obtained twice and is released twice, once under each name.
    ReleasePen(cm, a);
    ReleasePen(cm, b);
    ReleasePen(cm, c);
    ReleasePen(cm, 1);  // system pens stay
    EXPECT_EQ(Graphics_PenColor(1), 0x000000u);
    EXPECT_EQ(Graphics_PenColor(2), 0xFFFFFFu);
    LONG d = ObtainPen(cm, c, 0x10000000, 0, 0, 0);
    EXPECT_EQ(d, c);  // released pens can be had again
    ReleasePen(cm, d);
    FreeColorMap(cm);
}

}  // namespace
