// The flow layout of layout groups with a fixture font (letters 5 pixels,
// blanks 3, height 10, baseline 7: text ascent 8, descent 2) and boxes of
// fixed size: line breaking, floats and clears, flow kinds, alignments,
// vertical alignment, and the bounds that hostile flows must keep.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ElementClasses.h"
#include "PageHost.h"
#include "document/Font.h"
#include "document/Text.h"
#include "platform/graphics/TextFont.h"
#include "platform/intuition/IClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

using element_test::make;

// A layout element of fixed size that answers the flow attributes it was
// given (test stand-in for images, tables and the like).
struct FixedData {
    // The layout code receives a pointer to this box and writes the position into it, which is
    // where at() reads the result.
    LayoutBox box;
    LONG w, h;
    LONG align, lineAlign, clearLeft, clearRight, floatBottom;
    // Each flag decides whether OM_GET answers its attribute at all, so a test can tell "no
    // alignment given" from an alignment whose value is 0.
    bool hasAlign, hasLineAlign, hasFloatBottom;
};

// Answers the layout protocol from the instance data alone: OM_GET for the flow attributes,
// MM_Layout_MinMax for the size wanted, MM_Layout_Place for the size taken. Everything else goes
// to the superclass.
IPTR fixed_dispatcher(IClass *cl, Object *obj, Msg msg)
{
    auto *data = static_cast<FixedData *>(INST_DATA(cl, obj));
    switch (msg->MethodID) {
    case OM_GET: {
        auto *get = reinterpret_cast<opGet *>(msg);
        IPTR *store = get->opg_Storage;
        switch (get->opg_AttrID) {
        case MA_Layout_Box: *store = reinterpret_cast<IPTR>(&data->box); return TRUE;
        case MA_Layout_Align:
            // FALSE leaves the storage untouched and reports the attribute as unanswered, so the
            // element does not change the alignment of the flow around it.
            if (!data->hasAlign)
                return FALSE;
            *store = IPTR(SIPTR(data->align));
            return TRUE;
        case MA_Layout_LineAlign:
            if (!data->hasLineAlign)
                return FALSE;
            *store = IPTR(SIPTR(data->lineAlign));
            return TRUE;
        case MA_Layout_ClearLeft: *store = IPTR(data->clearLeft); return TRUE;
        case MA_Layout_ClearRight: *store = IPTR(data->clearRight); return TRUE;
        // Both sides share one value. It is answered only when a test sets hasFloatBottom, as the
        // endless float does.
        case MA_Layout_LeftFloatBottom:
        case MA_Layout_RightFloatBottom:
            if (!data->hasFloatBottom)
                return FALSE;
            *store = IPTR(SIPTR(data->floatBottom));
            return TRUE;
        default: return DoSuperMethodA(cl, obj, msg);
        }
    }
    case MM_Layout_MinMax:
        // Minimum, maximum and sum are equal, so the element can neither shrink nor be broken.
        data->box.minWidth = data->box.maxWidth = data->box.sumWidth = data->w;
        data->box.minHeight = data->h;
        return reinterpret_cast<IPTR>(&data->box);
    case MM_Layout_Place:
        // The offered size is ignored, so the box always ends at w by h. Its position is left to
        // the group.
        data->box.width = data->w;
        data->box.height = data->h;
        return reinterpret_cast<IPTR>(&data->box);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

MUI_CustomClass *fixed_class()
{
    // Created on the first call and shared by every test. data() and fixed() depend on this one
    // class, because INST_DATA needs the class that owns the instance data.
    static MUI_CustomClass *cl = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(FixedData),
                                                       fixed_dispatcher);
    return cl;
}

// Brace lists fill the fields in this order, and those left out keep their defaults: {30, 8} is an
// inline box on the baseline.
struct Fixed {
    LONG w = 10, h = 10;
    UBYTE flowKind = LAYOUT_FLOW_INLINE;
    UBYTE vAlign = LAYOUT_VALIGN_BASELINE;
};

// A test builds a flow with group(), text() and fixed(), runs layout(), and compares the pieces
// from lines() and the positions from at(). Text_RunWidth gives a plain run two pixels beyond its
// characters, so "ab" takes 12 and not 10. Most expected numbers below rest on that.
class Flow : public ::testing::Test {
protected:
    void SetUp() override
    {
        element_test::make_classes();
        for (int c = 0; c < 256; ++c)
            widths_.entries[c] = 5;
        // Runs after the loop that gives every byte 5, since it overrides the blanks. 0xA0 is as
        // narrow as the ordinary space.
        for (int c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0xA0})
            widths_.entries[c] = 3;
        widths_.entries[256] = 5;
        font_.tf_YSize = 10;
        // A line whose top is at y has its baseline at y + 7, so a first line without margins
        // reads "0,7".
        font_.tf_Baseline = 7;
    }
    void TearDown() override
    {
        if (group_)
            DisposeObject(group_);
    }

    Object *group(LONG margins = 0, LONG cellAlign = 0)
    {
        // A test can call this repeatedly to start a new flow. Objects added to the earlier group
        // are not to be used afterwards; the tests never dispose them themselves.
        if (group_)
            DisposeObject(group_);
        group_ = make(LayoutGroupClass_Get(), MA_Layout_LeftMargin, margins, MA_Layout_RightMargin, margins,
                      MA_Layout_TopMargin, margins, MA_Layout_BottomMargin, margins, MA_Layout_CellAlign, cellAlign);
        return group_;
    }
    void text(const std::string &run, ULONG style = 0, Object *to = nullptr)
    {
        // The length is passed explicitly, and the font and width table are fixture members, so
        // they outlive every layout made in the test.
        DoMethod(to ? to : group_, MM_Layout_AddText, run.data(), SIPTR(run.size()), &font_, &widths_, 0, style,
                 nullptr);
    }
    Object *fixed(const Fixed &f, Object *to = nullptr)
    {
        Object *obj = make(fixed_class());
        auto *data = static_cast<FixedData *>(INST_DATA(fixed_class()->mcc_Class, obj));
        // Size, flow kind and vertical alignment are set before the group receives the object.
        // Attributes answered through OM_GET can still be changed until the layout runs.
        data->w = f.w;
        data->h = f.h;
        data->box.flowKind = f.flowKind;
        data->box.vAlign = f.vAlign;
        Layout_Group_AddObject(to ? to : group_, obj);
        return obj;
    }
    // Only valid for objects made by fixed(); another class would have different instance data at
    // this place.
    static FixedData *data(Object *obj) { return static_cast<FixedData *>(INST_DATA(fixed_class()->mcc_Class, obj)); }
    LayoutBox *layout(LONG width, LONG containerWidth = 0, LONG height = 300)
    {
        // Place relies on the widths measured by MinMax, so the two run in this order with the
        // same arguments. A container width of 0 stands for the width itself.
        Layout_MinMax(group_, width, height, containerWidth ? containerWidth : width);
        return Layout_Place(group_, width, height, containerWidth ? containerWidth : width);
    }
    LONG width_of(const std::string &run, ULONG style = 0)
    {
        // Measures each run with the fixture's width table, so expectations include the extra
        // pixels. Two runs measured apart are wider than the same text measured as one.
        return Text_RunWidth(reinterpret_cast<const UBYTE *>(run.data()), &widths_, ULONG(run.size()), style);
    }
    // "x,baseline:text" of every text piece, in line order.
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        // Visits only this group's own fragments; text inside a nested group does not appear.
        for (const LineFragment *f = LayoutGroup_FirstFragment(group_); f; f = LayoutGroup_NextFragment(f))
            out.push_back(std::to_string(f->x) + "," + std::to_string(f->y) + ":" +
                          std::string(reinterpret_cast<const char *>(f->text), size_t(f->count)));
        return out;
    }
    static std::string at(Object *obj)
    {
        LayoutBox *box = Layout_GetBox(obj);
        return std::to_string(box->x) + "," + std::to_string(box->y);
    }

    WidthTable widths_{};
    TextFont font_{};
    Object *group_ = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(Flow, TwoWordsJustTooNarrowBreakAtTheBlank)
{
    group();
    text("abcd efgh");
    LayoutBox *box = Layout_MinMax(group_, 36, 300, 36);
    // The runs are "abcd" with 22 and " efgh" with 5 + 22 = 27. The larger one is the minimum, and
    // their sum of 49 the maximum.
    EXPECT_EQ(box->minWidth, width_of(" ") + width_of("efgh")) << "the blank starts the second run";
    EXPECT_EQ(box->maxWidth, width_of("abcd") + width_of(" ") + width_of("efgh"));
    EXPECT_EQ(box->minHeight, 10);
    // The last character that the room takes stays on the line: at 36 the
    // first eight characters fill the room, so the run breaks.
    Layout_Place(group_, 36, 300, 36);
    EXPECT_EQ(lines(), (Lines{"0,7:abcd", "0,17:efgh"}));
    EXPECT_EQ(box->height, 20);
    // The box takes the width offered, not the width of its longest line.
    EXPECT_EQ(box->width, 36);
    // One pixel wider and both fit on one line.
    layout(37);
    // The room is 37 + 2 = 39. Eight characters use 38 and leave 1, so the ninth is still accepted
    // although it overshoots.
    EXPECT_EQ(lines(), (Lines{"0,7:abcd efgh"}));
}

