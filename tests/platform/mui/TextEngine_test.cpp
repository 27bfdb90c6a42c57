/*
 * Checks the text engine's three steps in the order they depend on each other: parsing a string
 * with escapes into lines and runs, measuring that layout with a font, and drawing it into a box.
 * The parse tests need no font: they turn the engine's flat layout into nested values that can be
 * compared with tables and printed on a mismatch. Measuring and drawing use a fixture with real
 * fonts and a bitmap, and compare with TextLength and with the columns that received ink.
 */
#include "platform/mui/TextEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/BitMap.h"
#include "platform/graphics/Text.h"
#include "platform/mui/AreaClass.h"

namespace {

// A run as the tests write it: kind, characters (or spec), style, pen.
struct Run {
    TextRunKind kind;
    std::string text;
    UBYTE style;
    // -1 where the text chose no pen. An escape with a digit sets one, and the normal escape puts
    // it back to -1.
    LONG pen;
    // Index of the shortcut letter within this run's own text, or -1. "Sa_ve _as" becomes "Save
    // _as" with 2, the 'v'.
    LONG underline;
    // The defaulted comparison covers each field, so one added to Run becomes part of every parse
    // check without further code.
    bool operator==(const Run &) const = default;
};

// What one line should hold. A blank line is a Line with no runs, not a missing one.
struct Line {
    TextAlign align;
    std::vector<Run> runs;
    bool operator==(const Line &) const = default;
};

// Google Test prints mismatched lines with this. The enums and the byte-sized style are cast to
// int, or the style would come out as a character. "Save" with its 'v' underlined prints as 'Save'
// s0 p-1 u2.
std::ostream &operator<<(std::ostream &out, const Line &line)
{
    out << "[align " << int(line.align);
    for (const Run &run : line.runs)
        out << " {" << int(run.kind) << " '" << run.text << "' s" << int(run.style) << " p" << run.pen << " u"
            << run.underline << "}";
    return out << "]";
}

// The layout keeps its runs in one list and its characters in one string. A line names a range of
// runs by first index and count, and a character run names a slice of the string. This resolves
// both, so the tables need not know the offsets.
std::vector<Line> lines_of(const TextLayout &layout)
{
    std::vector<Line> lines;
    for (const TextLine &line : layout.lines) {
        Line out{line.align, {}};
        for (size_t i = line.firstRun; i < line.firstRun + line.runCount; ++i) {
            const TextRun &run = layout.runs[i];
            // Runs that are not characters have no slice, so their spec is compared instead. The
            // object pointer is not carried over; the handle test looks at it directly.
            std::string text = run.kind == TextRunKind::Characters ? layout.chars.substr(run.offset, run.length)
                                                                   : run.spec;
            out.runs.push_back({run.kind, text, run.style, run.pen, run.underline});
        }
        lines.push_back(out);
    }
    return lines;
}

// Short names, so that the nested tables below stay readable.
constexpr auto C = TextRunKind::Characters;
constexpr auto L = TextAlign::Left;
constexpr auto Ce = TextAlign::Centre;
constexpr auto R = TextAlign::Right;

struct ParseCase {
    const char *name;
    const char *text;
    TextEngineOptions options;
    std::vector<Line> expect;
    // The shortcut key in lower case, or 0 when the text has none.
    char shortcut;
};

// Parses into a fresh layout. The comparisons do not stop the test, so one failing case leaves the
// others to run, and the trace names it.
void check(const ParseCase &c)
{
    SCOPED_TRACE(c.name);
    TextLayout layout;
    TextEngine_Parse(c.text, c.options, layout);
    EXPECT_EQ(lines_of(layout), c.expect);
    EXPECT_EQ(layout.shortcut, c.shortcut);
}

TEST(TextEngine, EscapesBecomeAlignmentStylesAndPens)
{
    // Two ways to name a shortcut. A marker character is taken out of the text and points at the
    // letter after it. A hi-char is searched for in either case and leaves the text as it is: 'V'
    // finds the 'v' of "Save" at index 2.
    TextEngineOptions plain;
    TextEngineOptions marker;
    marker.marker = '_';
    TextEngineOptions hiChar;
    hiChar.hiChar = 'V';
    // Alignment, style and pen are a state that outlives a newline; the normal escape clears style
    // and pen. In "a, bold b, italic c, normal d" the state goes 0, bold, bold and italic, 0, and
    // each change opens a run. A dropped object escape opens none, so "a" and "b" join into "ab".
    // Literals are split after \x1b so that letters such as 'b' and 'c' are not read as hex
    // digits.
    const ParseCase cases[] = {
        {"plain", "plain", plain, {{L, {{C, "plain", 0, -1, -1}}}}, 0},
        {"empty", "", plain, {{L, {}}}, 0},
        {"alignment per line, kept on the next",
         "\x1b" "cCentred\n" "\x1b" "rRight\nStill right", plain,
         {{Ce, {{C, "Centred", 0, -1, -1}}}, {R, {{C, "Right", 0, -1, -1}}}, {R, {{C, "Still right", 0, -1, -1}}}}, 0},
        {"styles add up until normal",
         "a" "\x1b" "bb" "\x1b" "ic" "\x1b" "nd", plain,
         {{L, {{C, "a", 0, -1, -1}, {C, "b", FSF_BOLD, -1, -1}, {C, "c", FSF_BOLD | FSF_ITALIC, -1, -1},
               {C, "d", 0, -1, -1}}}}, 0},
        {"styles last over lines", "\x1b" "uA\nB", plain,
         {{L, {{C, "A", FSF_UNDERLINED, -1, -1}}}, {L, {{C, "B", FSF_UNDERLINED, -1, -1}}}}, 0},
        {"pen, normal resets it", "\x1b" "3blue" "\x1b" "nback", plain,
         {{L, {{C, "blue", 0, 3, -1}, {C, "back", 0, -1, -1}}}}, 0},
        {"unknown escape dropped with its letter", "\x1b" "zX", plain, {{L, {{C, "X", 0, -1, -1}}}}, 0},
        {"escape at the end", "end\x1b", plain, {{L, {{C, "end", 0, -1, -1}}}}, 0},
        {"inline image", "\x1b" "I[6:13]x", plain,
         {{L, {{TextRunKind::Image, "6:13", 0, -1, -1}, {C, "x", 0, -1, -1}}}}, 0},
        {"unclosed image bracket is text", "\x1b" "I[6:13", plain, {{L, {{C, "[6:13", 0, -1, -1}}}}, 0},
        {"unknown object handle is dropped", "a\x1b" "O[1234]b", plain,
         {{L, {{C, "ab", 0, -1, -1}}}}, 0},
        {"shortcut marker", "_Save", marker, {{L, {{C, "Save", 0, -1, 0}}}}, 's'},
        {"only the first marker", "Sa_ve _as", marker, {{L, {{C, "Save _as", 0, -1, 2}}}}, 'v'},
        {"marker at the end stays", "Save_", marker, {{L, {{C, "Save_", 0, -1, -1}}}}, 0},
        {"hi-char, either case", "Save", hiChar, {{L, {{C, "Save", 0, -1, 2}}}}, 'v'},
    };
    for (const ParseCase &c : cases)
        check(c);
}

// Outside texts: nothing is interpreted (rulings R4).
TEST(TextEngine, LiteralModeInterpretsNothing)
{
    TextEngineOptions literal;
    literal.literal = true;
    // The marker is set although literal mode ignores it, so the "_Save" case proves that literal
    // wins over a marker.
    literal.marker = '_';
    // The pre-parse string comes from the program, so its escapes count even in literal mode: it
    // centres the line, while the escape in the text itself is still reduced to the letter 'b'.
    TextEngineOptions centred = literal;
    centred.preParse = "\x1b" "c";
    const ParseCase cases[] = {
        {"style escapes shown as letters", "\x1b" "bBold" "\x1b" "n", literal, {{L, {{C, "bBoldn", 0, -1, -1}}}}, 0},
        {"alignment and pens", "\x1b" "r" "\x1b" "2x", literal, {{L, {{C, "r2x", 0, -1, -1}}}}, 0},
        {"no shortcut", "_Save", literal, {{L, {{C, "_Save", 0, -1, -1}}}}, 0},
        {"image text", "\x1b" "I[6:13]", literal, {{L, {{C, "I[6:13]", 0, -1, -1}}}}, 0},
        {"line breaks still break", "a\nb", literal, {{L, {{C, "a", 0, -1, -1}}}, {L, {{C, "b", 0, -1, -1}}}}, 0},
        {"the program's own pre-parse applies", "\x1b" "bx", centred, {{Ce, {{C, "bx", 0, -1, -1}}}}, 0},
    };
    for (const ParseCase &c : cases)
        check(c);

    // A real object handle in outside text does not reach the object.
    Object *obj = MUI_NewObject("Area.mui", TAG_DONE);
    // Sixteen characters of handle and the terminating zero.
    char handle[17];
    MUI_TextObjectHandle(obj, handle);
    std::string text = std::string("\x1b" "O[") + handle + "]";
    TextLayout layout;
    // In literal mode the whole sequence comes out as one run of characters, although the handle
    // is valid at this moment.
    TextEngine_Parse(text.c_str(), literal, layout);
    ASSERT_EQ(layout.runs.size(), 1u);
    EXPECT_EQ(layout.runs[0].kind, TextRunKind::Characters);
    // The same layout is parsed into again. Still finding one run shows that a parse replaces the
    // old contents and does not add to them.
    TextEngine_Parse(text.c_str(), TextEngineOptions{}, layout);
    ASSERT_EQ(layout.runs.size(), 1u);
    EXPECT_EQ(layout.runs[0].kind, TextRunKind::Object);
    EXPECT_EQ(layout.runs[0].object, obj);
    // Forgotten while the object is still alive, so it is this call, not the disposal, that makes
    // the handle unknown. Forgetting comes before disposing, or a text could still lead to a dead
    // object.
    MUI_ForgetTextObject(obj);
    TextEngine_Parse(text.c_str(), TextEngineOptions{}, layout);
    EXPECT_TRUE(layout.runs.empty());
    MUI_DisposeObject(obj);
}

// Fonts plus a 200 by 60 bitmap to draw on. The render info is freed before the bitmap, because it
// was built on the RastPort that draws there.
struct Fonts : ::testing::Test {
    MUI_RenderInfo ri{};
    BitMap *bitmap = AllocBitMap(200, 60, 24, BMF_CLEAR, nullptr);
    RastPort rp{};
    Fonts()
    {
        InitRastPort(&rp);
        rp.BitMap = bitmap;
        EXPECT_TRUE(MUI_InitRenderInfo(&ri, &rp)) << "the DejaVu fonts (fonts-dejavu-core) are needed";
    }
    ~Fonts() override
    {
        MUI_FreeRenderInfo(&ri);
        FreeBitMap(bitmap);
    }
    TextFont *font() { return ri.mri_Fonts[1]; }
};

TEST_F(Fonts, MeasuresLikeTheFontAndStacksLines)
{
    ASSERT_NE(font(), nullptr);
    TextLayout layout;
    // The first line consists of a bold and a plain run, so its width is a sum over runs. It
    // equals the plain "Hello world", so bold adds nothing to the advance.
    TextEngine_Parse("\x1b" "bHello\x1b" "n world\nab", TextEngineOptions{}, layout);
    TextEngine_Measure(layout, font());
    SetFont(&rp, font());
    EXPECT_EQ(layout.lines[0].width, TextLength(&rp, "Hello world", 11));
    EXPECT_EQ(layout.lines[1].width, TextLength(&rp, "ab", 2));
    // The layout is as wide as its widest line and as high as its lines stacked without a gap: two
    // times tf_YSize.
    EXPECT_EQ(layout.width, layout.lines[0].width);
    EXPECT_EQ(layout.height, 2 * font()->tf_YSize);
    TextEngine_Parse("x\x1b" "I[6:13]", TextEngineOptions{}, layout);
    TextEngine_Measure(layout, font());
    // An inline image takes a width equal to the line height, so "x" and the image add up to the
    // letter's advance plus tf_YSize.
    EXPECT_EQ(layout.width, TextLength(&rp, "x", 1) + font()->tf_YSize);
}

// The horizontal extent of the pixels that differ from the background.
std::pair<LONG, LONG> inked_columns(RastPort *rp, LONG width, LONG height)
{
    // The corner pixel serves as the background, so the drawing must leave (0, 0) free of ink.
    // With no ink at all the result is {width, -1}, first beyond last.
    ULONG background = Graphics_ReadRGB(rp, 0, 0);
    LONG first = width, last = -1;
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x)
            if (Graphics_ReadRGB(rp, x, y) != background) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(Fonts, DrawsLinesWhereTheirAlignmentSays)
{
    ASSERT_NE(font(), nullptr);
    ASSERT_NE(bitmap, nullptr);
    struct Case {
        const char *text;
        LONG expectFirst;  // -1: do not check
        LONG expectLast;
    };
    SetFont(&rp, font());
    LONG width = TextLength(&rp, "MMMM", 4);
    // The box is 200 wide. With a text of 40 the ink would span 0 to 39 on the left, 160 to 199 on
    // the right, and start at 80 when centred.
    const Case cases[] = {{"MMMM", 0, width - 1}, {"\x1b" "rMMMM", 200 - width, 199}, {"\x1b" "cMMMM", (200 - width) / 2, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The cases share one bitmap, so it is cleared before each, or ink from the last alignment
        // would widen the measured extent.
        SetAPen(&rp, 0);
        RectFill(&rp, 0, 0, 199, 59);
        TextLayout layout;
        TextEngine_Parse(c.text, TextEngineOptions{}, layout);
        TextEngine_Measure(layout, font());
        TextEngine_Draw(layout, &rp, font(), 1, 0, 0, 200, 60);
        auto [first, last] = inked_columns(&rp, 200, 60);
        // Glyph ink sits within a pixel or two of the advance box.
        EXPECT_NEAR(first, c.expectFirst, 2);
        if (c.expectLast >= 0) {
            EXPECT_NEAR(last, c.expectLast, 2);
        }
    }
}

}  // namespace
