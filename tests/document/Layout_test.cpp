// The size texts of pages and the attribute reads of the layout protocol.
#include "document/Layout.h"

#include <gtest/gtest.h>

#include "ElementClasses.h"

namespace {

TEST(LayoutResolveSize, PixelsAndPercentages)
{
    struct Case {
        const char *text;
        LONG offered;
        BOOL resolved;
        LONG pixels;         // Layout_ResolveSize
        LONG percentPixels;  // Layout_ResolvePercentSize
    } cases[] = {
        {"120", 300, TRUE, 120, 120},
        {" 120px", 300, TRUE, 120, 120},
        {"50%", 301, TRUE, 150, 150},
        {"0", 300, TRUE, 0, 0},          // a plain 0 stays 0
        {"0%", 300, TRUE, 0, 1},         // a percentage keeps at least one pixel
        {"10%", 0, TRUE, 0, 1},          // placed with a width of 0
        {"10%", -40, TRUE, 0, 1},
        {"-5", 300, TRUE, 0, 0},
        {"+7", 300, TRUE, 7, 7},
        {"99999999999999", 300, TRUE, LAYOUT_MAX_PAGE_SIZE, LAYOUT_MAX_PAGE_SIZE},
        {"1000000%", 1000, TRUE, LAYOUT_MAX_PAGE_SIZE, LAYOUT_MAX_PAGE_SIZE},
        {"abc", 300, FALSE, -1, -1},
        {"", 300, FALSE, -1, -1},
        {"%", 300, FALSE, -1, -1},
        {nullptr, 300, FALSE, -1, -1},
    };
    for (const Case &c : cases) {
        const char *label = c.text ? c.text : "(none)";
        LONG pixels = -1, percent = -1;
        EXPECT_EQ(Layout_ResolveSize(c.text, c.offered, &pixels), c.resolved) << label;
        EXPECT_EQ(pixels, c.pixels) << label;
        EXPECT_EQ(Layout_ResolvePercentSize(c.text, c.offered, &percent), c.resolved) << label;
        EXPECT_EQ(percent, c.percentPixels) << label;
    }
}

TEST(LayoutGetAttr, UnansweredAttributesLeaveTheVariable)
{
    element_test::make_classes();
    // A placeholder answers no flow attribute: an inline element on the
    // baseline, and the caller's variables stay as they were.
    Object *holder = element_test::make(LayoutPlaceholderClass_Get());
    ASSERT_NE(holder, nullptr);
    LONG value = 42;
    for (ULONG attribute : {MA_Layout_Align, MA_Layout_LineAlign, MA_Layout_ClearLeft, MA_Layout_LeftFloatBottom}) {
        EXPECT_FALSE(Layout_GetAttr(holder, attribute, &value)) << DocumentId_Name(attribute);
        EXPECT_EQ(value, 42);
    }
    LayoutBox *box = Layout_GetBox(holder);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->flowKind, LAYOUT_FLOW_INLINE);
    EXPECT_EQ(box->vAlign, LAYOUT_VALIGN_BASELINE);
    Layout_SetBoxFlag(holder, LAYOUT_FLAG_OWNBACKGROUND);
    EXPECT_EQ(box->flags, LAYOUT_FLAG_OWNBACKGROUND);
    DisposeObject(holder);
    EXPECT_EQ(Layout_GetBox(nullptr), nullptr);
    EXPECT_EQ(Layout_MinMax(nullptr, 1, 1, 1), nullptr);
}

}  // namespace