TEST_F(Flow, MarginsFrameTheLinesAndTheSize)
{
    group(4);
    text("ab cd");
    LayoutBox *box = layout(100);
    // The margin moves the start to x 4 and the baseline to 4 + 7 = 11. Width and height each
    // include both margins, here 8 pixels.
    EXPECT_EQ(lines(), (Lines{"4,11:ab cd"}));
    EXPECT_EQ(box->minWidth, width_of(" ") + width_of("cd") + 8);
    EXPECT_EQ(box->minHeight, 10 + 8);
    EXPECT_EQ(box->height, 10 + 8);
    EXPECT_EQ(box->width, 100);
}

TEST_F(Flow, WordWiderThanTheLineIsSplitAtTheLineStartOnly)
{
    // Beside a float the long word cannot move anywhere better: it is split
    // where the running width first reaches the room, that character kept.
    group();
    fixed({20, 30, LAYOUT_FLOW_LEFTFLOAT, LAYOUT_VALIGN_NONE});
    text("abcdefghij");
    layout(60);
    // avail 40, room 42: the ninth letter brings it to -3 and stays.
    EXPECT_EQ(lines(), (Lines{"20,7:abcdefghi", "20,17:j"}));

    // A word that starts later in the line moves whole to the next line.
    group();
    text("ab ");
    text("abcdefghij");
    layout(57);
    // The blank after "ab" stays because it ends its own run and no break falls inside that run.
    EXPECT_EQ(lines(), (Lines{"0,7:ab ", "0,17:abcdefghij"}));

    // Within a run the break goes to the last blank that fits.
    group();
    text("abcd abcdefghij");
    layout(57);
    // The blank at which a run is broken belongs to neither piece, so the second line starts with
    // the word itself.
    EXPECT_EQ(lines(), (Lines{"0,7:abcd", "0,17:abcdefghij"}));
}

