/*
 * Exercises small MUI gadgets (text, made labels and bars, standard images, checkmarks, gauges,
 * body chunk pictures, wrapped text) through object calls: create with tags, lay out with
 * MUI_LayoutInto, then read sizes, attributes or pixels. A shared fixture supplies a render info
 * and a RastPort, and its helpers measure expected sizes with the font the gadgets are checked
 * against, so the expectations follow the font and hold no fixed pixel widths. The fixture's
 * RastPort starts without a bitmap. Tests that read pixels hang one on it before drawing, and take
 * it off again before freeing it.
 */
#include "platform/mui/TextClass.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics/Text.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// The RastPort must be initialised before the render info is built on it. The destructor gives
// back what MUI_InitRenderInfo set up, so objects made in a test are disposed inside that test,
// while ri still stands.
struct TextFixture : ::testing::Test {
    MUI_RenderInfo ri{};
    RastPort rp{};
    TextFixture()
    {
        InitRastPort(&rp);
        EXPECT_TRUE(MUI_InitRenderInfo(&ri, &rp));
    }
    ~TextFixture() override { MUI_FreeRenderInfo(&ri); }
    // Selects the font on each call, since drawing or layout in between may have left another one
    // in the shared RastPort. The count comes from strlen, so pass the visible characters without
    // escape sequences.
    LONG width_of(const char *text)
    {
        SetFont(&rp, ri.mri_Fonts[1]);
        return TextLength(&rp, text, static_cast<ULONG>(std::strlen(text)));
    }
    LONG line() { return ri.mri_Fonts[1]->tf_YSize; }
};

