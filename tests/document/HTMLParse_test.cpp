/*
 * Feeds HTML to the page parser through the page host and checks the result in two ways: as a text
 * dump of the built page, or as the builder state left in the document. A Page has parsed its text
 * by the time it is constructed, while tests about stopping and resuming call HTMLParse_Document
 * themselves, passing the text from its start together with the offset the previous call returned.
 * Fixture pages are compared with stored dumps and then parsed again in pieces. Factories, the
 * script preference and the URL history outlive a document, so tests that change them put them
 * back.
 */
#include "document/HTMLParse.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/Prefs.h"
#include "document/HTMLTokenizer.h"
#include "document/LayoutGroupClass.h"
#include "include/AppIds.h"
#include "include/BrowserIds.h"
#include "include/DocumentIds.h"
#include "include/FormIds.h"
#include "include/NetIds.h"
#include "include/PrefIds.h"
#include "include/ScriptIds.h"
#include "include/UIIds.h"
#include "net/URLHistory.h"
#include "script/JSObject.h"
#include "tests/document/PageHost.h"

namespace {

using pagehost::Dump;
using pagehost::LogOf;
using pagehost::Page;

// Font names depend on the fonts the system has: left out where a test
// compares whole dumps of its own.
std::string without_fonts(const std::string &dump)
{
    // Removes the field with its leading space, up to the next space, so the fields around it stay
    // one space apart. Text on the test page must not contain " font=" itself.
    return std::regex_replace(dump, std::regex(" font=[^ ]*"), "");
}

std::string pages_dir() { return std::string(TREVANE_FIXTURES) + "/document/pages/"; }

std::string read(const std::string &path)
{
    // Binary mode keeps the bytes as they are, which the split offsets depend on. A file that
    // cannot be opened gives an empty string, and the dump test uses that to notice a missing
    // dump.
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::vector<std::string> page_names()
{
    std::vector<std::string> names;
    // Runs while the tests are being registered. A missing directory gives an empty list and thus
    // no fixture tests, not a crash.
    if (DIR *dir = opendir(pages_dir().c_str())) {
        while (dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            // The length check comes first so that the compare cannot start before the string, and
            // it leaves out a file called just ".html". "list.html" is returned as "list".
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0)
                names.push_back(name.substr(0, name.size() - 5));
        }
        closedir(dir);
    }
    // readdir promises no order, so sorting keeps the test order the same on different systems.
    std::sort(names.begin(), names.end());
    return names;
}

// The ids the dispatcher sends to the page view, the browser object and the
// form elements are unique among the program's lists.
TEST(ParseIdentifiers, UniqueAmongTheProgramsLists)
{
    // The browser and form lists are checked against each other first. The other lists join
    // afterwards, so a clash reported by the first check lies within these two.
    std::vector<IdentifierName> all(std::begin(BrowserId_Names), std::end(BrowserId_Names));
    all.insert(all.end(), std::begin(FormId_Names), std::end(FormId_Names));
    size_t first = 0, second = 0;
    EXPECT_FALSE(Identifier_FindDuplicate(all, &first, &second)) << all[first].name << " " << all[second].name;
    // The lists are arrays of different lengths and so of different types. Spans give them the one
    // type that a braced list needs.
    for (auto names : {std::span<const IdentifierName>(DocumentId_Names), std::span<const IdentifierName>(AppId_Names),
                       std::span<const IdentifierName>(NetId_Names), std::span<const IdentifierName>(ScriptId_Names),
                       std::span<const IdentifierName>(UIId_Names)})
        all.insert(all.end(), names.begin(), names.end());
    EXPECT_FALSE(Identifier_FindDuplicate(all, &first, &second)) << all[first].name << " " << all[second].name;
    // Two ids are pinned to their numbers, because a renumbering that stays unique would pass the
    // checks above.
    EXPECT_EQ(ULONG(MM_PageView_JoinWrites), 0x851bc7e1u);
    EXPECT_EQ(ULONG(MM_Select_AddOption), 0x851bc7ccu);
}

// --- The reviewed dumps of the fixture pages (scripts/rebaseline-pages).

class PageFixture : public testing::TestWithParam<std::string> {
protected:
    std::string html() const { return read(pages_dir() + GetParam() + ".html"); }
    // The dump prints the base and resolved links, so this address is part of what the stored
    // dumps contain.
    std::string base() const { return "file:///pages/" + GetParam() + ".html"; }
};

TEST_P(PageFixture, MatchesTheReviewedDump)
{
    std::string expected = read(pages_dir() + GetParam() + ".dump");
    // Stops before the comparison, so that a missing or empty dump is reported with the way to
    // make one and not as a long difference.
    ASSERT_FALSE(expected.empty()) << "no " << GetParam() << ".dump: run scripts/rebaseline-pages";
    Page page(html(), {}, false, base().c_str());
    EXPECT_EQ(page.Dump(), expected);
}

// However the data arrives, the page is the same: split once at every
// offset, and in one-byte portions.
TEST_P(PageFixture, SplitAtEveryOffsetGivesTheSameDump)
{
    std::string text = html();
    // The unsplit parse is the reference here, not the stored dump, so a page whose dump is out of
    // date can still pass this test.
    std::string whole = Page(text, {}, false, base().c_str()).Dump();
    // A page of n bytes is parsed n - 1 times, so the time grows with the square of its size.
    // Fixture pages should stay small.
    for (size_t split = 1; split < text.size(); ++split)
        ASSERT_EQ(Page(text, {split}, false, base().c_str()).Dump(), whole) << "split at " << split;
    // Listing every inner offset cuts the text into single bytes: "abc" gets the splits 1 and 2.
    std::vector<size_t> bytes;
    for (size_t split = 1; split < text.size(); ++split)
        bytes.push_back(split);
    EXPECT_EQ(Page(text, bytes, false, base().c_str()).Dump(), whole) << "one byte at a time";
}

// The file name becomes the test name, so fixture files may use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pages, PageFixture, testing::ValuesIn(page_names()),
                         [](const testing::TestParamInfo<std::string> &info) { return info.param; });

