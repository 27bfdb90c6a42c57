// Fonts by name, their metrics and width tables, and drawing text.

#include "GraphicsCanvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

// Each font obtained here holds one reference that the caller must give back with CloseFont. The
// result is null when the name can't be used.
TextFont *open(const char *name, UWORD size, UBYTE style = 0)
{
    TextAttr attr{name, size, style, 0};
    return OpenDiskFont(&attr);
}

struct KindCase {
    const char *name;
    const char *family;
};

class FontNames : public ::testing::TestWithParam<KindCase> {};

TEST_P(FontNames, MapToTheFaceOfTheirKind)
{
    TextFont *font = open(GetParam().name, 13);
    ASSERT_NE(font, nullptr) << GetParam().name;
    EXPECT_STREQ(Graphics_FontFamily(font), GetParam().family) << GetParam().name;
    CloseFont(font);
}

// An unknown name falls back to the sans face and doesn't fail. The ".font" ending is optional, as
// Georgia and monospace show, and a name with a directory in front is still matched by its last
// part, so "fonts:my/times.font" gets the serif face.
INSTANTIATE_TEST_SUITE_P(Text, FontNames,
                         ::testing::Values(KindCase{"helvetica.font", "DejaVu Sans"}, KindCase{"Arial.font", "DejaVu Sans"},
                                           KindCase{"topaz.font", "DejaVu Sans Mono"},
                                           KindCase{"courier.font", "DejaVu Sans Mono"},
                                           KindCase{"CourierNew.font", "DejaVu Sans Mono"},
                                           KindCase{"TimesNewRoman.font", "DejaVu Serif"},
                                           KindCase{"times.font", "DejaVu Serif"}, KindCase{"Georgia", "DejaVu Serif"},
                                           KindCase{"monospace", "DejaVu Sans Mono"},
                                           KindCase{"no such face.font", "DejaVu Sans"},
                                           // A directory part is never opened as a path.
                                           KindCase{"/etc/passwd", "DejaVu Sans"},
                                           KindCase{"fonts:my/times.font", "DejaVu Serif"}));

TEST(TextFonts, OpeningIsSharedAndCountedAndKeepsTheGivenName)
{
    TextFont *a = open("helvetica.font", 13);
    TextFont *b = open("Helvetica.font", 13);
    TextFont *c = open("helvetica", 13);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);  // same name without regard to case
    EXPECT_NE(a, c);  // another name: its own node name
    EXPECT_STREQ(a->tf_Node.ln_Name, "helvetica.font");
    // The missing ending is added to the node name, so a and c read alike and yet are separate
    // fonts.
    EXPECT_STREQ(c->tf_Node.ln_Name, "helvetica.font");
    // The count covers a and b only; c has its own.
    EXPECT_EQ(a->tf_Accessors, 2);
    CloseFont(b);
    EXPECT_EQ(a->tf_Accessors, 1);
    // A name with nothing before the ending is refused, unlike an unknown one, which gets a
    // fallback face.
    EXPECT_EQ(open("", 13), nullptr);
    EXPECT_EQ(open(".font", 13), nullptr);
    TextAttr none{nullptr, 13, 0, 0};
    EXPECT_EQ(OpenFont(&none), nullptr);
    CloseFont(a);
    CloseFont(c);
    CloseFont(nullptr);
}

