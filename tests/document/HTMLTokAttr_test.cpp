/*
 * Checks how the tokenizer stores the attributes of a tag and how the getters read them back. The
 * tests share one tokenizer state, which the first test initialises, and reading another tag
 * replaces the attributes held there. Most tests read a tag and then ask for values by upper-case
 * name as raw text, decoded text, number or yes/no, with a default for what is absent. The last
 * test calls the attribute parser directly, without a tag name in front.
 */
#include "document/HTMLTokAttr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "document/HTMLTokenizer.h"

namespace {

// The tokenizer state these read with (each program its own).
HTMLTokState tok;

// Reads the first token of text, which must be a tag.
LONG read_tag(const std::string &text)
{
    // The cursor is local, so the position behind the tag is lost. A test that needs it calls
    // HTMLTok_NextToken itself.
    CONST_STRPTR cursor = text.c_str();
    LONG line = 1;
    return HTMLTok_NextToken(&tok, &cursor, &line, FALSE);
}

TEST(HTMLTokAttr, InitGivesEverySlotABuffer)
{
    ASSERT_TRUE(HTMLTok_Init(&tok));
    ASSERT_TRUE(HTMLTok_Init(&tok));  // again: nothing changes
    // The attributes have no values, yet each slot must still offer a buffer that can be read.
    ASSERT_EQ(read_tag("<p a b c>"), HTMLTAG_P);
    for (ULONG i = 0; i < HTMLTok_AttrCount(&tok); ++i) {
        ASSERT_NE(HTMLTok_Attr(&tok, i)->value, nullptr);
        EXPECT_GE(HTMLTok_Attr(&tok, i)->capacity, HTMLTOK_VALUEBUFFER);
    }
    // Three attributes fill the indexes 0 to 2. The first index behind them gives null and not an
    // old slot.
    EXPECT_EQ(HTMLTok_Attr(&tok, 3), nullptr);
}

TEST(HTMLTokAttr, ImageWithTwoSlots)
{
    ASSERT_EQ(read_tag("<IMG SRC=a.gif WIDTH=010>"), HTMLTAG_IMG);
    EXPECT_EQ(HTMLTok_AttrCount(&tok), 2u);
    EXPECT_STREQ(HTMLTok_GetAttr(&tok, "SRC", FALSE), "a.gif");
    EXPECT_EQ(HTMLTok_GetAttrUInt(&tok, "WIDTH", 5), 8);  // leading 0: octal
    // HEIGHT is absent, so the caller's 5 comes back.
    EXPECT_EQ(HTMLTok_GetAttrUInt(&tok, "HEIGHT", 5), 5);
    EXPECT_EQ(HTMLTok_GetAttr(&tok, "src", FALSE), nullptr);  // names are asked for in upper case
    // A name must match in full: the start of SRC finds nothing. A null name is allowed and finds
    // nothing too.
    EXPECT_EQ(HTMLTok_GetAttr(&tok, "SR", FALSE), nullptr);
    EXPECT_EQ(HTMLTok_GetAttr(&tok, nullptr, FALSE), nullptr);
}

TEST(HTMLTokAttr, SixteenSlotsAtMost)
{
    std::string tag = "<p";
    // Twenty attributes are offered. Those from A17 on are read over but not stored, and the
    // cursor must still end up behind the '>'.
    for (int i = 1; i <= 20; ++i)
        tag += " A" + std::to_string(i) + "=" + std::to_string(i);
    tag += ">after";
    CONST_STRPTR cursor = tag.c_str();
    LONG line = 1;
    ASSERT_EQ(HTMLTok_NextToken(&tok, &cursor, &line, FALSE), HTMLTAG_P);
    EXPECT_STREQ(cursor, "after");
    EXPECT_EQ(HTMLTok_AttrCount(&tok), 16u);
    EXPECT_STREQ(HTMLTok_GetAttr(&tok, "A16", FALSE), "16");
    EXPECT_EQ(HTMLTok_GetAttr(&tok, "A17", FALSE), nullptr);
}

TEST(HTMLTokAttr, NameAndCurrentName)
{
    ASSERT_EQ(read_tag("<input name=x type=text NAME=y>"), HTMLTAG_INPUT);
    // With a name given twice, the getter returns the first, "x", while the current name follows
    // the last, "y".
    EXPECT_STREQ(HTMLTok_GetAttr(&tok, "NAME", TRUE), "x");
    ASSERT_NE(HTMLTok_CurrentName(&tok), nullptr);
    EXPECT_STREQ(HTMLTok_CurrentName(&tok), "y");
    ASSERT_EQ(read_tag("<input type=text>"), HTMLTAG_INPUT);
    // A tag without NAME clears the current name, so the "y" of the previous tag cannot be taken
    // for its own.
    EXPECT_EQ(HTMLTok_CurrentName(&tok), nullptr);
}

TEST(HTMLTokAttr, LongNamesAndValues)
{
    std::string longName(40, 'n');
    std::string longValue(5000, 'v');
    // This '&' starts no known reference, so decoding has to pass over it and leave the value as
    // it was.
    longValue[4000] = '&';
    ASSERT_EQ(read_tag("<a " + longName + "=1 href=\"" + longValue + "\">"), HTMLTAG_A);
    const HTMLTokAttr *first = HTMLTok_Attr(&tok, 0);
    ASSERT_NE(first, nullptr);
    // The slot keeps 32 characters of the name, in upper case, but remembers the full length of
    // 40. That length keeps names apart that agree in their first 32 characters.
    EXPECT_EQ(first->nameLength, 40u);
    EXPECT_EQ(std::string(first->name), std::string(32, 'N'));
    EXPECT_EQ(HTMLTok_GetAttr(&tok, "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", FALSE), nullptr);  // 32 is not 40
    // A value is kept whole, whatever its length.
    CONST_STRPTR href = HTMLTok_GetAttr(&tok, "HREF", TRUE);
    ASSERT_NE(href, nullptr);
    EXPECT_EQ(std::string(href), longValue);
    EXPECT_EQ(HTMLTok_Attr(&tok, 1)->valueLength, 5000u);
}

TEST(HTMLTokAttr, DecodingOnFirstRequest)
{
    ASSERT_EQ(read_tag("<a title='a&amp;b\tc&#10;d' alt=\"&lt;x&gt;\">"), HTMLTAG_A);
    // The raw request must come first. Decoding changes the slot itself, so after it even a raw
    // request returns the decoded text, as checked below.
    EXPECT_STREQ(HTMLTok_GetAttr(&tok, "TITLE", FALSE), "a&amp;b\tc&#10;d");
    EXPECT_FALSE(HTMLTok_Attr(&tok, 0)->decoded);
    CONST_STRPTR decoded = HTMLTok_GetAttr(&tok, "TITLE", TRUE);
    // The reference &amp; becomes '&', while the tab and the newline from &#10; become spaces.
    // That leaves 7 characters, and valueLength has to follow.
    EXPECT_STREQ(decoded, "a&b c d");
    EXPECT_TRUE(HTMLTok_Attr(&tok, 0)->decoded);
    EXPECT_EQ(HTMLTok_Attr(&tok, 0)->valueLength, 7u);
    // Later requests give the same text, decoded once only.
    EXPECT_EQ(HTMLTok_GetAttr(&tok, "TITLE", TRUE), decoded);
    EXPECT_STREQ(HTMLTok_GetAttr(&tok, "TITLE", FALSE), "a&b c d");
    EXPECT_STREQ(HTMLTok_GetAttrString(&tok, "ALT"), "<x>");
    // A new tag starts with undecoded slots.
    ASSERT_EQ(read_tag("<a title='&amp;amp;'>"), HTMLTAG_A);
    // One decoding turns "&amp;amp;" into "&amp;". A second one would make it "&", which the
    // repeated request would show.
    EXPECT_STREQ(HTMLTok_GetAttrString(&tok, "TITLE"), "&amp;");
    EXPECT_STREQ(HTMLTok_GetAttrString(&tok, "TITLE"), "&amp;");
}

TEST(HTMLTokAttr, StringGetters)
{
    ASSERT_EQ(read_tag("<p a= b=\"\" c=x d>"), HTMLTAG_P);
    // As a result b="" with its quotes is the value of A, and there is no attribute B.
    EXPECT_STREQ(HTMLTok_GetAttrString(&tok, "A"), "b=\"\"");  // white space after '=' is skipped
    EXPECT_STREQ(HTMLTok_GetAttrString(&tok, "C"), "x");
    // D is present without a value: the plain getter gives an empty string and the other one null.
    // For the absent E both give null, so the plain getter is the one that can tell the two apart.
    EXPECT_STREQ(HTMLTok_GetAttrString(&tok, "D"), "");
    EXPECT_EQ(HTMLTok_GetAttrNonEmpty(&tok, "D"), nullptr);
    EXPECT_STREQ(HTMLTok_GetAttrNonEmpty(&tok, "C"), "x");
    EXPECT_EQ(HTMLTok_GetAttrString(&tok, "E"), nullptr);
    EXPECT_EQ(HTMLTok_GetAttrNonEmpty(&tok, "E"), nullptr);
}

TEST(HTMLTokAttr, ParseInt)
{
    // A leading 0 means octal and 0x hexadecimal, and reading stops at the first character that is
    // no digit of that base. So "42px" gives 42 and "08" gives 0. Values out of range stop at the
    // nearest limit: 037777777777 is 4294967295 and gives INT32_MAX.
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
    // 5000 is cut to the upper bound and ROWSPAN's 0 is raised to the lower one. The absent NOWRAP
    // gives the default 7.
    EXPECT_EQ(HTMLTok_GetAttrClamped(&tok, "COLSPAN", 1, 1, 1000), 1000);
    EXPECT_EQ(HTMLTok_GetAttrClamped(&tok, "ROWSPAN", 1, 1, 65534), 1);
    EXPECT_EQ(HTMLTok_GetAttrClamped(&tok, "NOWRAP", 7, 1, 10), 7);
    // A negative number counts as 0, not as absent, so the default 3 is not used.
    EXPECT_EQ(HTMLTok_GetAttrUInt(&tok, "WIDTH", 3), 0);
    EXPECT_EQ(HTMLTok_GetAttrUInt(&tok, "HEIGHT", 3), 42);  // decoded before reading
    EXPECT_EQ(HTMLTok_GetAttrUInt(&tok, "BORDER", 3), 16);
    // The default is returned as it is, even if negative, so a caller can use -1 to notice a
    // missing attribute.
    EXPECT_EQ(HTMLTok_GetAttrUInt(&tok, "ALIGN", -1), -1);
}

TEST(HTMLTokAttr, BoolGetter)
{
    // 0, 1, yes and no are understood in either case, and a bare or empty attribute means TRUE.
    // Other values act like an absent attribute and give the default. "01" is among them, so the
    // text is compared and not read as a number.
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
        EXPECT_EQ(HTMLTok_GetAttrBool(&tok, "X", FALSE), c.whenDefaultFalse) << c.tag;
        EXPECT_EQ(HTMLTok_GetAttrBool(&tok, "X", TRUE), c.whenDefaultTrue) << c.tag;
    }
}

