/*
 * Whole style sheets go through CSSParser_Parse, and its status is checked together with the
 * optional report. Status 0 means accepted with an empty report, 1 a parse error with one message,
 * and 2 a parser stack overflow. The sheets also pin down how narrow the accepted grammar is.
 */
#include "document/CSSParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

LONG parse(const std::string &text, CSSParserReport *report = nullptr)
{
    return CSSParser_Parse(text.data(), static_cast<ULONG>(text.size()), report);
}

TEST(CSSParser, AcceptedSheets)
{
    // Names joined by ';' and rules with braces are each accepted, with empty items allowed
    // between semicolons.
    const char *sheets[] = {"",      "p{x;y}", "x;;y",   "COLOR",    "color",       "p{}",
                            "p{a}",  "p.a{x}", "a.b.c{d;}", "a;b",   "p{a;}q{b}",   "a",
                            ";",     ";;",     "a;b;",   "<!--p{x}-->", "/* note */p{/**/x}"};
    for (const char *sheet : sheets) {
        CSSParserReport report;
        EXPECT_EQ(parse(sheet, &report), 0) << sheet;
        EXPECT_EQ(report.count, 0) << sheet;
        EXPECT_STREQ(report.last, "") << sheet;
    }
}

TEST(CSSParser, RejectedSheets)
{
    // Blanks count as tokens here: "p{x;y}" is accepted, but the same rule with a newline after it
    // is not. Names and rules cannot be mixed either, as "a;p{x}" and "p{x}y" show.
    const char *sheets[] = {"p { x }", "p { color: red }", "p{color:red}", "{}",     "p{",
                            "p}",      ".a{}",             "p.{}",         "@media x", "p{x}y",
                            "a;p{x}",  "(",                "p{x;y}\n",     "p{q{}}",  "p#a{}",
                            "\"s\""};
    for (const char *sheet : sheets) {
        CSSParserReport report;
        EXPECT_EQ(parse(sheet, &report), 1) << sheet;
        EXPECT_EQ(report.count, 1) << sheet;
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        EXPECT_EQ(std::string(report.last).rfind("parse error", 0), 0u) << sheet << ": " << report.last;
    }
    EXPECT_EQ(parse("p { x }"), 1);  // no report wanted
}

TEST(CSSParser, ErrorReportsNameFewExpectedTokens)
{
    const struct {
        const char *sheet;
        const char *report;
    } cases[] = {
        {"p.", "parse error, expecting `CSSTOKEN_IDENT'"},
        {"p{", "parse error, expecting `CSSTOKEN_IDENT' or `';'' or `'}''"},
        {"p{x:", "parse error, expecting `'}''"},
    };
    // After "p{x" only the closing brace is named, although the accepted "p{x;y}" shows that ';'
    // may follow there too.
    for (const auto &c : cases) {
        CSSParserReport report;
        EXPECT_EQ(parse(c.sheet, &report), 1) << c.sheet;
        EXPECT_STREQ(report.last, c.report) << c.sheet;
    }
}

TEST(CSSParser, DeepSheetsOverflowTheStack)
{
    std::string shortList, longList, manyRules;
    // The sheets are flat, not nested, so it is the number of items that fills the stack: 100 fit,
    // 12000 do not.
    for (int i = 0; i < 100; ++i)
        shortList += "a;";
    for (int i = 0; i < 12000; ++i)
        longList += "a;";
    for (int i = 0; i < 20000; ++i)
        manyRules += "p{}";
    EXPECT_EQ(parse(shortList), 0);
    CSSParserReport report;
    EXPECT_EQ(parse(longList, &report), 2);
    EXPECT_STREQ(report.last, "parser stack overflow");
    EXPECT_EQ(parse(manyRules, &report), 2);
}

}  // namespace