TEST_F(Flow, NoBreakRunsMoveWholeAndStepDownBesideAFloat)
{
    group();
    text("ab ");
    text("abcdefgh", LAYOUT_STYLE_NOBREAK);
    // After "ab " too little of the 48 pixels remains for the 42 that the second run needs, while
    // an empty line holds it.
    layout(48);
    EXPECT_EQ(lines(), (Lines{"0,7:ab ", "0,17:abcdefgh"})) << "moved whole, not split at its blank";

    group();
    Object *image = fixed({30, 20, LAYOUT_FLOW_LEFTFLOAT, LAYOUT_VALIGN_NONE});
    text("abcdefgh", LAYOUT_STYLE_NOBREAK);
    LayoutBox *box = layout(60);
    EXPECT_EQ(at(image), "0,0");
    // One pixel at a time until the float is gone; the retry after the
    // line at its bottom is opened moves one more.
    EXPECT_EQ(lines(), (Lines{"0,28:abcdefgh"}));
    // The float leaves 30 pixels, too few for 42. The line ends up at y 21, one below the float's
    // bottom at 20, giving the baseline 28 and the height 21 + 10.
    EXPECT_EQ(box->height, 31);
}

TEST_F(Flow, TextFlowsBesideALeftFloatUntilItsBottom)
{
    group();
    text("xx");
    Object *image = fixed({30, 20, LAYOUT_FLOW_LEFTFLOAT, LAYOUT_VALIGN_NONE});
    text("ab cd ef");
    // Beside the float 15 pixels remain, enough for one word a line. The float covers y 10 to 30,
    // so the lines at 10 and 20 are indented and the one at 30 starts at x 0 again.
    layout(45);
    EXPECT_EQ(at(image), "0,10") << "the line before it ends; it sits at the left margin";
    EXPECT_EQ(lines(), (Lines{"0,7:xx", "30,17:ab", "30,27:cd", "0,37:ef"}));
}