// --- Builder state after a tag.

struct FontCase {
    // The size counts from 0 where HTML counts from 1: size=3 is stored as 2, which is also the
    // size before any change.
    const char *html;
    LONG size;
    ULONG style;
};

TEST(HTMLParse, FontSizeAndStyleOfTheCurrentEntry)
{
    // Relative sizes start from 2 and are held within 0 to 6: +2 gives 4, -3 gives 0 and +9 gives
    // 6. Headings set their own size, so H1 is 5 and H6 is 0, and they add bold to the style
    // already there.
    const FontCase cases[] = {
        {"<font size=+2>", 4, 0},  {"<font size=7>", 6, 0},   {"<font size=-3>", 0, 0},
        {"<big>", 3, 0},           {"<small>", 1, 0},         {"<font size=3>", 2, 0},
        {"<font size=+9>", 6, 0},  {"<basefont size=4>", 3, 0}, {"<h1>", 5, LAYOUT_STYLE_BOLD},
        {"<h6>", 0, LAYOUT_STYLE_BOLD}, {"<b><i>", 2, LAYOUT_STYLE_BOLD | LAYOUT_STYLE_ITALIC},
        {"<b><h3>", 3, LAYOUT_STYLE_BOLD}, {"<u><s>", 2, LAYOUT_STYLE_UNDERLINE | LAYOUT_STYLE_STRIKE},
    };
    for (const FontCase &c : cases) {
        // The tags are left open on purpose: their entry is then still the current one when the
        // parse has ended.
        Page page(c.html);
        ASSERT_NE(page.doc()->currentFont, nullptr) << c.html;
        EXPECT_EQ(page.doc()->currentFont->size, c.size) << c.html;
        EXPECT_EQ(page.doc()->currentFont->style, c.style) << c.html;
    }
}

// Counts by walking the list to its null end. A page with no open font tags has one entry, the
// base.
size_t font_entries(HTMLDoc *doc)
{
    size_t n = 0;
    for (MinNode *node = MinListFirst(&doc->fontStack); node; node = MinListNext(node))
        ++n;
    return n;
}

TEST(HTMLParse, BasefontLeavesOneEntryThatStays)
{
    // Three end tags follow BASEFONT, yet one entry must remain for later text to use. It carries
    // the new size, 4 in HTML and 3 here.
    Page page("<b><i><basefont size=4></font></font></b>");
    EXPECT_EQ(font_entries(page.doc()), 1u);
    EXPECT_EQ(page.doc()->currentFont->size, 3);
}