TEST(HTMLTokAttr, ParseAttributesResult)
{
    // The text starts behind the tag name. The '>' in quotes belongs to the value, and the result
    // points behind the one that ends the tag.
    const char *complete = " a=1 b='>' >rest";
    CONST_STRPTR behind = HTMLTok_ParseAttributes(&tok, complete);
    ASSERT_NE(behind, nullptr);
    EXPECT_STREQ(behind, "rest");
    EXPECT_STREQ(HTMLTok_GetAttr(&tok, "B", FALSE), ">");
    // Null means that the data ended before the tag did. Here the quote is never closed, so the
    // '>' is part of the value.
    EXPECT_EQ(HTMLTok_ParseAttributes(&tok, " a='x>"), nullptr);
    EXPECT_STREQ(HTMLTok_GetAttr(&tok, "A", FALSE), "x>");  // the slots hold what was read
    EXPECT_EQ(HTMLTok_ParseAttributes(&tok, " a=x"), nullptr);
    EXPECT_EQ(HTMLTok_ParseAttributes(&tok, ""), nullptr);
    // A tag that ends at once is complete, so the result is not null, and the attributes of the
    // calls before are gone.
    behind = HTMLTok_ParseAttributes(&tok, ">");
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(HTMLTok_AttrCount(&tok), 0u);
}

}  // namespace