TEST_F(Flow, RightFloatsSitAtTheRightEdge)
{
    group();
    Object *image = fixed({30, 20, LAYOUT_FLOW_RIGHTFLOAT, LAYOUT_VALIGN_NONE});
    text("ab cd ef");
    // The room left is 45 - 30 = 15 and the container has 20 more, which puts the float at 35. The
    // text keeps its left edge.
    layout(45, 65);
    EXPECT_EQ(at(image), "35,0") << "moved by the room left plus what the container has more";
    EXPECT_EQ(lines(), (Lines{"0,7:ab", "0,17:cd", "0,27:ef"}));
}

TEST_F(Flow, TwoLeftFloatsTheOlderNarrowsUntilTheNewerExpires)
{
    group();
    Object *first = fixed({20, 10, LAYOUT_FLOW_LEFTFLOAT, LAYOUT_VALIGN_NONE});
    Object *second = fixed({20, 30, LAYOUT_FLOW_LEFTFLOAT, LAYOUT_VALIGN_NONE});
    text("ab cd ef gh");
    layout(55);
    EXPECT_EQ(at(first), "0,0");
    EXPECT_EQ(at(second), "20,0") << "right of the first";
    // The first float ends at y 10, but the second still occupies x 20 to 40 until y 30. The lines
    // at 10 and 20 therefore keep the full indent of 40.
    EXPECT_EQ(lines(), (Lines{"40,7:ab", "40,17:cd", "40,27:ef", "0,37:gh"}));
}

TEST_F(Flow, ContentEndingBesideAFloatReachesBelowIt)
{
    group(2);
    fixed({20, 30, LAYOUT_FLOW_LEFTFLOAT, LAYOUT_VALIGN_NONE});
    text("ab");
    LayoutBox *box = layout(60);
    EXPECT_EQ(lines(), (Lines{"22,9:ab"}));
    // The only line ends at y 12, but the float reaches 2 + 30 = 32, and the bottom margin follows
    // that.
    EXPECT_EQ(box->height, 2 + 30 + 2) << "the float's last row is inside the group";
}