TEST(HTMLParse, ParagraphWithoutAlignKeepsTheCurrentOne)
{
    Page page("<p align=center>x<p>y");
    EXPECT_EQ(page.doc()->currentAlign, LAYOUT_ALIGN_CENTER);
    // A depth of 1, not 2, shows that the second P does not pile up on the first. Otherwise a long
    // page of unclosed paragraphs would keep deepening the stack.
    EXPECT_EQ(page.doc()->alignDepth[HTMLALIGNSTACK_P], 1u);
}

TEST(HTMLParse, StrayEndTagsChangeNothing)
{
    // None of these has a matching open. The base font entry in particular must survive, since the
    // text behind them still needs a font.
    Page page("</ul></ol></table></td></tr></form></select></a></center></h2></div></p>text");
    EXPECT_EQ(page.doc()->currentList, nullptr);
    EXPECT_EQ(page.doc()->currentAlign, LAYOUT_ALIGN_NONE);
    EXPECT_EQ(font_entries(page.doc()), 1u);
    EXPECT_NE(page.Dump().find("text \"text\""), std::string::npos) << page.Dump();
}

TEST(HTMLParse, MetaRefreshAndBase)
{
    Page page("<base href=http://h.invalid/d/ target=t>"
              "<meta http-equiv=REFRESH content='7;url=  n.html'>"
              "<meta http-equiv=pragma content=No-Cache>");
    HTMLDoc *doc = page.doc();
    EXPECT_EQ(doc->refreshDelay, 7);
    EXPECT_STREQ(doc->refreshURL, "http://h.invalid/d/n.html");
    EXPECT_STREQ(doc->baseURL, "http://h.invalid/d/");
    EXPECT_STREQ(doc->defaultTarget, "t");
    EXPECT_TRUE(doc->noCache);
}

TEST(HTMLParse, MetaRefreshWithoutURLKeepsNone)
{
    // The second META has content but no http-equiv, so its 1 must not replace the delay of 3.
    Page page("<meta http-equiv=refresh content=3><meta content=1>");
    EXPECT_EQ(page.doc()->refreshDelay, 3);
    EXPECT_EQ(page.doc()->refreshURL, nullptr);
}

TEST(HTMLParse, VisitedLinksGetTheVisitedColourAndMark)
{
    pagehost::Start();
    // An empty history of our own (no file at this path), then one visit.
    (void)URLHistory_LoadFile("/nonexistent/URL-History.1", 1700000000, 30);
    ASSERT_TRUE(URLHistory_AddAt("http://seen.invalid/page.html", 1700000000));
    std::string dump = without_fonts(Dump("<a href=http://seen.invalid/page.html>seen</a> "
                                          "<a href=http://new.invalid/>new</a><img src=x>"));
    // Released before the checks. The dump is a string of its own by now and no longer needs the
    // history.
    URLHistory_Free();
    // The number ties the parts together: the run's link=#1 refers to the line "link #1" above it,
    // and links are numbered in the order they appear.
    EXPECT_NE(dump.find("link #1 href=\"http://seen.invalid/page.html\" visited\n"
                        "  text \"seen\" style=visited color=#ff1010 link=#1\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("text \"new\" style=plain color=#0000cc link=#2"), std::string::npos) << dump;
}

