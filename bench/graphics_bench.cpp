// Drawing speed: filling a full-HD surface against memset of the same bytes,
// and glyphs drawn per second from a warm glyph cache.

#include "platform/graphics/graphics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

// Times drawing calls on bitmaps of its own, without opening a window. Each benchmark builds its
// bitmap and RastPort before the timed loop and frees them after it, so only the drawing is
// measured. Fills and blits report bytes per second at four bytes a pixel, the alpha picture
// reports pixels and the text reports characters. The plain memset gives the speed to hold the
// fills against, and the ratio benchmark times both side by side in each pass.
constexpr ULONG width = 1920;
constexpr ULONG height = 1080;

void BM_Memset1080p(benchmark::State &state)
{
    std::vector<uint32_t> pixels(width * height);
    uint8_t value = 0;
    for (auto _ : state) {
        // The value changes with each pass and wraps from 255 to 0. The two calls below keep the
        // compiler from dropping writes that nobody reads.
        std::memset(pixels.data(), ++value, pixels.size() * 4);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    // The cast comes first so that the product is formed in 64 bits: a pass is 8,294,400 bytes,
    // and 518 passes already exceed 32 bits.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
}
BENCHMARK(BM_Memset1080p);

void BM_RectFill1080p(benchmark::State &state)
{
    BitMap *bitmap = AllocBitMap(width, height, 24, 0, nullptr);
    RastPort rp;
    // rp is declared without values, so this must run before the bitmap and the draw mode are set.
    InitRastPort(&rp);
    rp.BitMap = bitmap;
    SetDrMd(&rp, JAM1);
    ULONG colour = 0;
    for (auto _ : state) {
        // Each pass gets a new colour, so the cost of changing the pen is part of the measured
        // time.
        SetRPAttrs(&rp, RPTAG_APenColor, colour++, TAG_DONE);
        // The corners are inclusive, hence 1919 and 1079 for the whole surface.
        RectFill(&rp, 0, 0, width - 1, height - 1);
        benchmark::DoNotOptimize(bitmap->Planes[0]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
    FreeBitMap(bitmap);
}
BENCHMARK(BM_RectFill1080p);

// Both in one loop, reported as the counter "ratio" (RectFill time / memset
// time; 1.0 means as fast as memset).
void BM_RectFillToMemsetRatio(benchmark::State &state)
{
    BitMap *bitmap = AllocBitMap(width, height, 24, 0, nullptr);
    std::vector<uint32_t> pixels(width * height);
    RastPort rp;
    InitRastPort(&rp);
    rp.BitMap = bitmap;
    SetDrMd(&rp, JAM1);
    using Clock = std::chrono::steady_clock;
    // Sums kept apart from the library's own timing, which covers memset and fill together.
    Clock::duration fill_time{}, memset_time{};
    ULONG colour = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::memset(pixels.data(), static_cast<int>(colour & 0xFF), pixels.size() * 4);
        // Stands before the clock is read, so the writes are finished by the compiler's order
        // before t1 is taken; t1 then ends the memset and starts the fill.
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        SetRPAttrs(&rp, RPTAG_APenColor, colour++, TAG_DONE);
        RectFill(&rp, 0, 0, width - 1, height - 1);
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        memset_time += t1 - t0;
        fill_time += t2 - t1;
    }
    // Guards against dividing by zero when no memset time was measured. A fill total of 3 ms over
    // a memset total of 2 ms gives 1.5.
    state.counters["ratio"] = memset_time.count() ? static_cast<double>(fill_time.count()) / memset_time.count() : 0;
    FreeBitMap(bitmap);
}
BENCHMARK(BM_RectFillToMemsetRatio);

// The same fill through a window-style layer with a two-piece clip region.
void BM_RectFill1080pClipped(benchmark::State &state)
{
    BitMap *bitmap = AllocBitMap(width, height, 24, 0, nullptr);
    Layer_Info *info = NewLayerInfo();
    Layer *layer = CreateUpfrontLayer(info, bitmap, 0, 0, width - 1, height - 1, LAYERSIMPLE, nullptr);
    Region *clip = NewRegion();
    // The halves cover columns 0 to 959 and 960 to 1919: they touch without overlapping, so the
    // clipped fill paints as many pixels as the unclipped one and the byte counts compare
    // directly.
    Rectangle left{0, 0, width / 2 - 1, static_cast<LONG>(height) - 1};
    Rectangle right{width / 2, 0, static_cast<LONG>(width) - 1, static_cast<LONG>(height) - 1};
    OrRectRegion(clip, &left);
    OrRectRegion(clip, &right);
    InstallClipRegion(layer, clip);
    SetDrMd(layer->rp, JAM1);
    for (auto _ : state) {
        // Drawing goes through the layer's own RastPort, which is what brings the clip region into
        // play. The pen stays the same in all passes, unlike in the unclipped fill.
        RectFill(layer->rp, 0, 0, width - 1, height - 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
    // The region is taken out of the layer before it is freed, and the layer goes before its
    // Layer_Info and the bitmap it draws on.
    InstallClipRegion(layer, nullptr);
    DisposeRegion(clip);
    DeleteLayer(0, layer);
    DisposeLayerInfo(info);
    FreeBitMap(bitmap);
}
BENCHMARK(BM_RectFill1080pClipped);

// The page view's one blit from the off-screen buffer to the window.
void BM_BlitBuffer1080p(benchmark::State &state)
{
    BitMap *buffer = AllocBitMap(width, height, 24, 0, nullptr);
    BitMap *window = AllocBitMap(width, height, 24, 0, nullptr);
    RastPort rp;
    InitRastPort(&rp);
    // The RastPort is tied to the destination; the source bitmap is passed to the blit directly.
    rp.BitMap = window;
    for (auto _ : state) {
        BltBitMapRastPort(buffer, 0, 0, &rp, 0, 0, width, height, 0xC0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
    FreeBitMap(window);
    FreeBitMap(buffer);
}
BENCHMARK(BM_BlitBuffer1080p);

// An alpha picture of 512 x 512 blended onto a surface.
void BM_AlphaPicture512(benchmark::State &state)
{
    constexpr ULONG side = 512;
    std::vector<uint32_t> picture(side * side);
    // The shift keeps only the low eight bits of i * 7, so the top byte runs 0, 7, 14 up to 252
    // and then goes on at 3. Since 7 is odd, each stretch of 256 pixels holds all 256 values, and
    // neighbours always differ.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = (static_cast<uint32_t>(i * 7) << 24) | 0x336699u;
    BitMap *target = AllocBitMap(side, side, 24, 0, nullptr);
    RastPort rp;
    InitRastPort(&rp);
    rp.BitMap = target;
    for (auto _ : state) {
        // A source row is 2048 bytes. The target is not cleared between passes, so each one blends
        // over the result of the last.
        WritePixelArrayAlpha(picture.data(), 0, 0, side * 4, &rp, 0, 0, side, side, 0xFFFFFFFF);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * side * side);
    FreeBitMap(target);
}
BENCHMARK(BM_AlphaPicture512);

// Shared body of the three text benchmarks, which differ only in draw mode and soft style. Without
// the font it reports an error and returns before anything else is allocated.
void glyphs(benchmark::State &state, ULONG mode, ULONG style)
{
    TextAttr attr{"helvetica.font", 13, 0, 0};
    TextFont *font = OpenDiskFont(&attr);
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    BitMap *bitmap = AllocBitMap(width, height, 24, 0, nullptr);
    RastPort rp;
    InitRastPort(&rp);
    rp.BitMap = bitmap;
    SetFont(&rp, font);
    SetDrMd(&rp, mode);
    SetSoftStyle(&rp, style, 0xFF);
    static const char line[] = "The quick brown fox jumps over the lazy dog, \xE9t\xE9 \xE0 la plage. 0123456789";
    // Leaves out the closing zero byte. The accented letters are single bytes, so the count is
    // also the number of characters drawn.
    const ULONG count = sizeof line - 1;
    LONG y = 13;
    for (auto _ : state) {
        Move(&rp, 0, y);
        Text(&rp, line, count);
        // The baseline moves down 13 pixels a pass, from 13 to 1079, which is 83 lines, and then
        // starts again at the top over the old text.
        y = y + 13 < static_cast<LONG>(height) ? y + 13 : 13;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    FreeBitMap(bitmap);
    CloseFont(font);
}

void BM_GlyphsJam1(benchmark::State &state) { glyphs(state, JAM1, 0); }
// JAM2 also paints the background of each character cell, where JAM1 leaves it alone.
void BM_GlyphsJam2(benchmark::State &state) { glyphs(state, JAM2, 0); }
void BM_GlyphsSoftBoldItalic(benchmark::State &state) { glyphs(state, JAM1, FSF_BOLD | FSF_ITALIC); }
BENCHMARK(BM_GlyphsJam1);
BENCHMARK(BM_GlyphsJam2);
BENCHMARK(BM_GlyphsSoftBoldItalic);

}  // namespace