TEST_F(TextFixture, SizeRangeFollowsSetMinSetMaxAndSetVMax)
{
    // The three flags say whether a bound is expected to be the text's own size. Where a flag is
    // false, the minimum falls to the frame alone and a maximum opens up to MUI_MAXMAX.
    struct Case {
        const char *name;
        IPTR setMin, setMax, setVMax;
        bool minIsText, maxIsText, vmaxIsText;
    };
    const Case cases[] = {
        {"defaults", TRUE, FALSE, TRUE, true, false, true},
        {"no minimum", FALSE, FALSE, TRUE, false, false, true},
        {"fixed width", TRUE, TRUE, TRUE, true, true, true},
        {"may grow down", TRUE, FALSE, FALSE, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Object *text = MUI_NewObject("Text.mui", MUIA_Text_Contents, "Hello", MUIA_Text_SetMin, c.setMin,
                                     MUIA_Text_SetMax, c.setMax, MUIA_Text_SetVMax, c.setVMax, MUIA_Frame,
                                     MUIV_Frame_Text, TAG_DONE);
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(MUI_LayoutInto(text, &ri, 0, 0, 300, 100));
        // Bounds are outer sizes, so the frame's share from _subwidth and _subheight is added to
        // the bare text size.
        LONG w = width_of("Hello") + _subwidth(text), h = line() + _subheight(text);
        EXPECT_EQ(_minwidth(text), c.minIsText ? w : _subwidth(text));
        // The default width stays the text's width in the four cases, even where SetMin is off and
        // the minimum shrinks to the frame.
        EXPECT_EQ(_defwidth(text), w);
        EXPECT_EQ(_maxwidth(text), c.maxIsText ? w : MUI_MAXMAX);
        // None of the three switches touches the minimum height: one line plus the frame in each
        // case.
        EXPECT_EQ(_minheight(text), h);
        EXPECT_EQ(_maxheight(text), c.vmaxIsText ? h : MUI_MAXMAX);
        MUI_DisposeObject(text);
    }
}

TEST_F(TextFixture, ContentsAreCopiedAndSetAsStringFormats)
{
    char buffer[16] = "first";
    Object *text = MUI_NewObject("Text.mui", MUIA_Text_Contents, buffer, TAG_DONE);
    ASSERT_NE(text, nullptr);
    // Overwriting the caller's buffer after creation tells a copy from a kept pointer: an object
    // that kept the pointer would now report "changed".
    std::strcpy(buffer, "changed");
    STRPTR contents = nullptr;
    GetAttr(MUIA_Text_Contents, text, reinterpret_cast<IPTR *>(&contents));
    EXPECT_STREQ(contents, "first");
    DoMethod(text, MUIM_SetAsString, MUIA_Text_Contents, "%ld of %ld", 3, 10);
    // The pointer is fetched afresh after each change, because the string it pointed to before may
    // be gone once new contents are set.
    GetAttr(MUIA_Text_Contents, text, reinterpret_cast<IPTR *>(&contents));
    EXPECT_STREQ(contents, "3 of 10");
    // Null contents are accepted and read back as an empty string, so a reader of the attribute
    // gets a pointer it can use.
    SetAttrs(text, MUIA_Text_Contents, nullptr, TAG_DONE);
    GetAttr(MUIA_Text_Contents, text, reinterpret_cast<IPTR *>(&contents));
    EXPECT_STREQ(contents, "");
    MUI_DisposeObject(text);
}

TEST_F(TextFixture, ShortcutLetterBecomesTheControlChar)
{
    // The underscore marks the letter after it as the shortcut. The key is reported in lower case,
    // so "_Reload" gives 'r'.
    Object *label = MUI_NewObject("Text.mui", MUIA_Text_Contents, "_Reload", MUIA_Text_HiCharIdx, '_', TAG_DONE);
    // The same text with a control char of its own: the given 'x' wins over the 'r' that the
    // marker would yield.
    Object *given = MUI_NewObject("Text.mui", MUIA_Text_Contents, "_Reload", MUIA_Text_HiCharIdx, '_',
                                  MUIA_ControlChar, 'x', TAG_DONE);
    ASSERT_TRUE(label && given);
    IPTR key = 0;
    GetAttr(MUIA_ControlChar, label, &key);
    EXPECT_EQ(key, static_cast<IPTR>('r'));
    // New contents derive the key again, so 'r' gives way to 's' without MUIA_ControlChar being
    // set.
    SetAttrs(label, MUIA_Text_Contents, "_Stop", TAG_DONE);
    GetAttr(MUIA_ControlChar, label, &key);
    EXPECT_EQ(key, static_cast<IPTR>('s'));
    GetAttr(MUIA_ControlChar, given, &key);
    EXPECT_EQ(key, static_cast<IPTR>('x'));
    MUI_DisposeObject(label);
    MUI_DisposeObject(given);
}

TEST_F(TextFixture, LiteralTextMeasuresItsEscapeLettersAsText)
{
    // The literal is split after \x1b because a C++ hex escape takes in as many hex digits as
    // follow, and the 'b' would be read as one of them.
    Object *literal = MUI_NewObject("Text.mui", MUIA_Text_Literal, TRUE, MUIA_Text_Contents, "\x1b" "bWin", TAG_DONE);
    Object *styled = MUI_NewObject("Text.mui", MUIA_Text_Contents, "\x1b" "bWin", TAG_DONE);
    ASSERT_TRUE(MUI_LayoutInto(literal, &ri, 0, 0, 200, 50));
    ASSERT_TRUE(MUI_LayoutInto(styled, &ri, 0, 0, 200, 50));
    // In literal mode the escape character itself takes no room but its letter does, giving
    // "bWin". The styled object drops both and measures "Win", and bold adds no width.
    EXPECT_EQ(_minwidth(literal), width_of("bWin"));
    EXPECT_EQ(_minwidth(styled), width_of("Win"));
    MUI_DisposeObject(literal);
    MUI_DisposeObject(styled);
}

TEST_F(TextFixture, LongerTextLaysTheGroupOutAgain)
{
    // SetMax pins the text to its own width, so the filler takes the rest of the row and its left
    // edge shows where the text ends.
    Object *text = MUI_NewObject("Text.mui", MUIA_Text_Contents, "ab", MUIA_Text_SetMax, TRUE, TAG_DONE);
    Object *filler = MUI_NewObject("Rectangle.mui", TAG_DONE);
    Object *row = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Group_Child, text,
                                MUIA_Group_Child, filler, TAG_DONE);
    ASSERT_TRUE(MUI_LayoutInto(row, &ri, 0, 0, 300, 40));
    EXPECT_EQ(_width(text), width_of("ab"));
    EXPECT_EQ(_left(filler), width_of("ab"));
    // There is no second MUI_LayoutInto here: setting the contents has to make the group place its
    // children again, or the filler would stay at the old edge.
    SetAttrs(text, MUIA_Text_Contents, "abcdef", TAG_DONE);
    EXPECT_EQ(_width(text), width_of("abcdef"));
    EXPECT_EQ(_left(filler), width_of("abcdef"));
    // The group owns its children, so disposing the row disposes the text and the filler as well.
    MUI_DisposeObject(row);
}

}  // namespace

#include "platform/mui/MakeObject.h"