// Two documents parsed at once, in turns, each with its own tokenizer
// state: each ends as it would alone.
TEST(HTMLParse, TwoDocumentsParsedInTurns)
{
    pagehost::Start();
    std::string a = "<a href=one.html title='first title'>one</a><font size=+2 color=red>big</font>";
    std::string b = "<p align=center><a name=two>two</a><h2>heading</h2>";
    // Each text is first parsed alone for reference. The two pages below use the address that Dump
    // takes by default, since the base is part of the dump.
    std::string wholeA = Dump(a), wholeB = Dump(b);
    PageDumpPage *pa = PageDumpHost_NewPage("file:///pages/test.html");
    PageDumpPage *pb = PageDumpHost_NewPage("file:///pages/test.html");
    ULONG offA = 0, offB = 0;
    // Each round adds one byte to both texts, and the shorter one is simply passed again once it
    // is whole. The pieces are fresh strings every time, so the offset, not an address, must carry
    // the position from call to call.
    for (size_t end = 1; end <= std::max(a.size(), b.size()); ++end) {
        std::string pieceA = a.substr(0, std::min(end, a.size()));
        std::string pieceB = b.substr(0, std::min(end, b.size()));
        offA = HTMLParse_Document(pa->doc, pieceA.c_str(), ULONG(pieceA.size()), offA, HTMLPARSE_MORE);
        offB = HTMLParse_Document(pb->doc, pieceB.c_str(), ULONG(pieceB.size()), offB, HTMLPARSE_MORE);
    }
    // The last call with COMPLETE is still needed: up to here the parser had to hold back whatever
    // more data might have changed.
    HTMLParse_Document(pa->doc, a.c_str(), ULONG(a.size()), offA, HTMLPARSE_COMPLETE);
    HTMLParse_Document(pb->doc, b.c_str(), ULONG(b.size()), offB, HTMLPARSE_COMPLETE);
    EXPECT_EQ(PageDump_Document(pa->doc), wholeA);
    EXPECT_EQ(PageDump_Document(pb->doc), wholeB);
    PageDumpHost_FreePage(pa);
    PageDumpHost_FreePage(pb);
}

// --- Where a call stops and starts again.

TEST(HTMLParse, StopsAtTheStartOfWhatTheDataCannotFinish)
{
    // The offset is the start of the first thing that needs more data. In "abc<tab" the text is
    // taken and 3 points at the '<'. TITLE, SCRIPT, STYLE and NOFRAMES wait for their end tag, so
    // the offset points at their start tag, and "&am" may still become a longer reference. "done"
    // is taken whole, giving 4.
    struct Case {
        const char *text;
        ULONG offset;
    } cases[] = {
        {"abc<tab", 3},
        {"x<title>half", 1},
        {"x<script>var a = 1;", 1},
        {"x<style>p {", 1},
        {"x<noframes>n", 1},
        {"x&am", 1},
        {"x<!-- open", 1},
        {"done", 4},
    };
    for (const Case &c : cases) {
        pagehost::Start();
        PageDumpPage *page = PageDumpHost_NewPage("file:///t.html");
        std::string text = c.text;
        EXPECT_EQ(HTMLParse_Document(page->doc, text.c_str(), ULONG(text.size()), 0, HTMLPARSE_MORE), c.offset)
            << c.text;
        PageDumpHost_FreePage(page);
    }
}

TEST(HTMLParse, TitleWaitsForItsEnd)
{
    pagehost::Start();
    PageDumpPage *page = PageDumpHost_NewPage("file:///t.html");
    std::string part = "<title>Half";
    // An offset of 0 means that nothing was taken, so the next call starts at the same place with
    // longer data and the title is read once, as a whole.
    EXPECT_EQ(HTMLParse_Document(page->doc, part.c_str(), ULONG(part.size()), 0, HTMLPARSE_MORE), 0u);
    EXPECT_EQ(page->doc->title, nullptr);
    std::string whole = "<title>Half  and\nwhole </title>x";
    EXPECT_EQ(HTMLParse_Document(page->doc, whole.c_str(), ULONG(whole.size()), 0, HTMLPARSE_COMPLETE),
              ULONG(whole.size()));
    // The newline has become a space and the space at the end is gone, but the two spaces in the
    // middle are kept.
    EXPECT_STREQ(page->doc->title, "Half  and whole");
    PageDumpHost_FreePage(page);
}

// A complete document never loses the start of what it could not finish.
TEST(HTMLParse, CompleteDocumentShowsAnUnfinishedEndAsText)
{
    // With no more data to wait for, the held back "<ta" and "&am" have to become text or they
    // would vanish from the page.
    EXPECT_NE(Dump("a <ta").find("text \"a <ta\""), std::string::npos) << Dump("a <ta");
    EXPECT_NE(Dump("a &am").find("text \"a &am\""), std::string::npos) << Dump("a &am");
}