TEST(TextFonts, MetricsAreSaneForEverySize)
{
    for (UWORD size : {8, 11, 13, 16, 24, 48}) {
        TextFont *font = open("helvetica.font", size);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->tf_YSize, size);
        // The division is in integers: for size 11 the baseline must lie from 6 to 10, in the
        // lower half of the cell but still inside it.
        EXPECT_GT(font->tf_Baseline, size / 2);
        EXPECT_LT(font->tf_Baseline, size);
        EXPECT_EQ(font->tf_LoChar, 0);
        EXPECT_EQ(font->tf_HiChar, 255);
        EXPECT_TRUE(font->tf_Flags & FPF_PROPORTIONAL);
        EXPECT_GT(font->tf_CharSpace['W'], font->tf_CharSpace['i']);
        EXPECT_GT(font->tf_CharSpace[0xE9], 0);  // Latin-1 letters have widths
        EXPECT_EQ(font->tf_CharSpace['\n'], 0);  // control characters have none
        EXPECT_EQ(font->tf_CharKern['W'], 0);
        CloseFont(font);
    }
    TextFont *fixed = open("courier.font", 13);
    EXPECT_FALSE(fixed->tf_Flags & FPF_PROPORTIONAL);
    // The narrowest and the widest letter both take the nominal width, which is what the cleared
    // proportional flag promises to callers.
    EXPECT_EQ(fixed->tf_CharSpace['i'], fixed->tf_XSize);
    EXPECT_EQ(fixed->tf_CharSpace['W'], fixed->tf_XSize);
    CloseFont(fixed);
}

TEST(TextFonts, ThreadsShareTheCacheAndDrawTheSamePixels)
{
    // Each thread opens the same and its own fonts and draws into its own
    // surface; the shared glyphs must come out the same everywhere.
    constexpr int threads = 4;
    // The vector has its full size before the threads start. Each thread writes only its own
    // element, so no lock is needed, but nothing may resize the vector while they run.
    std::vector<std::vector<std::string>> pictures(threads);
    std::vector<std::thread> workers;
    // The index is captured by value because the loop goes on changing it while the threads run;
    // the pictures are captured by reference so that the results get out.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t, &pictures]() {
            TextFont *shared = open("verdana.font", 14);
            // Sizes 10 to 13 give each thread a font of its own, so new fonts are opened while
            // other threads are using theirs.
            TextFont *own = open("times.font", static_cast<UWORD>(10 + t));
            GraphicsCanvas canvas(80, 20);
            // The first round may have to render the glyphs, and the later ones ask for the same
            // glyphs again while other threads do likewise.
            for (int round = 0; round < 3; ++round) {
                SetFont(&canvas.rp, own);
                Move(&canvas.rp, 0, 18);
                Text(&canvas.rp, "\xC0\xE9\xFF", 3);
            }
            GraphicsCanvas mine(80, 20);
            SetFont(&mine.rp, shared);
            Move(&mine.rp, 1, 15);
            Text(&mine.rp, "Gr\xFC\xDF Gott", 9);
            pictures[static_cast<size_t>(t)] = mine.picture();
            CloseFont(own);
            CloseFont(shared);
        });
    // Joining comes before the comparison: until then a picture may still be being written, and
    // destroying a thread that is still joinable would end the program.
    for (std::thread &w : workers)
        w.join();
    for (int t = 1; t < threads; ++t)
        EXPECT_EQ(pictures[static_cast<size_t>(t)], pictures[0]);
}

