// Framesets: the size lists, the distribution of a width or height over
// their entries, framesets made by the parse dispatcher and laid out (the
// frames are empty layout groups until the browser layer installs its
// FRAME factory, which makes browser objects), nesting, and the script
// frames array.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageHost.h"
#include "document/FramesetClass.h"
#include "document/LayoutGroupClass.h"
#include "script/JSObject.h"

namespace {

using pagehost::Page;
using pagehost::LinesWith;

// One size list and the entries it must parse into; the name becomes the suffix of the generated
// test's name.
struct SizesCase {
    const char *name;
    const char *text;
    std::vector<std::pair<LONG, LONG>> entries;  // kind, number
};

class FramesetSizes : public testing::TestWithParam<SizesCase> {};

TEST_P(FramesetSizes, Parse)
{
    const SizesCase &c = GetParam();
    FramesetEntry entries[16];
    LONG count = Frameset_ParseSizes(c.text, entries, 16);
    // An ASSERT, because the loop below indexes c.entries by the parsed count and would run past
    // its end if the two differed.
    ASSERT_EQ(size_t(count), c.entries.size());
    for (LONG i = 0; i < count; ++i) {
        EXPECT_EQ(entries[i].kind, c.entries[size_t(i)].first) << "entry " << i;
        EXPECT_EQ(entries[i].number, c.entries[size_t(i)].second) << "entry " << i;
    }
}

// Short names that keep the expected entries in the tables below readable.
constexpr LONG px = FRAMESET_KIND_PIXELS, pct = FRAMESET_KIND_PERCENT, rel = FRAMESET_KIND_RELATIVE;

// Blanks around an entry are skipped and a bare star counts as 1*. Zero, negative and empty
// entries all turn into one pixel, and a negative percentage loses its percent kind as well. The
// huge number does not fit 32 bits, so it has to be clamped while it is read. The last list has
// far more commas than the 16 entries the caller has room for, and the count stops at 16.
INSTANTIATE_TEST_SUITE_P(
    Lists, FramesetSizes,
    testing::Values(SizesCase{"Mixed", "100, 30% ,*,3*", {{px, 100}, {pct, 30}, {rel, 1}, {rel, 3}}},
                    SizesCase{"ZeroAndNegativeAreOnePixel", "0,-40,-5%", {{px, 1}, {px, 1}, {px, 1}}},
                    SizesCase{"EmptyEntries", ",", {{px, 1}, {px, 1}}},
                    SizesCase{"HugeNumbersClamped", "99999999999", {{px, LAYOUT_MAX_PAGE_SIZE}}},
                    SizesCase{"TooManyEntriesAreCut", ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,",
                              std::vector<std::pair<LONG, LONG>>(16, {px, 1})}),
    [](const testing::TestParamInfo<SizesCase> &info) { return std::string(info.param.name); });

// The total includes the gaps, which lie between neighbouring entries. The minimum list may be
// shorter than the size list; entries it does not reach get no extra minimum.
struct DistributeCase {
    const char *name;
    const char *list;
    std::vector<LONG> minimum;
    LONG total, gap;
    std::vector<LONG> sizes;
};

class FramesetDistribute : public testing::TestWithParam<DistributeCase> {};

TEST_P(FramesetDistribute, Sizes)
{
    const DistributeCase &c = GetParam();
    FramesetEntry entries[16];
    LONG count = Frameset_ParseSizes(c.list, entries, 16);
    ASSERT_EQ(size_t(count), c.sizes.size());
    // The sizes start at -1, which no case expects, so an entry that Frameset_Distribute leaves
    // unwritten fails the comparison.
    std::vector<LONG> minimum(size_t(count), 0), size(size_t(count), -1);
    for (LONG i = 0; i < count; ++i) {
        // A pixel entry asks for its own number as its minimum and the other kinds for 0; the case
        // can only raise this. For "100,*" with {0, 150} the minimums become 100 and 150.
        minimum[size_t(i)] = entries[i].kind == FRAMESET_KIND_PIXELS ? entries[i].number : 0;
        if (size_t(i) < c.minimum.size())
            minimum[size_t(i)] = std::max(minimum[size_t(i)], c.minimum[size_t(i)]);
    }
    Frameset_Distribute(entries, minimum.data(), count, c.total, c.gap, size.data());
    EXPECT_EQ(size, c.sizes);
}

// In the first case two gaps of 2 leave 496 of the 500; the fixed 100 goes off and the stars share
// 396 as 198 each. With 3*,* the factor is ignored, and the odd pixel of 301 is given to neither.
// When space is short the fixed entries give way: 100 shrinks to 50 so that the star keeps its
// 150, and 600,700 in 10 with a gap of 4 has 6 pixels to share, 1 and 5. A percentage yields to a
// larger minimum: 10% of 200 is 20, but the entry gets 80.
INSTANTIATE_TEST_SUITE_P(
    Cases, FramesetDistribute,
    testing::Values(DistributeCase{"FixedAndTwoRelative", "100,*,*", {}, 500, 2, {100, 198, 198}},
                    DistributeCase{"PercentagesGrowToTheirShare", "30%,70%", {}, 400, 0, {120, 280}},
                    DistributeCase{"EveryStarWeighsTheSame", "3*,*", {}, 301, 0, {150, 150}},
                    DistributeCase{"ZeroIsOnePixel", "0,*", {}, 100, 0, {1, 99}},
                    DistributeCase{"FixedShrinksToFit", "600,*", {}, 400, 0, {400, 0}},
                    DistributeCase{"FixedShrinksToOnePixel", "600,700", {}, 10, 4, {1, 5}},
                    DistributeCase{"RelativeKeepsItsMinimum", "100,*", {0, 150}, 200, 0, {50, 150}},
                    DistributeCase{"PercentBelowItsMinimum", "10%,*", {80}, 200, 0, {80, 120}}),
    [](const testing::TestParamInfo<DistributeCase> &info) { return std::string(info.param.name); });

// Parses the HTML into a page of its own and returns the dump of its layout at the given view
// size; the page is gone when the text is returned.
std::string layout(const std::string &html, LONG width, LONG height)
{
    Page page(html);
    PageDumpOptions options;
    options.width = width;
    options.height = height;
    return PageDump_Document(page.doc(), options);
}

TEST(Frameset, NestedFramesetsFillTheView)
{
    std::string dump = layout("<frameset rows=\"20%,*\" border=3><frame src=top.html>"
                              "<frameset cols=\"100,*,*\"><frame src=a.html><frame><frame></frameset></frameset>",
                              500, 303);
    // The border of 3 is also the gap. Of 303 rows 300 remain, so 20% is 60 and the second row
    // starts at 63 with 240. Inside it two gaps leave 494 columns; less the fixed 100, each star
    // gets 197, at 103 and 303. Boxes are relative to the enclosing group, which is why the inner
    // frames have y 0 and not 63.
    EXPECT_EQ(LinesWith(dump, "box="),
              "group margins=0,0,0,0 box=0,0,500x303\n"
              "frameset cols=\"*\" rows=\"20%,*\" border=3 framed margins=0,0,0,0 bg=#999999 box=0,0,500x303\n"
              "group margins=0,0,0,0 box=0,0,500x60\n"
              "frameset cols=\"100,*,*\" rows=\"*\" border=3 framed margins=0,0,0,0 bg=#999999 box=0,63,500x240\n"
              "group margins=0,0,0,0 box=0,0,100x240\n"
              "group margins=0,0,0,0 box=103,0,197x240\n"
              "group margins=0,0,0,0 box=303,0,197x240\n");
}

TEST(Frameset, FramesBeyondTheSlotsTakeNoPart)
{
    const std::string frames = "<frame><frame><frame><frame><frame></frameset>";
    // Two columns and five frames: the fifth has a slot only with three rows.
    std::string two = layout("<frameset border=0 cols=\"*,*\" rows=\"*,*\">" + frames, 200, 100);
    std::string three = layout("<frameset border=0 cols=\"*,*\" rows=\"*,*,*\">" + frames, 200, 99);
    // Slots are filled row by row, so the third frame opens the second row at y 50. With three
    // rows of 33 the fifth frame opens the third row, at y 66.
    EXPECT_EQ(LinesWith(two, "box=0,50,"), "group margins=0,0,0,0 box=0,50,100x50\n") << two;
    EXPECT_EQ(LinesWith(two, "box=0,66,"), "") << two;
    EXPECT_EQ(LinesWith(three, "box=0,66,"), "group margins=0,0,0,0 box=0,66,100x33\n") << three;
    // Fewer frames than slots: the empty ones stay empty.
    std::string few = layout("<frameset border=0 cols=\"*,*,*\" rows=\"*,*\"><frame></frameset>", 300, 100);
    EXPECT_EQ(LinesWith(few, "group margins=0,0,0,0 box=0,0,100x50"), "group margins=0,0,0,0 box=0,0,100x50\n")
        << few;
}

TEST(Frameset, BordersAndAttributes)
{
    std::string dump = layout("<frameset cols=\"*,*\" frameborder=0 framespacing=7 bordercolor=#123456>"
                              "<frame><frame></frameset>",
                              207, 50);
    // frameborder=0 removes the word "framed" but not the spacing: framespacing=7 still separates
    // the frames. 207 less 7 leaves 100 for each column, and the second starts at 107.
    EXPECT_EQ(LinesWith(dump, "frameset"),
              "frameset cols=\"*,*\" rows=\"*\" border=7 margins=0,0,0,0 bg=#123456 box=0,0,207x50\n");
    EXPECT_NE(dump.find("box=107,0,100x50"), std::string::npos) << dump;
}

TEST(Frameset, FramesWithoutANameAreCountedInTheFramesArray)
{
    Page page("<frameset cols=\"*,*\"><frame><frameset rows=\"*,*\"><frame><frame></frameset></frameset>");
    Object *frameset = nullptr;
    // Only direct children of the body are looked at, so this finds the outer frameset; the nested
    // one is reached through it by the method call below.
    for (const LayoutItem *item = LayoutGroup_FirstItem(page.doc()->body); item; item = LayoutGroup_NextItem(item))
        if (Frameset_Is(item->child))
            frameset = item->child;
    ASSERT_NE(frameset, nullptr);
    JSObject *array = JS_NewObject(JSObject_GetClass(), nullptr);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(DoMethod(frameset, MM_Frameset_FillFrames, array, nullptr), 0u);
    JSPropertyList *list = JSObject_PropertyList(array);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names;
    JS_EnumerateList(&names, list);
    // One count runs through the nesting in document order: the outer frame is 0 and the two
    // frames of the inner frameset go on with 1 and 2.
    EXPECT_EQ(names, (std::vector<std::string>{"unnamed0", "unnamed1", "unnamed2"}));
}

// Checks only that parsing and layout come to an end and still produce a frameset. One page has a
// list of 200000 commas, the other 1000 framesets opened inside each other and never closed, with
// a negative, an oversized and a zero entry in each list.
TEST(Frameset, HostileListsAndNesting)
{
    std::string cols(200000, ',');
    std::string deep;
    for (int i = 0; i < 1000; ++i)
        deep += "<frameset rows=\"-1,99999999%,0*\"><frame>";
    for (const std::string &html : {"<frameset cols=\"" + cols + "\"><frame></frameset>", deep}) {
        std::string dump = layout(html, 300, 200);
        EXPECT_NE(dump.find("frameset"), std::string::npos);
    }
}

}  // namespace