namespace {

TEST_F(TextFixture, MadeLabelsButtonsAndBars)
{
    Object *button = MUI_MakeObject(MUIO_Button, "_Cancel");
    Object *label = MUI_MakeObject(MUIO_Label, "_Name:", MUIO_Label_DoubleFrame);
    Object *bar = MUI_MakeObject(MUIO_HBar, 3);
    Object *vbar = MUI_MakeObject(MUIO_VBar, 2);
    Object *space = MUI_MakeObject(MUIO_HSpace, 8);
    ASSERT_TRUE(button && label && bar && vbar && space);
    Object *row = MUI_NewObject("Group.mui", MUIA_Group_Child, button, MUIA_Group_Child, label, MUIA_Group_Child, bar,
                                MUIA_Group_Child, vbar, MUIA_Group_Child, space, TAG_DONE);
    ASSERT_TRUE(MUI_LayoutInto(row, &ri, 0, 0, 300, 300));
    IPTR value = 0;
    GetAttr(MUIA_InputMode, button, &value);
    EXPECT_EQ(value, MUIV_InputMode_RelVerify);
    GetAttr(MUIA_ControlChar, button, &value);
    EXPECT_EQ(value, static_cast<IPTR>('c'));
    STRPTR contents = nullptr;
    GetAttr(MUIA_Text_Contents, label, reinterpret_cast<IPTR *>(&contents));
    // The stored label keeps its underscore while the width below is that of "Name:" without it,
    // so the marker is taken out for measuring and not from the contents.
    EXPECT_STREQ(contents, "_Name:");
    EXPECT_EQ(_minwidth(label), width_of("Name:"));
    // The label is as high as a string gadget's text line with its frame.
    EXPECT_EQ(_minheight(label), line() + 2 * (1 + 1));
    // A bar is 2 pixels plus twice the space it was made with: 3 gives 8 high for the horizontal
    // bar, 2 gives 6 wide for the vertical one. Equal minimum and maximum keep the horizontal bar
    // from stretching.
    EXPECT_EQ(_minheight(bar), 2 + 6);
    EXPECT_EQ(_maxheight(bar), 2 + 6);
    EXPECT_EQ(_minwidth(vbar), 2 + 4);
    EXPECT_EQ(_maxwidth(space), 8);
    MUI_DisposeObject(row);
    // The error is cleared first, so the code read below must come from the failed MUI_MakeObject
    // call and not from an earlier one.
    MUI_SetError(MUIE_OK);
    EXPECT_EQ(MUI_MakeObject(99, "x", 80), nullptr);  // no such kind
    EXPECT_EQ(MUI_Error(), MUIE_MissingLibrary);
}

}  // namespace

#include "platform/graphics/BitMap.h"
#include "platform/graphics/ColorMap.h"
#include "platform/mui/StandardImage.h"