TEST(TextMeasure, LengthIsTheSumOfWidthsAndFitFits)
{
    TextFont *font = open("times.font", 15);
    RastPort rp;
    InitRastPort(&rp);
    SetFont(&rp, font);
    const char *text = "The quick \xE9l\xE8ve jumps, 12.5% \xDF!";
    ULONG n = static_cast<ULONG>(std::strlen(text));
    LONG sum = 0;
    // The cast matters where char is signed: the byte 0xE9 would otherwise be the index -23.
    for (ULONG i = 0; i < n; ++i)
        sum += font->tf_CharSpace[static_cast<UBYTE>(text[i])];
    EXPECT_EQ(TextLength(&rp, text, n), sum);
    SetSoftStyle(&rp, FSF_BOLD | FSF_ITALIC | FSF_UNDERLINED, 0xFF);
    EXPECT_EQ(TextLength(&rp, text, n), sum);  // soft styles keep the advances
    EXPECT_EQ(TextLength(&rp, text, 0), 0);

    // The widths include both sides of the limit: at sum - 1 the last character must drop out, at
    // sum the whole text fits. Zero and 10000 cover no room and more than enough.
    for (ULONG width : {0u, 1u, 20u, 57u, static_cast<ULONG>(sum) - 1, static_cast<ULONG>(sum), 10000u}) {
        // The struct keyword is needed because a function of the same name hides the type.
        struct TextExtent extent;
        ULONG fit = TextFit(&rp, text, n, &extent, nullptr, 1, width, 100);
        EXPECT_LE(TextLength(&rp, text, fit), static_cast<LONG>(width)) << width;
        // Fitting alone would also be true of a result that is too short, so one more character
        // must overflow the width. This can be asked only while there is one more.
        if (fit < n) {
            EXPECT_GT(TextLength(&rp, text, fit + 1), static_cast<LONG>(width)) << width;
        }
        EXPECT_EQ(extent.te_Width, TextLength(&rp, text, fit));
    }
    EXPECT_EQ(TextFit(&rp, text, n, nullptr, nullptr, 1, 10000, font->tf_YSize - 1), 0u);  // too low
    // Backwards from the last character.
    ULONG back = TextFit(&rp, text + n - 1, n, nullptr, nullptr, -1, 20, 100);
    EXPECT_LE(TextLength(&rp, text + n - back, back), 20);
    EXPECT_GT(back, 0u);

    struct TextExtent extent;
    TextExtent(&rp, "Hg", 2, &extent);
    EXPECT_EQ(extent.te_Width, TextLength(&rp, "Hg", 2));
    EXPECT_EQ(extent.te_Height, 15);
    // The extent is relative to the drawing position, which lies on the baseline, so the top is
    // negative.
    EXPECT_EQ(extent.te_Extent.MinY, -static_cast<LONG>(font->tf_Baseline));
    CloseFont(font);
}

// Opens one font for each test and closes it afterwards. A failed assertion in SetUp keeps the
// test body from running, so the bodies can use the font unchecked.
class TextDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        font = open("helvetica.font", 13);
        ASSERT_NE(font, nullptr);
    }
    // This runs even when SetUp failed. The font is then still null, which CloseFont accepts.
    void TearDown() override { CloseFont(font); }
    // Ink bounding box of the canvas: x0, y0, x1, y1.
    static Rectangle ink_box(const GraphicsCanvas &c, ULONG paper)
    {
        // The box starts inside out, so the first inked pixel sets all four sides. A blank canvas
        // leaves it that way, with a minimum of 1048576 and a maximum of -1.
        Rectangle box{1 << 20, 1 << 20, -1, -1};
        for (LONG y = 0; y < static_cast<LONG>(c.bitmap->Rows); ++y)
            for (LONG x = 0; x < static_cast<LONG>(c.bitmap->Width); ++x)
                if (c.pixel(x, y) != paper) {
                    box.MinX = std::min(box.MinX, x);
                    box.MinY = std::min(box.MinY, y);
                    box.MaxX = std::max(box.MaxX, x);
                    box.MaxY = std::max(box.MaxY, y);
                }
        return box;
    }
    TextFont *font = nullptr;
};

TEST_F(TextDrawing, DrawsAtTheBaselineAndAdvancesThePosition)
{
    GraphicsCanvas canvas(60, 20);
    SetFont(&canvas.rp, font);
    Move(&canvas.rp, 5, 14);
    Text(&canvas.rp, "HH", 2);
    EXPECT_EQ(canvas.rp.cp_x, 5 + 2 * font->tf_CharSpace['H']);
    EXPECT_EQ(canvas.rp.cp_y, 14);
    // "H" has no descender, so with the baseline at 14 its lowest ink is in row 13.
    Rectangle box = ink_box(canvas, kPaper);
    EXPECT_EQ(box.MaxY, 13);  // the last row above the baseline
    EXPECT_GE(box.MinY, 14 - font->tf_Baseline);
    EXPECT_GE(box.MinX, 5);
    // The new position is one past the text, so ink may reach only the column before it.
    EXPECT_LT(box.MaxX, canvas.rp.cp_x);
    // Antialiased: some pixels lie between ink and paper.
    int between = 0;
    for (LONG y = 0; y < 20; ++y)
        for (LONG x = 0; x < 60; ++x)
            between += canvas.pixel(x, y) != kInk && canvas.pixel(x, y) != kPaper;
    EXPECT_GT(between, 0);
}

