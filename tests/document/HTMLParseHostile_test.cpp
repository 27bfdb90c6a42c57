// Pages as hostile input: deep nesting, huge runs and attributes, memory
// running out. Each ends or aborts its own document with an error-log
// entry at most; the program and the other documents go on.
#include <gtest/gtest.h>

#include <string>

#include "document/HTMLParse.h"
#include "document/LayoutGroupClass.h"
#include "tests/document/PageHost.h"

namespace {

using pagehost::LogOf;
using pagehost::Page;

// Far more opens than a parser that recursed once for each open tag could be expected to survive
// on a normal stack.
constexpr int deep = 100000;
// 50 MiB, that is 52,428,800 bytes. The shift is done on a size_t, so it does not depend on the
// width of int.
constexpr size_t huge = size_t{50} << 20;

std::string repeat(const std::string &piece, int count)
{
    std::string out;
    // Reserved in one go, so that the appends below need not grow the string again and again. The
    // cast means count must not be negative.
    out.reserve(piece.size() * size_t(count));
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

// Stands in for the table builder with a plain layout group, so that TABLE, TR and TD nest real
// objects in this test.
Object *group_table(const HTMLFactoryCall *call)
{
    return NewObject(LayoutGroupClass_Get()->mcc_Class, nullptr, MA_Layout_Doc, call->doc, TAG_DONE);
}

class DeepNesting : public testing::TestWithParam<const char *> {};

TEST_P(DeepNesting, OpensAreBoundedAndNothingRecurses)
{
    HTMLParse_SetFactory(HTMLFACTORY_TABLE, group_table);
    std::string open = GetParam();
    std::string html = repeat(open, deep) + "end";
    {
        Page page(html);
        ASSERT_NE(page.doc(), nullptr);
        HTMLDoc *doc = page.doc();
        EXPECT_LE(doc->tableDepth, HTMLDOC_MAXNESTING);
        EXPECT_LE(doc->listDepth, HTMLDOC_MAXNESTING);
        // Both endings are accepted: an aborted document may have stopped before the last word,
        // but one that was not aborted must have kept the text behind all the opens.
        if (!doc->abort) {
            EXPECT_NE(page.Dump().find("end"), std::string::npos);
        }
    }
    // The setting belongs to no document and would stay for later tests. It is taken back after
    // the inner block, when the page made with it is gone.
    HTMLParse_SetFactory(HTMLFACTORY_TABLE, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Tags, DeepNesting,
                         testing::Values("<b>", "<font size=+1 color=red>", "<a href=x>", "<h1>", "<ul>", "<ol><li>",
                                         "<div align=center>", "<center>", "<p align=right>", "<pre>",
                                         "<table><tr><td>", "<blockquote>", "<button>", "<select>"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             // Test names may hold letters, digits and underscores, so the rest of
                             // the markup is dropped: "<ol><li>" becomes "olli". The results must
                             // stay distinct.
                             std::string name;
                             for (const char *p = info.param; *p; ++p)
                                 if (isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

TEST(HTMLParseHostile, HugeTextRunEndsThatDocumentOnly)
{
    std::string log = LogOf([] {
        // One text run with no tag in it. The page stays alive while the second one is parsed, so
        // its failure must not leak into a neighbour.
        Page big(std::string(huge, 'x'));
        EXPECT_TRUE(big.doc()->abort);
        Page other("<b>fine</b>");
        EXPECT_FALSE(other.doc()->abort);
        EXPECT_NE(other.Dump().find("\"fine\""), std::string::npos);
    });
    EXPECT_NE(log.find("more memory"), std::string::npos) << log;
}

class HugeAttribute : public testing::TestWithParam<const char *> {};

TEST_P(HugeAttribute, IsReadWithoutHarm)
{
    // The parameter carries tag and attribute name together: "a href" gives <a
    // href="aaa...">after.
    std::string html = std::string("<") + GetParam() + "=\"" + std::string(huge, 'a') + "\">after";
    // The log is captured but not checked, since reading the value and giving up are both allowed
    // here.
    LogOf([&] {
        Page page(html);
        if (!page.doc()->abort) {
            EXPECT_NE(page.Dump().find("after"), std::string::npos);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Attributes, HugeAttribute,
                         testing::Values("a href", "font face", "p title", "body bgcolor", "base href"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             // The space becomes an underscore here, so "a href" is named a_href.
                             std::string name;
                             for (const char *p = info.param; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(HTMLParseHostile, OutOfMemoryAbortsAndLaterCallsReturnAtOnce)
{
    std::string log = LogOf([] {
        pagehost::Start();
        PageDumpPage *page = PageDumpHost_NewPage("file:///oom.html");
        ASSERT_NE(page, nullptr);
        // The limit has to come between making the page and parsing, so the page is built by hand.
        // The source is 200 pieces of 40 bytes, 8000 in all, and what is built from it has to pass
        // the 8192 allowed.
        HTMLDoc_SetMemoryLimit(page->doc, 8 * 1024);
        std::string html = repeat("<b><a href=somewhere/far/away.html>text ", 200);
        HTMLParse_Document(page->doc, html.c_str(), ULONG(html.size()), 0, HTMLPARSE_MORE);
        EXPECT_TRUE(page->doc->abort);
        // Getting the start offset 5 back shows that nothing was read, even though the call says
        // the document is complete.
        EXPECT_EQ(HTMLParse_Document(page->doc, html.c_str(), ULONG(html.size()), 5, HTMLPARSE_COMPLETE), 5u);
        PageDumpHost_FreePage(page);
    });
    EXPECT_NE(log.find("failed"), std::string::npos) << log;
}

}  // namespace
