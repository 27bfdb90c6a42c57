#include "document/HTMLTokAttr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "document/HTMLTokenizer.h"

namespace {

// Reads the first token of text, which must be a tag.
LONG read_tag(const std::string &text)
{
    CONST_STRPTR cursor = text.c_str();
    LONG line = 1;
    return HTMLTok_NextToken(&cursor, &line, FALSE);
}

TEST(HTMLTokAttr, InitGivesEverySlotABuffer)
{
    ASSERT_TRUE(HTMLTok_Init());
    ASSERT_TRUE(HTMLTok_Init());  // again: nothing changes
    ASSERT_EQ(read_tag("<p a b c>"), HTMLTAG_P);
    for (ULONG i = 0; i < HTMLTok_AttrCount(); ++i) {
        ASSERT_NE(HTMLTok_Attr(i)->value, nullptr);
        EXPECT_GE(HTMLTok_Attr(i)->capacity, HTMLTOK_VALUEBUFFER);
    }
    EXPECT_EQ(HTMLTok_Attr(3), nullptr);
}

TEST(HTMLTokAttr, ImageWithTwoSlots)
{
    ASSERT_EQ(read_tag("<IMG SRC=a.gif WIDTH=010>"), HTMLTAG_IMG);
    EXPECT_EQ(HTMLTok_AttrCount(), 2u);
    EXPECT_STREQ(HTMLTok_GetAttr("SRC", FALSE), "a.gif");
    EXPECT_EQ(HTMLTok_GetAttrUInt("WIDTH", 5), 8);  // leading 0: octal
    EXPECT_EQ(HTMLTok_GetAttrUInt("HEIGHT", 5), 5);
    EXPECT_EQ(HTMLTok_GetAttr("src", FALSE), nullptr);  // names are asked for in upper case
    EXPECT_EQ(HTMLTok_GetAttr("SR", FALSE), nullptr);
    EXPECT_EQ(HTMLTok_GetAttr(nullptr, FALSE), nullptr);
}

TEST(HTMLTokAttr, SixteenSlotsAtMost)
{
    std::string tag = "<p";
    for (int i = 1; i <= 20; ++i)
        tag += " A" + std::to_string(i) + "=" + std::to_string(i);
    tag += ">after";
    CONST_STRPTR cursor = tag.c_str();
    LONG line = 1;
    ASSERT_EQ(HTMLTok_NextToken(&cursor, &line, FALSE), HTMLTAG_P);
    EXPECT_STREQ(cursor, "after");
    EXPECT_EQ(HTMLTok_AttrCount(), 16u);
    EXPECT_STREQ(HTMLTok_GetAttr("A16", FALSE), "16");
    EXPECT_EQ(HTMLTok_GetAttr("A17", FALSE), nullptr);
}

TEST(HTMLTokAttr, NameAndCurrentName)
{
    ASSERT_EQ(read_tag("<input name=x type=text NAME=y>"), HTMLTAG_INPUT);
    EXPECT_STREQ(HTMLTok_GetAttr("NAME", TRUE), "x");
    ASSERT_NE(HTMLTok_CurrentName(), nullptr);
    EXPECT_STREQ(HTMLTok_CurrentName(), "y");
    ASSERT_EQ(read_tag("<input type=text>"), HTMLTAG_INPUT);
    EXPECT_EQ(HTMLTok_CurrentName(), nullptr);
}

TEST(HTMLTokAttr, LongNamesAndValues)
{
    std::string longName(40, 'n');
    std::string longValue(5000, 'v');
    longValue[4000] = '&';
    ASSERT_EQ(read_tag("<a " + longName + "=1 href=\"" + longValue + "\">"), HTMLTAG_A);
    const HTMLTokAttr *first = HTMLTok_Attr(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nameLength, 40u);
    EXPECT_EQ(std::string(first->name), std::string(32, 'N'));
    EXPECT_EQ(HTMLTok_GetAttr("NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", FALSE), nullptr);  // 32 is not 40
    // A value is kept whole, whatever its length.
    CONST_STRPTR href = HTMLTok_GetAttr("HREF", TRUE);
    ASSERT_NE(href, nullptr);
    EXPECT_EQ(std::string(href), longValue);
    EXPECT_EQ(HTMLTok_Attr(1)->valueLength, 5000u);
}

TEST(HTMLTokAttr, DecodingOnFirstRequest)
{
    ASSERT_EQ(read_tag("<a title='a&amp;b\tc&#10;d' alt=\"&lt;x&gt;\">"), HTMLTAG_A);
    EXPECT_STREQ(HTMLTok_GetAttr("TITLE", FALSE), "a&amp;b\tc&#10;d");
    EXPECT_FALSE(HTMLTok_Attr(0)->decoded);
    CONST_STRPTR decoded = HTMLTok_GetAttr("TITLE", TRUE);
    EXPECT_STREQ(decoded, "a&b c d");
    EXPECT_TRUE(HTMLTok_Attr(0)->decoded);
    EXPECT_EQ(HTMLTok_Attr(0)->valueLength, 7u);
    // Later requests give the same text, decoded once only.
    EXPECT_EQ(HTMLTok_GetAttr("TITLE", TRUE), decoded);
    EXPECT_STREQ(HTMLTok_GetAttr("TITLE", FALSE), "a&b c d");
    EXPECT_STREQ(HTMLTok_GetAttrString("ALT"), "<x>");
    // A new tag starts with undecoded slots.
    ASSERT_EQ(read_tag("<a title='&amp;amp;'>"), HTMLTAG_A);
    EXPECT_STREQ(HTMLTok_GetAttrString("TITLE"), "&amp;");
    EXPECT_STREQ(HTMLTok_GetAttrString("TITLE"), "&amp;");
}

TEST(HTMLTokAttr, StringGetters)
{
    ASSERT_EQ(read_tag("<p a= b=\"\" c=x d>"), HTMLTAG_P);
    EXPECT_STREQ(HTMLTok_GetAttrString("A"), "b=\"\"");  // white space after '=' is skipped
    EXPECT_STREQ(HTMLTok_GetAttrString("C"), "x");
    EXPECT_STREQ(HTMLTok_GetAttrString("D"), "");
    EXPECT_EQ(HTMLTok_GetAttrNonEmpty("D"), nullptr);
    EXPECT_STREQ(HTMLTok_GetAttrNonEmpty("C"), "x");
    EXPECT_EQ(HTMLTok_GetAttrString("E"), nullptr);
    EXPECT_EQ(HTMLTok_GetAttrNonEmpty("E"), nullptr);
}

TEST(HTMLTokAttr, ParseInt)
{
    const struct {
        const char *text;
        LONG value;
    } cases[] = {{"10", 10},        {"010", 8},       {"0x1F", 31},     {"0X1f", 31},
                 {"  42px", 42},    {"-5", -5},       {"+7", 7},        {"08", 0},
                 {"0x", 0},         {"0xg", 0},       {"abc", 0},       {"", 0},
                 {"100%", 100},     {"2147483647", INT32_MAX},          {"99999999999", INT32_MAX},
                 {"-2147483648", INT32_MIN},          {"-99999999999", INT32_MIN},
                 {"0xFFFFFFFFFF", INT32_MAX},         {"037777777777", INT32_MAX}};
    for (const auto &c : cases)
        EXPECT_EQ(HTMLTok_ParseInt(c.text), c.value) << c.text;
    EXPECT_EQ(HTMLTok_ParseInt(nullptr), 0);
}

TEST(HTMLTokAttr, NumberGetters)
{
    ASSERT_EQ(read_tag("<td colspan=5000 rowspan=0 width=-5 height=&#52;2 border=0x10>"), HTMLTAG_TD);
    EXPECT_EQ(HTMLTok_GetAttrClamped("COLSPAN", 1, 1, 1000), 1000);
    EXPECT_EQ(HTMLTok_GetAttrClamped("ROWSPAN", 1, 1, 65534), 1);
    EXPECT_EQ(HTMLTok_GetAttrClamped("NOWRAP", 7, 1, 10), 7);
    EXPECT_EQ(HTMLTok_GetAttrUInt("WIDTH", 3), 0);
    EXPECT_EQ(HTMLTok_GetAttrUInt("HEIGHT", 3), 42);  // decoded before reading
    EXPECT_EQ(HTMLTok_GetAttrUInt("BORDER", 3), 16);
    EXPECT_EQ(HTMLTok_GetAttrUInt("ALIGN", -1), -1);
}

TEST(HTMLTokAttr, BoolGetter)
{
    const struct {
        const char *tag;
        BOOL whenDefaultFalse;
        BOOL whenDefaultTrue;
    } cases[] = {{"<p x=0>", FALSE, FALSE},   {"<p x=1>", TRUE, TRUE},    {"<p x=YES>", TRUE, TRUE},
                 {"<p x=yes>", TRUE, TRUE},   {"<p x=No>", FALSE, FALSE}, {"<p x>", TRUE, TRUE},
                 {"<p x=''>", TRUE, TRUE},    {"<p>", FALSE, TRUE},       {"<p x=maybe>", FALSE, TRUE},
                 {"<p x=true>", FALSE, TRUE}, {"<p x=01>", FALSE, TRUE}};
    for (const auto &c : cases) {
        ASSERT_EQ(read_tag(c.tag), HTMLTAG_P) << c.tag;
        EXPECT_EQ(HTMLTok_GetAttrBool("X", FALSE), c.whenDefaultFalse) << c.tag;
        EXPECT_EQ(HTMLTok_GetAttrBool("X", TRUE), c.whenDefaultTrue) << c.tag;
    }
}

TEST(HTMLTokAttr, ParseAttributesResult)
{
    const char *complete = " a=1 b='>' >rest";
    CONST_STRPTR behind = HTMLTok_ParseAttributes(complete);
    ASSERT_NE(behind, nullptr);
    EXPECT_STREQ(behind, "rest");
    EXPECT_STREQ(HTMLTok_GetAttr("B", FALSE), ">");
    EXPECT_EQ(HTMLTok_ParseAttributes(" a='x>"), nullptr);
    EXPECT_STREQ(HTMLTok_GetAttr("A", FALSE), "x>");  // the slots hold what was read
    EXPECT_EQ(HTMLTok_ParseAttributes(" a=x"), nullptr);
    EXPECT_EQ(HTMLTok_ParseAttributes(""), nullptr);
    behind = HTMLTok_ParseAttributes(">");
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(HTMLTok_AttrCount(), 0u);
}

}  // namespace