TEST_F(TextDrawing, Jam2FillsTheCellsAndJam1LeavesTheBackground)
{
    GraphicsCanvas jam1(40, 16), jam2(40, 16);
    for (GraphicsCanvas *c : {&jam1, &jam2}) {
        SetFont(&c->rp, font);
        SetRPAttrs(&c->rp, RPTAG_APenColor, 0xFF0000, RPTAG_BPenColor, 0x00FF00, TAG_DONE);
        Move(&c->rp, 2, 12);
    }
    SetDrMd(&jam1.rp, JAM1);
    SetDrMd(&jam2.rp, JAM2);
    Text(&jam1.rp, "i.", 2);
    Text(&jam2.rp, "i.", 2);
    LONG width = TextLength(&jam2.rp, "i.", 2);
    // The cell is 13 rows high, from top to top + 12. The corners checked below have no ink of "i"
    // or ".", so they show the background treatment alone.
    LONG top = 12 - font->tf_Baseline;
    EXPECT_EQ(jam2.pixel(2, top), 0x00FF00u);                        // top left of the cell
    EXPECT_EQ(jam2.pixel(2 + width - 1, top + 12), 0x00FF00u);      // bottom right
    EXPECT_EQ(jam2.pixel(2 + width, top), kPaper);                  // beyond the cell
    EXPECT_EQ(jam2.pixel(2, top - 1), kPaper);
    EXPECT_EQ(jam1.pixel(2, top), kPaper);
    // JAM1 may blend red into the paper at the edges of the glyphs, but the pure background colour
    // must not turn up anywhere.
    int green = 0;
    for (LONG y = 0; y < 16; ++y)
        for (LONG x = 0; x < 40; ++x)
            green += jam1.pixel(x, y) == 0x00FF00u;
    EXPECT_EQ(green, 0);
}

TEST_F(TextDrawing, Latin1CharactersRenderAsTheirCodePoints)
{
    // e acute has ink above the x-height that plain e lacks.
    GraphicsCanvas plain(20, 16), acute(20, 16);
    SetFont(&plain.rp, font);
    SetFont(&acute.rp, font);
    Move(&plain.rp, 2, 12);
    Move(&acute.rp, 2, 12);
    Text(&plain.rp, "e", 1);
    Text(&acute.rp, "\xE9", 1);
    // A lone 0xE9 is not valid UTF-8, so the text must be taken byte by byte as Latin-1 to get the
    // accented letter.
    EXPECT_GT(acute.inked(), plain.inked());
    // Rows count downwards, so a smaller minimum means that the ink reaches higher.
    EXPECT_LT(ink_box(acute, kPaper).MinY, ink_box(plain, kPaper).MinY);
    // Control characters draw nothing and take no room.
    GraphicsCanvas control(20, 16);
    SetFont(&control.rp, font);
    Move(&control.rp, 2, 12);
    Text(&control.rp, "\n\t\x01", 3);
    EXPECT_EQ(control.inked(), 0);
    EXPECT_EQ(control.rp.cp_x, 2);
}