TEST_F(Flow, ClearsMoveBelowTheFloatsOfTheirSide)
{
    // A left float 20 high, a right float 40 high, then a block.
    struct Case {
        const char *name;
        bool left, right;
        const char *expected;
    } cases[] = {
        {"none", false, false, "20,0"},
        {"left", true, false, "20,20"},
        {"right", false, true, "20,40"},
        {"both", true, true, "20,40"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        group();
        fixed({20, 20, LAYOUT_FLOW_LEFTFLOAT, LAYOUT_VALIGN_NONE});
        fixed({20, 40, LAYOUT_FLOW_RIGHTFLOAT, LAYOUT_VALIGN_NONE});
        Object *block = fixed({10, 5, LAYOUT_FLOW_BLOCKSTART, LAYOUT_VALIGN_TOP});
        // Set after the object was added, which works because the group asks for the clears during
        // layout(). With both set, the lower of the two float bottoms decides.
        data(block)->clearLeft = c.left;
        data(block)->clearRight = c.right;
        layout(100);
        // The clear moves y only: x stays beside the float until the next line.
        EXPECT_EQ(at(block), c.expected);
    }
}

TEST_F(Flow, FlowKindsEndLinesAndSetTheAlignment)
{
    group();
    text("ab");
    Object *block = fixed({10, 10, LAYOUT_FLOW_BLOCKSTART, LAYOUT_VALIGN_TOP});
    data(block)->hasAlign = true;
    // This alignment lasts beyond the block's own line: "cd", "ef" and "gh" are all right aligned.
    // Block and "cd" together take 10 + 12 = 22, so the line starts at 78.
    data(block)->align = LAYOUT_ALIGN_RIGHT;
    text("cd");
    Object *own = fixed({10, 10, LAYOUT_FLOW_OWNLINE, LAYOUT_VALIGN_TOP});
    data(own)->hasLineAlign = true;
    // This one applies to the element's own line only: (100 - 10) / 2 = 45, and the next line is
    // right aligned as before.
    data(own)->lineAlign = LAYOUT_ALIGN_CENTER;
    text("ef");
    Object *end = fixed({10, 10, LAYOUT_FLOW_LINEEND, LAYOUT_VALIGN_TOP});
    text("gh");
    layout(100);
    // Line 1 "ab" left; the block starts a right-aligned line with "cd"; the
    // own-line element is centred alone; "ef" with the line end and "gh"
    // are right aligned again.
    EXPECT_EQ(at(block), "78,10");
    EXPECT_EQ(at(own), "45,20");
    EXPECT_EQ(at(end), "90,30");
    EXPECT_EQ(lines(), (Lines{"0,7:ab", "88,17:cd", "78,37:ef", "88,47:gh"}));
}

TEST_F(Flow, LineAlignmentShiftsByTheFreeSpace)
{
    struct Case {
        // Free space and the container's excess add up to the container width minus 12 for "ab".
        // Right alignment at 60 gives 48, centring at 140 gives 128 / 2 = 64, and 10 would give
        // -2, which is held at 0.
        LONG align, width, containerWidth, x;
    } cases[] = {
        {LAYOUT_ALIGN_LEFT, 100, 140, 0},
        {LAYOUT_ALIGN_RIGHT, 100, 100, 88},
        {LAYOUT_ALIGN_RIGHT, 100, 140, 128},  // free space plus CW - W
        {LAYOUT_ALIGN_CENTER, 101, 101, 44},  // half of 89, toward zero
        {LAYOUT_ALIGN_CENTER, 100, 140, 64},
        {LAYOUT_ALIGN_RIGHT, 100, 60, 48},    // CW < W still shifts by what is left
        {LAYOUT_ALIGN_RIGHT, 100, 10, 0},     // never a negative shift
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.align) + " W=" + std::to_string(c.width) + " CW=" +
                     std::to_string(c.containerWidth));
        group(0, c.align);
        text("ab");
        layout(c.width, c.containerWidth);
        EXPECT_EQ(lines(), (Lines{std::to_string(c.x) + ",7:ab"}));
    }
}

