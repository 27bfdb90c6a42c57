// Regions, layers and the clipping they give to drawing.

#include "GraphicsCanvas.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::string>;

// The region's pixels over a small grid.
Rows region_picture(const Region *region, LONG width, LONG height)
{
    // Asks for one pixel after another, so the picture does not depend on how the region is split
    // into rectangles.
    Rows rows;
    for (LONG y = 0; y < height; ++y) {
        std::string row;
        for (LONG x = 0; x < width; ++x)
            row += Region_Contains(region, x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(Region, SetOperationsGiveTheExpectedPixels)
{
    Region *r = NewRegion();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(Region_IsEmpty(r));
    // Edges are inclusive: a is 4 x 3 pixels, b is 4 x 3, and the hole is a single pixel.
    Rectangle a{0, 0, 3, 2}, b{2, 1, 5, 3}, hole{1, 1, 1, 1};
    ASSERT_TRUE(OrRectRegion(r, &a));
    ASSERT_TRUE(OrRectRegion(r, &b));
    EXPECT_EQ(region_picture(r, 7, 4), (Rows{"####...", "######.", "######.", "..####."}));
    ASSERT_TRUE(ClearRectRegion(r, &hole));
    EXPECT_EQ(region_picture(r, 7, 4), (Rows{"####...", "#.####.", "######.", "..####."}));
    // Everything of b was still set, so the exclusive or removes all of it. In row 1 that leaves
    // column 0, because the hole had already taken column 1.
    ASSERT_TRUE(XorRectRegion(r, &b));
    EXPECT_EQ(region_picture(r, 7, 4), (Rows{"####...", "#......", "##.....", "......."}));
    Rectangle overlap{1, 0, 1, 1};
    ASSERT_TRUE(XorRectRegion(r, &overlap));  // takes (1,0), adds (1,1)
    EXPECT_EQ(region_picture(r, 7, 4), (Rows{"#.##...", "##.....", "##.....", "......."}));
    Rectangle keep{0, 0, 1, 3};
    AndRectRegion(r, &keep);
    EXPECT_EQ(region_picture(r, 7, 4), (Rows{"#......", "##.....", "##.....", "......."}));
    // The bounds shrink to what is left: the kept rectangle reaches down to row 3, but the last
    // set pixel is in row 2.
    EXPECT_EQ(r->bounds.MinX, 0);
    EXPECT_EQ(r->bounds.MaxY, 2);
    // This empties the region but does not free it; the region itself still has to be disposed.
    ClearRegion(r);
    EXPECT_TRUE(Region_IsEmpty(r));
    DisposeRegion(r);
}

TEST(Region, RectanglesStayDisjointAndMerge)
{
    Region *r = NewRegion();
    for (LONG x = 0; x < 10; ++x) {
        Rectangle column{x, 0, x, 9};
        OrRectRegion(r, &column);
        OrRectRegion(r, &column);  // adding again changes nothing
    }
    // Ten columns of one pixel width must join into a single 10 x 10 rectangle.
    EXPECT_EQ(Region_Count(r), 1u);
    // Summing the rectangles would count overlapping pixels twice, so an exact 100 also shows that
    // they are disjoint.
    ULONG area = 0;
    for (const RegionRectangle *rr = r->RegionRectangle; rr; rr = rr->Next)
        area += static_cast<ULONG>((rr->bounds.MaxX - rr->bounds.MinX + 1) * (rr->bounds.MaxY - rr->bounds.MinY + 1));
    EXPECT_EQ(area, 100u);
    Region *other = NewRegion();
    Rectangle corner{8, 8, 20, 20};
    OrRectRegion(other, &corner);
    // The result goes into the first region. The corner reaches to 20 but is cut to columns and
    // rows 8 and 9.
    AndRegionRegion(other, r);
    EXPECT_EQ(region_picture(r, 10, 10)[9], "........##");
    DisposeRegion(other);
    DisposeRegion(r);
}

TEST(Region, ManyCutOutsStayExactAndFast)
{
    // A page background with many cells cut out of it.
    Region *r = NewRegion();
    Rectangle page{0, 0, 1999, 1999};
    OrRectRegion(r, &page);
    for (LONG y = 0; y < 20; ++y)
        for (LONG x = 0; x < 20; ++x) {
            // Each 100 pixel square loses its middle 80 x 80 and keeps a margin of 10 on each
            // side. The point (95, 95) checked below lies in the gap between neighbouring cells.
            Rectangle cell{x * 100 + 10, y * 100 + 10, x * 100 + 89, y * 100 + 89};
            ASSERT_TRUE(ClearRectRegion(r, &cell));
        }
    EXPECT_FALSE(Region_Contains(r, 50, 50));
    EXPECT_TRUE(Region_Contains(r, 5, 50));
    EXPECT_TRUE(Region_Contains(r, 95, 95));
    uint64_t area = 0;
    for (const RegionRectangle *rr = r->RegionRectangle; rr; rr = rr->Next) {
        area += static_cast<uint64_t>(rr->bounds.MaxX - rr->bounds.MinX + 1) * (rr->bounds.MaxY - rr->bounds.MinY + 1);
        // Compares each pair of rectangles once. The work grows with the square of their number,
        // so a region that splits into needlessly many pieces makes this slow.
        for (const RegionRectangle *other = rr->Next; other; other = other->Next)
            ASSERT_TRUE(Rectangle_IsEmpty(Rectangle_Intersect(rr->bounds, other->bounds)));
    }
    // 4,000,000 page pixels less 400 cells of 6,400 leave 1,440,000.
    EXPECT_EQ(area, 2000u * 2000u - 400u * 80u * 80u);
    DisposeRegion(r);
}

TEST(Layer, DrawingIsRelativeToTheLayerAndClippedToIt)
{
    GraphicsCanvas canvas(8, 6);
    Layer_Info *info = NewLayerInfo();
    Layer *layer = CreateUpfrontLayer(info, canvas.bitmap, 2, 1, 5, 3, LAYERSIMPLE, nullptr);
    ASSERT_NE(layer, nullptr);
    RastPort *rp = layer->rp;
    SetRPAttrs(rp, RPTAG_APenColor, kInk, TAG_DONE);
    SetDrMd(rp, JAM1);
    // Deliberately far larger than the layer on each side; what remains is bitmap columns 2 to 5
    // and rows 1 to 3.
    RectFill(rp, -10, -10, 100, 100);
    EXPECT_EQ(canvas.picture(), (Rows{"........", "..####..", "..####..", "..####..", "........", "........"}));
    EXPECT_EQ(ReadPixel(rp, 0, 0), static_cast<LONG>(kInk));
    // Column 4 of the layer would be bitmap column 6, which exists, so the -1 comes from the
    // layer's edge and not the bitmap's.
    EXPECT_EQ(ReadPixel(rp, 4, 0), -1);  // outside the layer
    DeleteLayer(0, layer);
    DisposeLayerInfo(info);
}

TEST(Layer, InstallClipRegionClipsAndReturnsThePreviousRegion)
{
    GraphicsCanvas canvas(8, 4);
    Layer_Info *info = NewLayerInfo();
    Layer *layer = CreateUpfrontLayer(info, canvas.bitmap, 1, 0, 7, 3, LAYERSIMPLE, nullptr);
    Region *first = NewRegion();
    // Region coordinates count from the layer's corner. With the layer at column 1, the left piece
    // shows up in bitmap columns 1 and 2 and the right one in 6 and 7.
    Rectangle left{0, 0, 1, 3}, right{5, 1, 6, 2};
    OrRectRegion(first, &left);
    OrRectRegion(first, &right);
    EXPECT_EQ(InstallClipRegion(layer, first), nullptr);
    SetRPAttrs(layer->rp, RPTAG_APenColor, kInk, TAG_DONE);
    SetDrMd(layer->rp, JAM1);
    RectFill(layer->rp, 0, 0, 6, 3);
    EXPECT_EQ(canvas.picture(), (Rows{".##.....", ".##...##", ".##...##", ".##....."}));
    // The clip rectangles are in bitmap coordinates, as text drawing tests them.
    int pieces = 0;
    for (const ClipRect *c = layer->ClipRect; c; c = c->Next) {
        ++pieces;
        EXPECT_GE(c->bounds.MinX, 1);
    }
    // A lower limit, since a piece may be split into further rectangles without changing what is
    // drawn.
    EXPECT_GE(pieces, 2);
    // An empty region hides the whole layer, while a null pointer, installed further down, removes
    // the clipping. The two must not be confused.
    Region *second = NewRegion();
    EXPECT_EQ(InstallClipRegion(layer, second), first);
    WritePixel(layer->rp, 3, 0);  // empty region: nothing is drawn
    EXPECT_EQ(canvas.pixel(4, 0), kPaper);
    EXPECT_EQ(InstallClipRegion(layer, nullptr), second);
    WritePixel(layer->rp, 3, 0);
    EXPECT_EQ(canvas.pixel(4, 0), kInk);
    // The installed regions still belong to the caller. Both are out of the layer by now, so they
    // can go before it does.
    DisposeRegion(first);
    DisposeRegion(second);
    DeleteLayer(0, layer);
    DisposeLayerInfo(info);
}

TEST(Layer, FrontLayersHideWhatLiesBehind)
{
    GraphicsCanvas canvas(6, 2);
    Layer_Info *info = NewLayerInfo();
    Layer *back = CreateUpfrontLayer(info, canvas.bitmap, 0, 0, 5, 1, LAYERSIMPLE, nullptr);
    Layer *front = CreateUpfrontLayer(info, canvas.bitmap, 2, 0, 3, 1, LAYERSIMPLE, nullptr);
    EXPECT_EQ(WhichLayer(info, 2, 0), front);
    EXPECT_EQ(WhichLayer(info, 0, 0), back);
    SetRPAttrs(back->rp, RPTAG_APenColor, kInk, TAG_DONE);
    RectFill(back->rp, 0, 0, 5, 1);
    // The front layer covers columns 2 and 3, and a fill through the back layer must leave them
    // alone.
    EXPECT_EQ(canvas.picture(), (Rows{"##..##", "##..##"}));
    DeleteLayer(0, front);
    // With the front layer gone, the same fill reaches all 6 x 2 pixels.
    RectFill(back->rp, 0, 0, 5, 1);
    EXPECT_EQ(canvas.inked(), 12);
    DeleteLayer(0, back);
    DisposeLayerInfo(info);
}

TEST(Layer, OffscreenBufferGrowsTheBitmapAndRemakesTheLayer)
{
    // The page view's one buffer: a bitmap of the largest size seen, a layer
    // of the size asked for.
    BitMap *bitmap = AllocBitMap(640, 480, 24, BMF_DISPLAYABLE | BMF_MINPLANES, nullptr);
    Layer_Info *info = NewLayerInfo();
    Layer *layer = CreateUpfrontLayer(info, bitmap, 0, 0, 639, 479, LAYERSIMPLE, nullptr);
    ASSERT_NE(layer, nullptr);
    // The layer and its info refer to the old bitmap, so they are torn down before it is freed and
    // made afresh on the larger one.
    DeleteLayer(0, layer);
    DisposeLayerInfo(info);
    FreeBitMap(bitmap);
    bitmap = AllocBitMap(800, 600, 24, BMF_DISPLAYABLE | BMF_MINPLANES, nullptr);
    info = NewLayerInfo();
    layer = CreateUpfrontLayer(info, bitmap, 0, 0, 639, 479, LAYERSIMPLE, nullptr);
    SetRPAttrs(layer->rp, RPTAG_APenColor, 0x00FF00, TAG_DONE);
    SetDrMd(layer->rp, JAM1);
    // SetRast takes a pen number, so the expected colour is that of pen 5 and not the A pen colour
    // set above.
    SetRast(layer->rp, 5);  // green pen 5 over the layer only
    // This is the last pixel of the layer, and the next check looks one step diagonally beyond it,
    // where the larger bitmap goes on.
    EXPECT_EQ(Graphics_SurfaceRow(bitmap, 479)[639] & 0xFFFFFF, Graphics_PenColor(5));
    EXPECT_EQ(Graphics_SurfaceRow(bitmap, 480)[640] & 0xFFFFFF, 0u);
    DeleteLayer(0, layer);
    DisposeLayerInfo(info);
    FreeBitMap(bitmap);
}

TEST(Layer, HookClipRectsVisitsEachVisiblePieceOnce)
{
    GraphicsCanvas canvas(10, 4);
    Layer_Info *info = NewLayerInfo();
    Layer *layer = CreateUpfrontLayer(info, canvas.bitmap, 2, 0, 9, 3, LAYERSIMPLE, nullptr);
    Region *clip = NewRegion();
    Rectangle a{0, 0, 1, 3}, b{4, 0, 5, 3};
    OrRectRegion(clip, &a);
    OrRectRegion(clip, &b);
    InstallClipRegion(layer, clip);
    struct Seen {
        int calls = 0;
        LONG area = 0;
    } seen;
    // The function captures nothing, as the hook holds a plain function pointer; its counters come
    // in through h_Data.
    Hook hook{[](Hook *h, APTR object, APTR message) -> IPTR {
                  auto *s = static_cast<Seen *>(h->h_Data);
                  auto *msg = static_cast<LayerHookMsg *>(message);
                  auto *plain = static_cast<RastPort *>(object);
                  // The RastPort handed to the hook has no layer, so drawing through it uses
                  // bitmap coordinates and must keep to the given bounds by itself.
                  EXPECT_EQ(plain->Layer, nullptr);
                  // The bounds are in bitmap coordinates and the offset in layer coordinates; they
                  // differ by the layer's left edge at 2.
                  EXPECT_EQ(msg->OffsetX, msg->bounds.MinX - 2);
                  ++s->calls;
                  s->area += (msg->bounds.MaxX - msg->bounds.MinX + 1) * (msg->bounds.MaxY - msg->bounds.MinY + 1);
                  RectFill(plain, msg->bounds.MinX, msg->bounds.MinY, msg->bounds.MaxX, msg->bounds.MaxY);
                  return 0;
              },
              &seen};
    SetRPAttrs(layer->rp, RPTAG_APenColor, kInk, TAG_DONE);
    SetDrMd(layer->rp, JAM1);
    // Given in layer coordinates. Rows 1 and 2 cut each clip piece to 2 x 2 pixels, so two calls
    // report an area of 8.
    Rectangle want{0, 1, 7, 2};
    DoHookClipRects(&hook, layer->rp, &want);
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.area, 8);
    EXPECT_EQ(canvas.picture(), (Rows{"..........", "..##..##..", "..##..##..", ".........."}));
    InstallClipRegion(layer, nullptr);
    DisposeRegion(clip);
    DeleteLayer(0, layer);
    DisposeLayerInfo(info);
}

TEST(Layer, ResizedWindowSurfaceIsRewrappedAndTheLayerFollows)
{
    std::vector<uint32_t> small(4 * 2, 0xFF000000u), large(8 * 3, 0xFF000000u);
    // The last argument is the row stride in pixels. The bitmap draws straight into the vector's
    // memory, so the vectors must outlive it.
    BitMap *bitmap = Graphics_WrapBitMap(small.data(), 4, 2, 4);
    ASSERT_NE(bitmap, nullptr);
    Layer_Info *info = NewLayerInfo();
    Layer *layer = CreateUpfrontLayer(info, bitmap, 0, 0, 3, 1, LAYERSIMPLE, nullptr);
    // The same BitMap record now describes 6 x 3 pixels in rows of 8, which keeps pointers to it
    // valid.
    ASSERT_TRUE(Graphics_RewrapBitMap(bitmap, large.data(), 6, 3, 8));
    // The last two arguments are changes and not sizes: 4 x 2 grows by 2 and 1 to match the new 6
    // x 3 surface.
    ASSERT_TRUE(MoveSizeLayer(layer, 0, 0, 2, 1));
    Graphics_SetLayerBitMap(layer, bitmap);
    SetRPAttrs(layer->rp, RPTAG_APenColor, 0xFFFFFF, TAG_DONE);
    SetDrMd(layer->rp, JAM1);
    RectFill(layer->rp, 0, 0, 100, 100);
    int white = 0;
    for (uint32_t p : large)
        white += p == 0xFFFFFFFFu;
    EXPECT_EQ(white, 18);         // 6 x 3, the stride padding untouched
    // Index 6 is the first padding pixel of row 0. The check after it shows that nothing was drawn
    // into the old memory.
    EXPECT_EQ(large[6], 0xFF000000u);
    EXPECT_EQ(small[0], 0xFF000000u);
    DeleteLayer(0, layer);
    DisposeLayerInfo(info);
    FreeBitMap(bitmap);
}

}  // namespace