TEST_F(TextDrawing, SoftStylesChangeTheInkNotTheAdvance)
{
    // Returns the position after the text, so that each style's advance can be compared with that
    // of the plain drawing.
    auto draw = [&](ULONG style, GraphicsCanvas &c) {
        SetFont(&c.rp, font);
        // The mask names all three styles, so a style of 0 switches every one of them off and
        // doesn't leave them as they were.
        SetSoftStyle(&c.rp, style, FSF_BOLD | FSF_ITALIC | FSF_UNDERLINED);
        Move(&c.rp, 4, 12);
        Text(&c.rp, "lll", 3);
        return c.rp.cp_x;
    };
    GraphicsCanvas plain(40, 16), bold(40, 16), italic(40, 16), under(40, 16);
    LONG end = draw(0, plain);
    EXPECT_EQ(draw(FSF_BOLD, bold), end);
    EXPECT_EQ(draw(FSF_ITALIC, italic), end);
    EXPECT_EQ(draw(FSF_UNDERLINED, under), end);
    EXPECT_GT(bold.inked(), plain.inked());
    EXPECT_NE(italic.picture(), plain.picture());
    // The underline runs under the whole advance, one row below the baseline.
    for (LONG x = 4; x < end; ++x)
        EXPECT_EQ(under.pixel(x, 13), kInk) << x;
    EXPECT_EQ(plain.pixel(4, 13), kPaper);
    // The answer is the set of styles that can be generated for the current font. This font is
    // plain, so all three are on offer.
    EXPECT_EQ(AskSoftStyle(&plain.rp), FSF_BOLD | FSF_ITALIC | FSF_UNDERLINED);
    TextFont *real_bold = open("helvetica.font", 13, FSF_BOLD);
    ASSERT_NE(real_bold, nullptr);
    EXPECT_EQ(real_bold->tf_Style & FSF_BOLD, FSF_BOLD);  // the real bold face
    EXPECT_NE(real_bold, font);
    SetFont(&plain.rp, real_bold);
    // A font that is bold already can't be made bold again by drawing, so the bit disappears from
    // the answer once this font is set.
    EXPECT_EQ(AskSoftStyle(&plain.rp) & FSF_BOLD, 0u);
    CloseFont(real_bold);
}

TEST_F(TextDrawing, TextIsClippedByLayersAndComplementsCleanly)
{
    GraphicsCanvas canvas(40, 16);
    Layer_Info *info = NewLayerInfo();
    // The layer covers columns 10 to 19 of the canvas and has its own origin there. Text starting
    // at -5 in the layer would begin at column 5 of the bitmap, so the left edge has to cut it.
    Layer *layer = CreateUpfrontLayer(info, canvas.bitmap, 10, 0, 19, 15, LAYERSIMPLE, nullptr);
    SetFont(layer->rp, font);
    SetRPAttrs(layer->rp, RPTAG_APenColor, kInk, TAG_DONE);
    SetDrMd(layer->rp, JAM1);
    Move(layer->rp, -5, 12);
    Text(layer->rp, "WWWWWW", 6);
    Rectangle box = ink_box(canvas, kPaper);
    EXPECT_GE(box.MinX, 10);
    EXPECT_LE(box.MaxX, 19);
    // The layer goes before the Layer_Info that it was created in.
    DeleteLayer(0, layer);
    DisposeLayerInfo(info);

    GraphicsCanvas xor_canvas(40, 16);
    std::vector<std::string> before = xor_canvas.picture();
    SetFont(&xor_canvas.rp, font);
    SetDrMd(&xor_canvas.rp, COMPLEMENT);
    for (int pass = 0; pass < 2; ++pass) {
        // Text moves the position on, so each pass has to go back to the same start; otherwise the
        // second drawing would land beside the first and cancel nothing.
        Move(&xor_canvas.rp, 2, 12);
        Text(&xor_canvas.rp, "Xy", 2);
        // Without this check, text that drew nothing at all would pass the final comparison.
        if (pass == 0) {
            EXPECT_GT(xor_canvas.inked(), 0);
        }
    }
    EXPECT_EQ(xor_canvas.picture(), before);
}

TEST_F(TextDrawing, OnePlaneTargetsTakeCoverageAsBits)
{
    // With one bit per pixel there are no shades between ink and paper, so partial coverage has to
    // become either on or off.
    GraphicsCanvas mask(32, 16, 1);
    SetFont(&mask.rp, font);
    Move(&mask.rp, 2, 12);
    Text(&mask.rp, "88", 2);
    EXPECT_GT(mask.inked(0), 10);
}

}  // namespace
