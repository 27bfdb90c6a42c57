// Measuring runs with a width table, and the clip-rectangle test.
#include "document/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/Font.h"
#include "document/Layout.h"
#include "platform/graphics/Layer.h"

namespace {

// Letters 5 pixels, the blank 3, '#' 200 (a wide glyph of a big font).
WidthTable fixture_table()
{
    WidthTable table{};
    for (unsigned c = 'a'; c <= 'z'; ++c)
        table.entries[c] = 5;
    table.entries[' '] = 3;
    table.entries['#'] = 200;
    table.entries[256] = 6;
    return table;
}

const UBYTE *bytes(const std::string &s) { return reinterpret_cast<const UBYTE *>(s.data()); }

TEST(TextRunWidth, AddsOnePixelUnlessBoldAndOneUnlessItalic)
{
    const WidthTable table = fixture_table();
    struct Case {
        const char *text;
        ULONG style;
        LONG width;
    } cases[] = {
        {"", 0, 2},
        {"", LAYOUT_STYLE_BOLD, 1},
        {"", LAYOUT_STYLE_ITALIC, 1},
        {"", LAYOUT_STYLE_BOLD | LAYOUT_STYLE_ITALIC, 0},
        {"ab cd", 0, 5 * 4 + 3 + 2},
        {"ab cd", LAYOUT_STYLE_BOLD | LAYOUT_STYLE_ITALIC | LAYOUT_STYLE_UNDERLINE, 23},
        {"##", LAYOUT_STYLE_NOBREAK, 402},  // widths above 255 do not wrap
    };
    for (const Case &c : cases) {
        std::string text = c.text;
        EXPECT_EQ(Text_RunWidth(bytes(text), &table, ULONG(text.size()), c.style), c.width)
            << '"' << c.text << "\" style " << c.style;
    }
}

TEST(TextRunFit, CountsTheCharacterThatUsesUpTheRoom)
{
    const WidthTable table = fixture_table();
    struct Case {
        const char *text;
        LONG available;
        ULONG style;
        ULONG fit;
    } cases[] = {
        {"abc", -2, 0, 0},   // room 0
        {"abc", -3, 0, 0},
        {"abc", 10, 0, 3},   // room 12: 7, 2, -3
        {"abc", 8, 0, 2},    // room 10: 5, 0
        {"abc", 9, LAYOUT_STYLE_BOLD, 2},  // room 10
        {"abc", 0, LAYOUT_STYLE_BOLD | LAYOUT_STYLE_ITALIC, 0},
        {"abc", 1, LAYOUT_STYLE_BOLD | LAYOUT_STYLE_ITALIC, 1},
        {"", 100, 0, 0},
        {"abc", 1000, 0, 3},
    };
    for (const Case &c : cases) {
        std::string text = c.text;
        EXPECT_EQ(Text_RunFit(bytes(text), &table, ULONG(text.size()), c.available, c.style), c.fit)
            << '"' << c.text << "\" in " << c.available;
    }
}

TEST(TextRunFit, MeasuresRunsLongerThanSixteenBits)
{
    const WidthTable table = fixture_table();
    std::string text(70000, 'a');
    EXPECT_EQ(Text_RunWidth(bytes(text), &table, ULONG(text.size()), 0), 70000 * 5 + 2);
    EXPECT_EQ(Text_RunFit(bytes(text), &table, ULONG(text.size()), 70000 * 5, 0), 70000u);
    EXPECT_EQ(Text_RunFit(bytes(text), &table, ULONG(text.size()), 66000 * 5 - 2, 0), 66000u);
}

TEST(RectOverlapsList, InclusiveBoundsAfterTheLayerOffset)
{
    // Two visible pieces of a layer at 100,50 (bitmap coordinates).
    ClipRect second{nullptr, {300, 50, 399, 149}};
    ClipRect first{&second, {100, 50, 199, 149}};
    Layer layer{};
    layer.ClipRect = &first;
    layer.bounds = {100, 50, 399, 149};
    struct Case {
        LONG minX, minY, maxX, maxY, answer;
    } cases[] = {
        {0, 0, 10, 10, 1},        // the layer's top left corner
        {99, 99, 120, 120, 1},    // touches the first piece's right and bottom edges
        {100, 0, 199, 99, 0},     // the gap between the pieces
        {199, 0, 250, 10, 1},     // reaches the second piece at its left edge
        {0, 100, 50, 120, 0},     // below both
        {-10, -10, -1, -1, 0},    // above and left of the layer
        {-10, -10, 0, 0, 1},      // one pixel of the corner
        {65546, 0, 65556, 10, 0}, // far right: in 16 bits it would wrap onto the first piece
    };
    for (const Case &c : cases)
        EXPECT_EQ(Rect_OverlapsList(&layer, c.minX, c.minY, c.maxX, c.maxY), c.answer)
            << c.minX << "," << c.minY << " - " << c.maxX << "," << c.maxY;
    layer.ClipRect = nullptr;
    EXPECT_EQ(Rect_OverlapsList(&layer, 0, 0, 10, 10), 0);  // hidden layer
    EXPECT_EQ(Rect_OverlapsList(nullptr, 0, 0, 10, 10), 0);
}

TEST(IntegerHelpers, SignedLargerAndSmaller)
{
    EXPECT_EQ(imax(-3, 2), 2);
    EXPECT_EQ(imin(-3, 2), -3);
    EXPECT_EQ(imax(-0x7fffffff - 1, -1), -1);
}

}  // namespace