TEST(HTMLParse, ZeroBytesInTheDataAreDropped)
{
    // The length is given because a plain C string would end at the first zero byte. The zero
    // inside "<b" keeps it from being read as a tag, so the result shows "<b>" as text.
    std::string text("a\0b<b\0>c", 8);
    std::string dump = Dump(text);
    EXPECT_NE(dump.find("text \"ab<b>c\""), std::string::npos) << dump;
}

TEST(HTMLParse, AbortedDocumentReturnsAtOnce)
{
    Page page("x");
    // Set by hand to test the check at the start of the call alone. The offset 2 comes back
    // unchanged.
    page.doc()->abort = TRUE;
    std::string more = "<b>more</b>";
    EXPECT_EQ(HTMLParse_Document(page.doc(), more.c_str(), ULONG(more.size()), 2, HTMLPARSE_COMPLETE), 2u);
}

// --- Families built elsewhere.

TEST(HTMLParse, UnbuiltFamilyAddsNothingAndLogsOncePerDocument)
{
    std::string log = LogOf([] {
        Page first("<img src=a><img src=b><embed src=c>");
        Page second("<img src=c>");
    });
    size_t images = 0;
    // Three IMG tags in two documents must give two messages: the second image of the first page
    // adds none, and the second page speaks up again for itself.
    for (size_t at = log.find("images"); at != std::string::npos; at = log.find("images", at + 1))
        ++images;
    EXPECT_EQ(images, 2u) << log;
    // EMBED is built in the page host: nothing said of it.
    EXPECT_EQ(log.find("embedded objects"), std::string::npos) << log;
}

// A stand-in table: a plain layout group, so the frames can be seen.
Object *group_table(const HTMLFactoryCall *call)
{
    return NewObject(LayoutGroupClass_Get()->mcc_Class, nullptr, MA_Layout_Doc, call->doc, MA_Layout_Border,
                     call->table->border, TAG_DONE);
}

// Declared ahead of the page in each test that uses it, so it is destroyed after the page. The
// factory is also taken back when an ASSERT leaves the test early.
struct TableFactory {
    TableFactory() { HTMLParse_SetFactory(HTMLFACTORY_TABLE, group_table); }
    ~TableFactory() { HTMLParse_SetFactory(HTMLFACTORY_TABLE, nullptr); }
};

TEST(HTMLParse, TableCellsStartWithTheBaseFont)
{
    TableFactory tables;
    // FONT is open outside the table. The cells must not inherit its red, and the text after the
    // table must have it again.
    Page page("<font color=red><table><tr><td>a<td>b</table>after</font>");
    std::string dump = page.Dump();
    EXPECT_NE(dump.find("text \"a\" font="), std::string::npos) << dump;
    EXPECT_EQ(dump.find("\"a\" font=%s color=#ff0000"), std::string::npos);
    // The cells' runs are black, the text after the table red again.
    size_t a = dump.find("text \"a\"");
    size_t after = dump.find("text \"after\"");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(after, std::string::npos);
    // The search is limited to the line of this run, so that a colour on another line cannot
    // satisfy it.
    EXPECT_NE(dump.substr(a, dump.find('\n', a) - a).find("color=#000000"), std::string::npos) << dump;
    EXPECT_NE(dump.substr(after, dump.find('\n', after) - after).find("color=#ff0000"), std::string::npos) << dump;
    EXPECT_EQ(page.doc()->currentTable, nullptr);
}

TEST(HTMLParse, TableRowsCellsAndTextBetween)
{
    TableFactory tables;
    // Text between cells belongs to no cell. It lands behind the table in the page body, without
    // its leading space. TH brings bold text and centred cell contents, and BORDER without a value
    // counts as 1.
    EXPECT_EQ(without_fonts(Dump("<table border><tr><td>a</td> between <th>b</table>")),
              "title none\n"
              "base \"file:///pages/test.html\"\n"
              "group margins=8,8,8,8 bg=#ffffff\n"
              "  table spacing=2 padding=1 margins=1,1,1,1 border=1\n"
              "    group margins=2,2,2,2 border=1\n"
              "      text \"a\" style=plain color=#000000\n"
              "    group margins=2,2,2,2 cellalign=center border=1\n"
              "      text \"b\" style=bold color=#000000\n"
              "  text \"between \" style=plain color=#000000\n");
}