namespace {

TEST(StandardImages, SpecsByNumberAndText)
{
    // A spec is one word that holds either a small number or a pointer to a text, which is why the
    // strings are cast to IPTR.
    struct Case {
        IPTR spec;
        LONG image;
    };
    // Numbers 15 and 16 name images directly, and "6:13" yields the number after the colon. The -1
    // rows cover an image number out of range, another prefix than 6, a stray letter after the
    // digits ("6:1x" is not read as 1) and a plain number without an image.
    const Case cases[] = {{15, MUII_CheckMark}, {16, MUII_RadioButton}, {reinterpret_cast<IPTR>("6:13"), 13},
                          {reinterpret_cast<IPTR>("6:14"), 14}, {reinterpret_cast<IPTR>("6:25"), 25},
                          {reinterpret_cast<IPTR>("6:99"), -1}, {reinterpret_cast<IPTR>("5:13"), -1},
                          {reinterpret_cast<IPTR>("6:1x"), -1}, {200, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(MUI_StandardImageOf(c.spec), c.image) << c.spec;
}

TEST_F(TextFixture, CheckmarksToggleAndMatchTheFontHeight)
{
    // 24 bits deep, so the pixels read back can be compared with the pens' exact RGB values.
    BitMap *bitmap = AllocBitMap(64, 64, 24, BMF_CLEAR, nullptr);
    rp.BitMap = bitmap;
    Object *check = MUI_MakeObject(MUIO_Checkmark, "x");
    Object *arrow = MUI_NewObject("Image.mui", MUIA_Image_Spec, "6:14", MUIA_Image_FreeVert, TRUE, TAG_DONE);
    Object *row = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, check, MUIA_Group_Child, arrow,
                                TAG_DONE);
    ASSERT_TRUE(bitmap && row);
    ASSERT_TRUE(MUI_LayoutInto(row, &ri, 0, 0, 64, 64));
    // The checkmark follows the font's line height, while the arrow has a width of 10 and, through
    // FreeVert, no upper limit on its height.
    EXPECT_EQ(_mheight(check), line());
    EXPECT_EQ(_minwidth(arrow), 10);
    EXPECT_EQ(_maxheight(arrow), MUI_MAXMAX);
    IPTR mode = 0;
    GetAttr(MUIA_InputMode, check, &mode);
    EXPECT_EQ(mode, MUIV_InputMode_Toggle);
    // Checked draws a tick inside the box; unchecked leaves it empty.
    auto inked = [&]() {
        int count = 0;
        ULONG background = Graphics_PenColor(MUI_DefaultPens()[MPEN_BACKGROUND]);
        for (LONG y = _mtop(check) + 2; y < _mbottom(check) - 1; ++y)
            for (LONG x = _mleft(check) + 2; x < _mright(check) - 1; ++x)
                count += (Graphics_ReadRGB(&rp, x, y) & 0xFFFFFF) != background;
        return count;
    };
    MUI_Redraw(row, MADF_DRAWOBJECT);
    EXPECT_EQ(inked(), 0);
    // No MUI_Redraw follows: changing the selected state has to draw the tick by itself.
    SetAttrs(check, MUIA_Selected, TRUE, TAG_DONE);
    // A low bound rather than an exact count, so the tick's shape can change without breaking the
    // test.
    EXPECT_GT(inked(), 4);
    MUI_DisposeObject(row);
    // Detached before it is freed, so that the fixture's RastPort does not point at a dead bitmap
    // while the destructor runs.
    rp.BitMap = nullptr;
    FreeBitMap(bitmap);
}

}  // namespace

#include "platform/mui/GaugeClass.h"

namespace {

TEST(Gauge, InfoTextTakesOnlyTheValue)
{
    struct Case {
        const char *text;
        const char *expect;
    };
    // The integer conversions, with or without 'l', take the value, and "%%" becomes one percent
    // sign. There is one integer to offer, so "%s" and "%n" stay as written instead of reading
    // arguments that do not exist. A lone '%' at the end stays too, and two conversions both get
    // the same value: "7|7".
    const Case cases[] = {{"%ld of 10", "7 of 10"}, {"%d%%", "7%"}, {"%s and %n", "%s and %n"}, {"100%", "100%"},
                          {"", ""}, {"%lu|%u", "7|7"}};
    for (const Case &c : cases)
        EXPECT_EQ(MUI_GaugeText(c.text, 7), c.expect) << c.text;
}

TEST_F(TextFixture, GaugeFillsToItsLevel)
{
    BitMap *bitmap = AllocBitMap(120, 40, 24, BMF_CLEAR, nullptr);
    rp.BitMap = bitmap;
    // Created with a level of 9 over a maximum of 4, which is read back below as 4.
    Object *gauge = MUI_NewObject("Gauge.mui", MUIA_Gauge_Horiz, TRUE, MUIA_Gauge_Max, 4, MUIA_Gauge_Current, 9,
                                  MUIA_Gauge_InfoText, "", TAG_DONE);
    ASSERT_TRUE(bitmap && gauge);
    IPTR current = 0;
    GetAttr(MUIA_Gauge_Current, gauge, &current);
    EXPECT_EQ(current, 4u);  // kept within the maximum
    ASSERT_TRUE(MUI_LayoutInto(gauge, &ri, 0, 0, 102, 20));
    // Level 2 of 4 fills half the gauge, so a point 10 pixels from the left edge has the fill
    // colour and one 10 pixels from the right edge does not.
    SetAttrs(gauge, MUIA_Gauge_Current, 2, TAG_DONE);
    MUI_Redraw(gauge, MADF_DRAWOBJECT);
    ULONG fill = Graphics_PenColor(MUI_DefaultPens()[MPEN_FILL]);
    EXPECT_EQ(Graphics_ReadRGB(&rp, _mleft(gauge) + 10, _mtop(gauge) + 3) & 0xFFFFFF, fill);
    EXPECT_NE(Graphics_ReadRGB(&rp, _mright(gauge) - 10, _mtop(gauge) + 3) & 0xFFFFFF, fill);
    MUI_DisposeObject(gauge);
    rp.BitMap = nullptr;
    FreeBitMap(bitmap);
}

}  // namespace

#include "platform/mui/BitmapClass.h"

namespace {

TEST_F(TextFixture, BodychunkPicturesDrawTheirPaletteColours)
{
    // 4 x 2 pixels, 2 planes, ByteRun1: row 0 colours 0 1 2 3, row 1 all 3.
    // Plane 0 row 0: 0101 -> 0x50; plane 1 row 0: 0011 -> 0x30; row 1 both 0xF0.
    const UBYTE body[] = {1, 0x50, 0x00, 1, 0x30, 0x00, 0xFF, 0xF0, 0xFF, 0xF0};
    // Three words per colour, red, green and blue, with the 8-bit value in the top byte. Colour 0
    // is black, 1 red, 2 green and 3 blue.
    const ULONG palette[] = {0x00000000, 0x00000000, 0x00000000, 0xFF000000, 0x00000000, 0x00000000,
                             0x00000000, 0xFF000000, 0x00000000, 0x00000000, 0x00000000, 0xFF000000};
    BitMap *bitmap = AllocBitMap(16, 8, 24, BMF_CLEAR, nullptr);
    rp.BitMap = bitmap;
    // The ground is painted in pen 7 first, so a transparent pixel shows pen 7 and can be told
    // from one drawn in the palette's black.
    SetAPen(&rp, 7);
    RectFill(&rp, 0, 0, 15, 7);
    // FillArea is off, since a background drawn by the object itself would cover the pen 7 ground
    // seen through colour 0.
    Object *picture = MUI_NewObject("Bodychunk.mui", MUIA_Bodychunk_Body, body, MUIA_Bodychunk_Depth, 2,
                                    MUIA_Bodychunk_Compression, 1, MUIA_Bodychunk_Masking, 2, MUIA_Bitmap_Transparent,
                                    0, MUIA_Bitmap_SourceColors, palette, MUIA_Bitmap_Width, 4, MUIA_Bitmap_Height, 2,
                                    MUIA_FillArea, FALSE, TAG_DONE);
    ASSERT_TRUE(bitmap && picture);
    ASSERT_TRUE(MUI_LayoutInto(picture, &ri, 0, 0, 4, 2));
    EXPECT_EQ(_minwidth(picture), 4);
    MUI_Redraw(picture, MADF_DRAWOBJECT);
    EXPECT_EQ(Graphics_ReadRGB(&rp, 0, 0) & 0xFFFFFF, Graphics_PenColor(7));  // colour 0 is transparent
    EXPECT_EQ(Graphics_ReadRGB(&rp, 1, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Graphics_ReadRGB(&rp, 2, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Graphics_ReadRGB(&rp, 3, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(Graphics_ReadRGB(&rp, 0, 1) & 0xFFFFFF, 0x0000FFu);
    MUI_DisposeObject(picture);
    // A depth without a body is not enough: creation fails and returns null.
    EXPECT_EQ(MUI_NewObject("Bodychunk.mui", MUIA_Bodychunk_Depth, 2, TAG_DONE), nullptr);
    rp.BitMap = nullptr;
    FreeBitMap(bitmap);
}

}  // namespace

#include "platform/mui/FloattextClass.h"

namespace {

TEST_F(TextFixture, FloattextWrapsAtSpacesToTheWidth)
{
    TextFont *font = ri.mri_Fonts[1];
    ASSERT_NE(font, nullptr);
    // The limit is exactly as wide as "alpha beta", so the first case also shows that a line that
    // just fits is not broken.
    LONG width = width_of("alpha beta");
    struct Case {
        const char *text;
        std::vector<std::string> lines;
    };
    // Runs of spaces shrink to one, and those at the ends go. Two newlines keep an empty line
    // between them, and empty text still gives one empty line. A word too wide for the limit
    // stands uncut on its own line. The escape character vanishes but its letter stays, and a tab
    // separates words like a space.
    const Case cases[] = {
        {"alpha beta gamma", {"alpha beta", "gamma"}},
        {"alpha\n\nbeta", {"alpha", "", "beta"}},
        {"unbreakablewordthatiswide x", {"unbreakablewordthatiswide", "x"}},
        {"  alpha   beta  ", {"alpha beta"}},
        {"", {""}},
        {"\x1b" "balpha\tbeta", {"balpha", "beta"}},  // one letter wider than the width
    };
    for (const Case &c : cases)
        EXPECT_EQ(MUI_WrapText(c.text, font, width), c.lines) << c.text;
    Object *text = MUI_NewObject("Floattext.mui", MUIA_Floattext_Text, "\x1b" "bplug-in text", TAG_DONE);
    ASSERT_TRUE(MUI_LayoutInto(text, &ri, 0, 0, 200, 50));
    STRPTR stored = nullptr;
    GetAttr(MUIA_Floattext_Text, text, reinterpret_cast<IPTR *>(&stored));
    // The attribute returns the text as it was given, escape character included: what wrapping
    // removes is missing from the lines, not from the stored string.
    EXPECT_STREQ(stored, "\x1b" "bplug-in text");
    MUI_DisposeObject(text);
}

}  // namespace