TEST_F(Flow, VerticalAlignmentInALine)
{
    // An element of height h beside text of ascent 8 and descent 2.
    struct Case {
        UBYTE vAlign;
        LONG h;
        // A box of 21 on the baseline raises the ascent from 8 to 21, so the line is 21 + 2 = 23
        // high and the baseline drops by 13 to 20. With absolute middle the 11 extra pixels split
        // into 5 above and 6 below, giving baseline 12. LAYOUT_VALIGN_NONE does not enlarge the
        // line at all.
        LONG y, lineHeight, baseline;
    } cases[] = {
        {LAYOUT_VALIGN_BASELINE, 6, 2, 10, 7},  {LAYOUT_VALIGN_ABSMIDDLE, 6, 2, 10, 7},
        {LAYOUT_VALIGN_ABSBOTTOM, 6, 4, 10, 7}, {LAYOUT_VALIGN_BOTTOM, 6, 2, 10, 7},
        {LAYOUT_VALIGN_MIDDLE, 6, 2, 10, 7},    {LAYOUT_VALIGN_TEXTTOP, 6, 0, 10, 7},
        {LAYOUT_VALIGN_TOP, 6, 0, 10, 7},       {LAYOUT_VALIGN_NONE, 6, 0, 10, 7},
        {LAYOUT_VALIGN_BASELINE, 21, 0, 23, 20}, {LAYOUT_VALIGN_ABSMIDDLE, 21, 0, 21, 12},  // odd pixel below
        {LAYOUT_VALIGN_ABSBOTTOM, 21, 0, 21, 18}, {LAYOUT_VALIGN_BOTTOM, 21, 0, 23, 20},
        {LAYOUT_VALIGN_MIDDLE, 21, 0, 21, 12},   {LAYOUT_VALIGN_TEXTTOP, 21, 0, 21, 7},
        {LAYOUT_VALIGN_TOP, 21, 0, 21, 7},       {LAYOUT_VALIGN_NONE, 21, 0, 10, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("vAlign " + std::to_string(c.vAlign) + " h " + std::to_string(c.h));
        group();
        text("ab");
        Object *obj = fixed({10, c.h, LAYOUT_FLOW_INLINE, c.vAlign});
        LayoutBox *box = layout(100);
        // The object follows "ab", which takes 2 * 5 + 2 = 12 pixels.
        EXPECT_EQ(at(obj), std::to_string(12) + "," + std::to_string(c.y));
        EXPECT_EQ(box->height, c.lineHeight);
        EXPECT_EQ(lines(), (Lines{"0," + std::to_string(c.baseline) + ":ab"}));
    }
}

TEST_F(Flow, MinMaxCountsInlineObjectsAndFloats)
{
    group(1);
    text("ab ");
    fixed({30, 8});
    Object *wide = fixed({50, 8});
    data(wide)->w = 50;
    text(" cd");
    LayoutBox *box = Layout_MinMax(group_, 200, 100, 200);
    // The blank after "ab" starts a run the two objects continue.
    EXPECT_EQ(box->minWidth, width_of(" ") + 30 + 50 + 2);
    // Each piece is measured on its own, with the style's pixels.
    EXPECT_EQ(box->maxWidth, width_of("ab") + width_of(" ") + 30 + 50 + width_of(" ") + width_of("cd") + 2);
    EXPECT_EQ(box->sumWidth, box->maxWidth);
    // MinMax records the height it was offered in both fields, separate from the minimum height it
    // computes.
    EXPECT_EQ(box->offeredHeight, 100);
    EXPECT_EQ(box->offeredHeight2, 100);

    // A left float's width counts in the line of the block beside it.
    group();
    fixed({40, 10, LAYOUT_FLOW_LEFTFLOAT, LAYOUT_VALIGN_NONE});
    fixed({30, 10, LAYOUT_FLOW_BLOCKSTART});
    box = Layout_MinMax(group_, 200, 100, 200);
    // 40 for the float and 30 for the block: starting a new line does not free the block from the
    // float's width.
    EXPECT_EQ(box->minWidth, 70);
    EXPECT_EQ(box->maxWidth, 70);
}

TEST_F(Flow, TrailingBlanksAreIgnoredAtEachPassNotRemoved)
{
    group();
    text("Hello ");
    LayoutBox *box = layout(200);
    EXPECT_EQ(lines(), (Lines{"0,7:Hello"}));
    EXPECT_EQ(box->maxWidth, width_of("Hello"));
    text("world");
    layout(200);
    // The blank now lies between two words and is drawn again. This works because the first layout
    // shortened only the piece, while the stored item kept its length of 6.
    EXPECT_EQ(lines(), (Lines{"0,7:Hello ", std::to_string(width_of("Hello ")) + ",7:world"}));
    EXPECT_EQ(LayoutGroup_FirstItem(group_)->length, 6);

    group();
    text("   ");
    box = layout(200);
    EXPECT_EQ(lines(), Lines{});
    EXPECT_EQ(box->height, 0) << "a flow of blanks only is empty";
}

TEST_F(Flow, TooNarrowAPlaceKeepsTheOldLayoutAndLogsIt)
{
    group();
    text("abcdefgh ab");
    layout(100);
    Lines before = lines();
    LayoutBox *box = Layout_GetBox(group_);
    LONG height = box->height;
    // Place is called without a new MinMax, so it compares 20 with the measured minimum:
    // "abcdefgh" takes 8 * 5 + 2 = 42. The offer is refused, and pieces, width and height must
    // stay as they were.
    std::string log = pagehost::LogOf([&] { Layout_Place(group_, 20, 300, 20); });
    EXPECT_NE(log.find("Layout width 20, min 42"), std::string::npos) << log;
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(box->width, 100);
    EXPECT_EQ(box->height, height);
    LONG dirty = 0;
    DoMethod(group_, MM_Layout_QueryDirty, &dirty);
    // A refused placement must not leave the group asking for another layout.
    EXPECT_EQ(dirty, 0);
}

TEST_F(Flow, NestedGroupsArePlacedAsChildren)
{
    group(0);
    Object *inner = make(LayoutGroupClass_Get(), MA_Layout_FlowKind, LAYOUT_FLOW_OWNLINE, MA_Layout_LeftMargin, 5);
    text("ab");
    Layout_Group_AddObject(group_, inner);
    text("cd ef gh", 0, inner);
    text("ij");
    // The inner group gets the full 30 pixels and loses 5 to its margin. "cd ef" uses 23 of the 25
    // left, "gh" wraps, and the outer text resumes below it at y 30.
    layout(30);
    EXPECT_EQ(at(inner), "0,10");
    EXPECT_EQ(Layout_GetBox(inner)->width, 30);
    EXPECT_EQ(Layout_GetBox(inner)->height, 20) << "cd ef / gh within 25";
    EXPECT_EQ(lines(), (Lines{"0,7:ab", "0,37:ij"}));
}

// --- Hostile flows end in bounded time with a sane layout.

TEST_F(Flow, HostileFlowsEnd)
{
    auto started = std::chrono::steady_clock::now();
    {
        SCOPED_TRACE("a line of 1 MB without a break point");
        group();
        text(std::string(1 << 20, 'a'));
        LayoutBox *box = Layout_MinMax(group_, 400, 300, 400);
        EXPECT_GT(box->minWidth, 400);
        // The minimum itself is passed as the width, because a smaller one would be refused and
        // leave no layout to check.
        Layout_Place(group_, box->minWidth, 300, 400);
        EXPECT_EQ(box->height, 10);
        group();
        text(std::string(1 << 20, 'a'), LAYOUT_STYLE_NOBREAK);
        box = Layout_MinMax(group_, 400, 300, 400);
        Layout_Place(group_, box->minWidth, 300, 400);
        EXPECT_EQ(box->height, 10);
    }
    {
        SCOPED_TRACE("100 000 floats");
        group();
        for (int i = 0; i < 100000; ++i)
            fixed({10, 10, UBYTE(i % 2 ? LAYOUT_FLOW_LEFTFLOAT : LAYOUT_FLOW_RIGHTFLOAT), LAYOUT_VALIGN_NONE});
        text("ab");
        LayoutBox *box = layout(400);
        // 40 floats a row of 10 pixels, and the stepping between rows.
        EXPECT_GE(box->height, 100000 / 40 * 10);
        // 2500 rows of 10 pixels give the lower bound of 25000. The upper bound allows one
        // stepping pixel for each row plus 20 for the text.
        EXPECT_LE(box->height, 100000 / 40 * 11 + 20);
    }
    {
        SCOPED_TRACE("a float wider than the page beside another");
        group();
        fixed({300, 20, LAYOUT_FLOW_LEFTFLOAT, LAYOUT_VALIGN_NONE});
        Object *wide = fixed({1000, 20, LAYOUT_FLOW_RIGHTFLOAT, LAYOUT_VALIGN_NONE});
        text("ab");
        LayoutBox *box = Layout_MinMax(group_, 400, 300, 400);
        EXPECT_EQ(box->minWidth, 1300) << "a float counts beside the one before it";
        Layout_Place(group_, box->minWidth, 300, 400);
        // At the minimum width of 1300 the second float exactly fills the space right of the
        // first, so it is not shifted, although the container is only 400 wide.
        EXPECT_EQ(at(wide), "300,0");
        EXPECT_GE(box->height, 20);
        EXPECT_LE(box->height, 40);
    }
    {
        SCOPED_TRACE("floats that never end, then clears and a wide element");
        group();
        Object *endless = fixed({300, 20, LAYOUT_FLOW_LEFTFLOAT, LAYOUT_VALIGN_NONE});
        data(endless)->hasFloatBottom = true;
        // The float reports a bottom that is never reached, so waiting for it to end would not
        // terminate. Only the second float, which ends at y 10, can expire.
        data(endless)->floatBottom = LAYOUT_NO_BOTTOM;
        fixed({20, 10, LAYOUT_FLOW_LEFTFLOAT, LAYOUT_VALIGN_NONE});
        Object *block = fixed({200, 10, LAYOUT_FLOW_BLOCKSTART, LAYOUT_VALIGN_TOP});
        data(block)->clearLeft = 1;
        text("abcdefgh", LAYOUT_STYLE_NOBREAK);
        LayoutBox *box = layout(400);
        EXPECT_EQ(Layout_GetBox(block)->y, 10) << "the clear stops once nothing else can expire";
        EXPECT_LT(box->height, 100);
    }
    {
        SCOPED_TRACE("margins and sizes at the page bounds");
        Object *g = make(LayoutGroupClass_Get(), MA_Layout_LeftMargin, 0x7fffffff, MA_Layout_RightMargin, 0x7fffffff,
                         MA_Layout_TopMargin, -0x7fffffff);
        text("ab cd", 0, g);
        LayoutBox *box = Layout_MinMax(g, 400, 300, 400);
        // Each side margin is limited to LAYOUT_MAX_PAGE_SIZE before it is added. Two margins of
        // 0x7fffffff summed as they are would overflow a 32-bit LONG.
        EXPECT_EQ(box->minWidth, 2 * LAYOUT_MAX_PAGE_SIZE + width_of(" ") + width_of("cd"));
        Layout_Place(g, box->minWidth, 300, 400);
        EXPECT_GE(box->width, box->minWidth);
        // This group is not stored in group_, so TearDown would not dispose it.
        DisposeObject(g);
    }
    // One generous limit covers all the cases above together, so it catches runaway growth in time
    // rather than small slowdowns.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

}  // namespace