TEST(HTMLParse, TableEndGivesTheSavedStateBack)
{
    TableFactory tables;
    // Every kind of state is open when the outer table starts, and its cell then opens a
    // paragraph, a numbered list and a second table without closing the first two. The two TABLE
    // ends must throw the inner state away and restore the outer one.
    Page page("<pre><center><a href=x><ul><li><table><tr><td><p align=right><b>in</b><ol><table>"
              "<tr><td>deep</table></table>after");
    HTMLDoc *doc = page.doc();
    EXPECT_TRUE(doc->inPre);
    EXPECT_EQ(doc->currentAlign, LAYOUT_ALIGN_CENTER);
    EXPECT_EQ(doc->alignDepth[HTMLALIGNSTACK_CENTER], 1u);
    EXPECT_EQ(doc->alignDepth[HTMLALIGNSTACK_P], 0u);
    EXPECT_NE(doc->currentLink, nullptr);
    ASSERT_NE(doc->currentList, nullptr);
    // The list in effect is the UL from outside, not the OL that the cell left open.
    EXPECT_FALSE(doc->currentList->numbered);
    EXPECT_EQ(doc->container, doc->body);
    EXPECT_EQ(doc->tableDepth, 0u);
    EXPECT_EQ(font_entries(doc), 3u);  // the base, PRE's and the link's
}

TEST(HTMLParse, OpenTablesAreClosedAtTheEnd)
{
    TableFactory tables;
    // No end tag comes at all, so finishing the document has to close both tables and make the
    // body the container again.
    Page page("<table><tr><td><table><tr><td>deep");
    EXPECT_EQ(page.doc()->currentTable, nullptr);
    EXPECT_EQ(page.doc()->container, page.doc()->body);
}

// --- Scripts.

struct ScriptsOff {
    // The page host is started first so that the preference can be set. The destructor turns
    // scripts on again, since the setting would otherwise reach the tests that follow.
    ScriptsOff()
    {
        pagehost::Start();
        EXPECT_TRUE(Prefs_SetInt(PREF_JS_ENABLE, 0));
    }
    ~ScriptsOff() { EXPECT_TRUE(Prefs_SetInt(PREF_JS_ENABLE, 1)); }
};

TEST(HTMLParse, ScriptWritesAreParsedInPlace)
{
    std::string dump = Dump("<script>document.write('<b>x</b>')</script>y");
    size_t x = dump.find("text \"x\"");
    size_t y = dump.find("text \"y\"");
    ASSERT_NE(x, std::string::npos) << dump;
    ASSERT_NE(y, std::string::npos) << dump;
    // The written text must stand where the script stood, ahead of what follows it in the source.
    EXPECT_LT(x, y);
    EXPECT_NE(dump.substr(x, dump.find('\n', x) - x).find("style=bold"), std::string::npos) << dump;
}

TEST(HTMLParse, ScriptsOffShowNoscriptAndDropTheScript)
{
    ScriptsOff off;
    std::string dump = Dump("<script>document.write('x')</script>y<noscript>n</noscript>");
    // Neither the output of the script nor its source may show. "document" stands for the source,
    // as the default page address does not contain that word.
    EXPECT_EQ(dump.find("\"x"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("document"), std::string::npos) << dump;
    // The dropped script and the NOSCRIPT tags leave no break, so both letters end up in one run.
    EXPECT_NE(dump.find("text \"yn\""), std::string::npos) << dump;
}

TEST(HTMLParse, WritesNestedTooDeeplyEndWithAScriptError)
{
    // Each written script writes another one.
    std::string log = LogOf([&] { Page page("<script>var n = 0; function w() { n++; if (n < 40) "
                                "document.write('<script>w()</' + 'script>'); } w();</script>end"); });
    EXPECT_NE(log.find("too deeply"), std::string::npos) << log;
}

TEST(HTMLParse, ExternalScriptLoadsBeforeTheRestAndAFailedOneCountsForNothing)
{
    // A file address lets the relative src names be loaded from the fixtures directory. missing.js
    // is absent, and the contents of its SCRIPT are then shown as ordinary page text.
    std::string dir = std::string("file://") + TREVANE_FIXTURES + "/document/scripts/";
    Page page("<script src=write.js></script>after<script src=missing.js>shown</script>", {}, false,
              (dir + "page.html").c_str());
    std::string dump = page.Dump();
    size_t written = dump.find("text \"written by write.js\"");
    // The closing quote is left out of the search because "shown" may join this run.
    size_t after = dump.find("text \"after");
    ASSERT_NE(written, std::string::npos) << dump;
    ASSERT_NE(after, std::string::npos) << dump;
    EXPECT_LT(written, after);
    EXPECT_NE(dump.find("shown"), std::string::npos) << dump;
}

// A recorder declares two handlers as functions; the others it does not.
const JSPropDesc recorder_table[] = {
    {"onclick", JSVALUE_FUNCTION, 9201},
    {"onmouseover", JSVALUE_FUNCTION, 9202},
    {nullptr, 0, 0},
};
// Filled by the dispatcher below. The test clears it before each attach, so the list holds the
// names from that call.
std::vector<std::string> recorded;

// Answers two questions of the parser: which type a property has, with 0 for one the table lacks,
// and whether a value may be set. A name is recorded if a function with a positive number arrives.
// Other methods, creation and disposal among them, go to the superclass.
IPTR recorder_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == MM_JsFindProperty) {
        const JSPropDesc *row = JSProps_Find(recorder_table, reinterpret_cast<MP_JsFindProperty *>(msg)->name);
        return row ? row->type : 0;
    }
    if (msg->MethodID == MM_JsSetProperty) {
        auto *m = reinterpret_cast<MP_JsSetProperty *>(msg);
        if (m->type == JSVALUE_FUNCTION && *static_cast<const LONG *>(m->value) > 0)
            recorded.push_back(m->name);
        return 1;
    }
    return DoSuperMethodA(cl, obj, msg);
}

TEST(HTMLParse, EventHandlersAreCompiledForTheFunctionsAClassDeclares)
{
    Page page("");
    IClass *cl = MakeClass(nullptr, ROOTCLASS, nullptr, 0, 0);
    ASSERT_NE(cl, nullptr);
    SetClassDispatcher(cl, recorder_dispatch);
    Object *recorder = NewObject(cl, nullptr, TAG_DONE);
    // Of the four handlers the recorder declares two. "onfocus" is valid script but undeclared,
    // and "onload" is undeclared and would not compile either. Upper case and the "javascript:"
    // prefix must make no difference.
    std::string tag = "<a onclick='x = 1' ONMOUSEOVER=\"javascript:y = 2\" onfocus='z = 3' onload='('>";
    CONST_STRPTR cursor = tag.c_str();
    LONG line = 1;
    // Read with the document's own tokenizer, because the attach call finds the handlers in the
    // attributes of its latest tag. No other tag may be read in between.
    ASSERT_EQ(HTMLTok_NextToken(page.doc()->tokenizer, &cursor, &line, FALSE), HTMLTAG_A);
    recorded.clear();
    HTMLParse_AttachEventHandlers(page.doc(), recorder);
    EXPECT_EQ(recorded, (std::vector<std::string>{"onclick", "onmouseover"}));
    {
        // The attributes are still in place, so the empty list is due to the preference alone. The
        // block ends the guard before the clean-up.
        ScriptsOff off;
        recorded.clear();
        HTMLParse_AttachEventHandlers(page.doc(), recorder);
        EXPECT_TRUE(recorded.empty());
    }
    // The object goes first: a class cannot be freed while it still has objects.
    DisposeObject(recorder);
    FreeClass(cl);
}

// --- Plain text.

TEST(HTMLParse, PlainTextLinesTabsAndControlCharacters)
{
    // The tab after one character fills up to column 8, so seven spaces follow the "a". CR and LF
    // make one line end, the two control characters become spaces, and "<b>" stays text.
    std::string dump = Dump("a\tb\r\n\x01\x02<b>\n", {}, true);
    EXPECT_NE(dump.find("text \"a       b\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("text \"  <b>\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("nobreak"), std::string::npos) << dump;
    // The text has 11 bytes. Offset 4 falls between CR and LF, where a parser that forgot the CR
    // would make two line ends.
    for (size_t split = 1; split < 10; ++split)
        EXPECT_EQ(Dump("a\tb\r\n\x01\x02<b>\n", {split}, true), dump) << split;
}

}  // namespace
