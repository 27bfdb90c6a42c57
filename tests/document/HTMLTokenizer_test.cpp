/*
 * Runs HTML snippets, the tag and entity tables and whole documents through the tokenizer and
 * compares what comes out. Many checks use the tokenstream helpers, which turn a run of tokens
 * into one readable string and keep a line count; others call HTMLTok_NextToken directly and look
 * at token, cursor and line. Those direct calls share the state tok, and their last argument says
 * whether more data may follow: with TRUE an unfinished construct answers 0. The split tests build
 * on that: they feed a document in pieces, resume at the returned offset and expect the result of
 * a single pass.
 */
#include "document/HTMLTokenizer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "document/HTMLCharMap.h"
#include "document/HTMLEntityTable.h"
#include "document/HTMLTagTable.h"
#include "tests/document/TokenStream.h"

namespace {

// The tokenizer state these read with (each program its own).
HTMLTokState tok;

using tokenstream::Render;

// The expected text is a notation: a tag stands in brackets with its attributes, an unknown tag as
// [?], and a byte such as 0xA9 as the four characters \xA9. The input is a plain C string, so a
// zero byte inside it ends it.
struct RenderCase {
    const char *input;
    const char *tokens;
};

// Uses EXPECT, so a failing row does not stop the rows after it, and names the input because the
// rows share one source line.
void expect_renders(const RenderCase *cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(Render(cases[i].input), cases[i].tokens) << "input: " << cases[i].input;
}

TEST(HTMLTokenizer, CharacterReferences)
{
    // Numbers above 255 come out as a blank, as 8364 does. 4294967361 is 2^32 + 65 and
    // 0x10000000041 is 2^40 + 0x41, so both would pass for 'A' if the high bits were lost. In the
    // row with 16 hex digits the first 15 make 4, shown as \x04, and the last digit stays behind
    // as the text "1;".
    const RenderCase cases[] = {
        {"a &amp; b", "a & b"},
        {"&AMP;", "&AMP;"},  // names are case-sensitive
        {"&copy x", "\\xA9 x"},
        {"&COPY;", "\\xA9"},
        {"&#150;", "-"},
        {"&#8364;", " "},
        {"&#x41;", "A"},
        {"&#X61;", "a"},
        {"&#xZ", " Z"},  // no digits count as 0: a blank, the # and x used
        {"&#amp;", "&"},
        {"&#0;", " "},
        {"&#x;", " "},
        {"&#;", "&#;"},
        {"&#147;", "\""},  // numbers go through the character map
        {"&#4294967361;", " "},  // would wrap to 65 in 32 bits
        {"&#99999999999999999999;", " 9999;"},  // 16 digits are read
        {"&#x10000000041;", " "},
        {"&#x0000000000000041;", "\\x041;"},  // 15 hex digits are read
        {"&#65", "A"},
        {"&#65x", "Ax"},
        {"& b", "& b"},
        {"a&b", "a&b"},
        {"&bogus;", "&bogus;"},
        {"&ampx;", "&ampx;"},
        {"&amp", "&"},
        {"&am", "&am"},
        {"&", "&"},
        {"&#", "&#"},
        {"&nbsp;", "\\xA0"},
        {"&lt;b&gt;", "<b>"},
        {"&euro;&mdash;&ldquo;&bull;&OElig;&beta;", "e-\"\\xB7\\xD8\\xDF"},
        {"&brkbar;&angst;&half;&hibar;&die;", "\\xA6\\xC5\\xBD\\xAF\\xA8"},
        {"&excl;&quot;&dollar;&percnt;&apos;&commat;&lsqb;&bsol;&rsqb;&lowbar;&verbar;&tilde;&sim;",
         "!\"$%'@[\\]_|~~"},
        {"&yuml;&Yacute;&thorn;&ETH;&szlig;", "\\xFF\\xDD\\xFE\\xD0\\xDF"},
    };
    expect_renders(cases, std::size(cases));
}

TEST(HTMLTokenizer, CharacterMap)
{
    // The Windows-1252 look-alikes, written out independently of the table.
    std::map<int, int> changed = {{27, 32},   {128, 101}, {130, 44},  {131, 102}, {132, 34},  {133, 46},
                                  {134, 43},  {135, 35},  {136, 94},  {137, 216}, {138, 83},  {139, 40},
                                  {140, 216}, {142, 90},  {145, 96},  {146, 39},  {147, 34},  {148, 34},
                                  {149, 183}, {150, 45},  {151, 45},  {152, 126}, {153, 174}, {154, 115},
                                  {155, 41},  {156, 248}, {158, 122}, {159, 89}};
    // Starts at 1 because a zero byte ends the text and gives no character token; its map entry is
    // checked after the loop.
    for (int c = 1; c < 256; ++c) {
        int expected = changed.count(c) ? changed[c] : c;
        EXPECT_EQ(HTMLCharMap[c], expected) << c;
        // These two bytes open a reference or a tag, so they are left to the tests of those
        // constructs.
        if (c == '<' || c == '&')
            continue;
        char text[2] = {static_cast<char>(c), 0};
        CONST_STRPTR cursor = text;
        LONG line = 1;
        LONG token = HTMLTok_NextToken(&tok, &cursor, &line, FALSE);
        // The token is the mapped value as a positive number, also for bytes from 128 up. Byte 160
        // is the exception: the map keeps it, but raw in the text it becomes a plain blank, while
        // &nbsp; in the test above stays \xA0.
        EXPECT_EQ(token, c == 160 ? 32 : expected) << "raw byte " << c;
        EXPECT_EQ(cursor, text + 1);
        EXPECT_EQ(line, c == '\n' ? 2 : 1);
    }
    EXPECT_EQ(HTMLCharMap[0], 0);
}

TEST(HTMLTokenizer, Tags)
{
    // Attribute names come out in upper case and values as written. An attribute without '=' gets
    // an empty value, and an unquoted value runs up to white space or '>', so the slash in size=2/
    // belongs to the value. A '<' not directly followed by a usable name is text, as in "< b>" and
    // "</>".
    const RenderCase cases[] = {
        {"<b>x</b>", "[b]x[/b]"},
        {"</B>", "[/b]"},
        {"<foo>a</foo>", "[?]a[?]"},
        {"< b>", "< b>"},
        {"<>", "<>"},
        {"<<b>", "<[b]"},
        {"</>", "</>"},
        {"</ b>", "</ b>"},
        {"<&x>", "<&x>"},
        {"<IMAGE>", "[img]"},
        {"<centre></CENTER>", "[center][/center]"},
        {"<img src=a.gif width=10>", "[img SRC=a.gif WIDTH=10]"},
        {"<a href=\"x y\" title='a \"b\"' c=d e>", "[a HREF=x y TITLE=a \"b\" C=d E=]"},
        {"<a b = \"c\"  d\t=\te >", "[a B=c D=e]"},
        {"<a title=\"x > y\">", "[a TITLE=x > y]"},
        {"<a =x>", "[a =x]"},
        {"<br/>", "[?]"},  // the name runs to '>' or white space
        {"<hr size=2/>", "[hr SIZE=2/]"},
        {"<p\n>", "[p]"},
        {"<!DOCTYPE html>", "[? HTML=]"},
        {"<a href=x", ""},  // the attribute list never ends: the tag is dropped
        {"<ta", "<ta"},     // complete text: a '<' without a finished tag is text
        {"<", "<"},
        {"<b\0>", "<b"},  // (the zero ends the C string here)
    };
    expect_renders(cases, std::size(cases));
}

TEST(HTMLTokenizer, Comments)
{
    // The dashes that open a comment do not also close it: in "<!-->x-->y" the first '>' is still
    // inside, and only the second "-->" ends it, which leaves y.
    const RenderCase cases[] = {
        {"<!-- a -- b -->x", "x"},
        {"<!---->x", "x"},
        {"<!--->z-->y", "y"},
        {"<!-->x-->y", "y"},
        {"<!-- one --><!-- two -->y", "y"},
        {"a<!-- <b> -->b", "ab"},
        {"<!- x ->y", "[? X= -=]y"},  // not a comment: a tag named "!-"
        {"a<!-- b", "a<!-- b"},  // complete text: an unterminated comment is text
    };
    expect_renders(cases, std::size(cases));
}

// One call made while more data may follow. Token 0 means that nothing could be decided yet, and
// the cursor is then the place to resume from.
struct IncompleteCase {
    const char *input;
    LONG token;
    size_t cursor;  // offset after the call
    LONG line;      // starting from 1
};

TEST(HTMLTokenizer, IncompleteAtTheEndWhileMoreDataFollows)
{
    // A reference waits until something ends it: a ';', another character that cannot belong to
    // it, or the digit limit. "&#" and 16 digits still wait, but a 17th digit settles it with 18
    // bytes used. An unfinished tag name leaves the cursor at its '<', whereas an open attribute
    // list has moved it to the end.
    const IncompleteCase cases[] = {
        {"", 0, 0, 1},
        {"&am", 0, 0, 1},
        {"&amp", 0, 0, 1},  // a ';' may still come
        {"&ampx", 0, 0, 1},
        {"&amp;", '&', 5, 1},
        {"&amp x", '&', 4, 1},
        {"&#65", 0, 0, 1},
        {"&#x4", 0, 0, 1},
        {"&#x", 0, 0, 1},
        {"&#", 0, 0, 1},
        {"&", 0, 0, 1},
        {"&#1234567890123456", 0, 0, 1},
        {"&#12345678901234567", ' ', 18, 1},  // 16 digits used, the 17th is text
        {"& ", '&', 1, 1},
        {"<", 0, 0, 1},
        {"</", 0, 0, 1},
        {"<ta", 0, 0, 1},
        {"<!-", 0, 0, 1},
        {"< ", '<', 1, 1},
        {"<!--x\n", 0, 0, 1},
        {"<!-- a\n --><!-- b\n", 0, 11, 2},  // the first comment is consumed
        {"<!-- a\n --><ta", 0, 11, 2},
        {"<!-- a\n -->", 0, 11, 2},
        {"<a href=x", 0, 9, 1},        // an unfinished attribute list: cursor at the end
        {"<a\nhref='x\n", 0, 11, 3},   // ... with its newlines counted
        {"<b>", HTMLTAG_B, 3, 1},
    };
    for (const IncompleteCase &c : cases) {
        CONST_STRPTR cursor = c.input;
        LONG line = 1;
        EXPECT_EQ(HTMLTok_NextToken(&tok, &cursor, &line, TRUE), c.token) << c.input;
        EXPECT_EQ(static_cast<size_t>(cursor - c.input), c.cursor) << c.input;
        EXPECT_EQ(line, c.line) << c.input;
    }
}

TEST(HTMLTokenizer, LinesAreCountedOnceEach)
{
    // Seven newlines stand in the source: in text, between attributes, within a comment, in the CR
    // LF pair and inside a quoted value. &#10; yields a newline character but is no line of the
    // source, so it must not raise the count.
    std::string text = "a\nb<p\nx=1>\n<!--\n\n-->c\r\nd&#10;<a title='\n'>";
    tokenstream::Stream out = tokenstream::Whole(text);
    EXPECT_EQ(out.line, 1 + 7);
    EXPECT_EQ(out.text, "a\\x0Ab[p X=1]\\x0Ac\\x0D\\x0Ad\\x0A[a TITLE=\n]");
}

TEST(HTMLTokenizer, TagTableIsComplete)
{
    // The loop collects the ids in a set, so names that share an id count once: 80 rows give 78
    // ids, because center and centre are one tag and so are img and image.
    std::set<LONG> ids;
    UWORD lastLength = 0;
    size_t rows = 0;
    for (const HTMLTagRow *row = HTMLTagTable; row->name; ++row, ++rows) {
        // Rows must be ordered by name length, shortest first; equal lengths may follow each
        // other.
        EXPECT_GE(row->length, lastLength) << row->name;
        EXPECT_EQ(row->length, std::strlen(row->name));
        lastLength = row->length;
        ids.insert(row->id);
        std::string upper;
        for (const char *p = row->name; *p; ++p)
            upper += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        EXPECT_EQ(Render(std::string("<") + row->name + ">"), Render(std::string("<") + upper + ">"));
        CONST_STRPTR cursor;
        LONG line = 1;
        std::string start = std::string("<") + row->name + " x>";
        cursor = start.c_str();
        EXPECT_EQ(HTMLTok_NextToken(&tok, &cursor, &line, FALSE), row->id) << row->name;
        std::string end = "</" + upper + ">";
        cursor = end.c_str();
        // An end tag answers the id of its start tag plus HTMLTAG_END, here with the name in upper
        // case to cover case folding too.
        EXPECT_EQ(HTMLTok_NextToken(&tok, &cursor, &line, FALSE), row->id + HTMLTAG_END) << row->name;
    }
    EXPECT_EQ(rows, 80u);
    // The closing row has no name; its length of 32767 continues the rising order of lengths.
    EXPECT_EQ(HTMLTagTable[80].length, 32767);
    EXPECT_EQ(HTMLTagTable[80].id, 0);
    std::set<LONG> expected;
    // 257 to 338 are 82 numbers, and the four left out bring them to the 78 ids expected from the
    // table.
    for (LONG id = 257; id <= 338; ++id) {
        if (id != 298 && id != 309 && id != 310 && id != 324)
            expected.insert(id);
    }
    EXPECT_EQ(ids, expected);

    const struct {
        const char *name;
        LONG id;
    } named[] = {{"h1", 257}, {"b", 263}, {"blockquote", 266}, {"center", 269}, {"centre", 269},
                 {"img", 281}, {"image", 281}, {"textarea", 294}, {"body", 297}, {"isindex", 299},
                 {"colgroup", 308}, {"font", 311}, {"embed", 323}, {"style", 325}, {"var", 338}};
    for (const auto &n : named)
        EXPECT_EQ(HTMLTagTable_Lookup(reinterpret_cast<const UBYTE *>(n.name), std::strlen(n.name)), n.id);
    // One letter more than a known name must not match: the whole given length counts, not a
    // common beginning.
    EXPECT_EQ(HTMLTagTable_Lookup(reinterpret_cast<const UBYTE *>("blockquotes"), 11), HTMLTAG_UNKNOWN);
    EXPECT_EQ(HTMLTagTable_Lookup(reinterpret_cast<const UBYTE *>(""), 0), HTMLTAG_UNKNOWN);
}

TEST(HTMLTokenizer, EntityTableHas162DistinctNames)
{
    std::set<std::string> names;
    std::set<int> latin1;
    size_t rows = 0;
    for (const HTMLEntityRow *row = HTMLEntityTable; row->name; ++row, ++rows) {
        EXPECT_EQ(row->length, std::strlen(row->name));
        names.insert(row->name);
        // The first 96 rows have to be the characters 160 to 255. Since the set must hold 96
        // values with 160 lowest and 255 highest, a duplicate or a gap would show.
        if (rows < 96)
            latin1.insert(row->character);
        std::string text = std::string("&") + row->name + ";";
        CONST_STRPTR cursor = text.c_str();
        LONG line = 1;
        // Even with more data announced the answer comes at once, because the ';' ends the name.
        // The token is the character after the character map, not the table's own value.
        EXPECT_EQ(HTMLTok_NextToken(&tok, &cursor, &line, TRUE), HTMLCharMap[row->character]) << row->name;
        EXPECT_EQ(*cursor, 0) << row->name;
    }
    EXPECT_EQ(rows, 162u);
    EXPECT_EQ(names.size(), 162u);
    EXPECT_EQ(latin1.size(), 96u);  // each of 160..255 once
    EXPECT_EQ(*latin1.begin(), 160);
    EXPECT_EQ(*latin1.rbegin(), 255);
}

TEST(HTMLTokenizer, DecodeEntityCounts)
{
    // The count covers what was used behind the '&', including a ';' when there is one: 4 for
    // "amp;x" but 3 for "amp x". An unknown name answers character 0 and still reports its length,
    // 6 for "bogus;".
    const struct {
        const char *text;  // behind the '&'
        UBYTE character;
        ULONG count;
    } cases[] = {{"amp;x", '&', 4}, {"amp x", '&', 3}, {"#65;", 'A', 4}, {"#x41", 'A', 4},
                 {"#xZ", ' ', 2},   {"#amp;", '&', 5}, {"bogus;", 0, 6},   {"", 0, 0}};
    for (const auto &c : cases) {
        // Preset to a value that no row expects, so a call that leaves the count unwritten fails.
        ULONG count = 99;
        EXPECT_EQ(HTMLTok_DecodeEntity(c.text, &count), c.character) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
}

TEST(HTMLTokenizer, DecodeEntitiesCopiesUndecodableAsTheyStand)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {{"a &amp; b &bogus; &#65;&#x42; & c &", "a & b &bogus; AB & c &"},
                 {"", ""},
                 {"&lt;&gt;&quot", "<>\""},
                 {"&#8364;&#x;", "  "}};
    for (const auto &c : cases) {
        // Decoded text may not be longer than its source, so the length of the input plus the
        // ending zero is enough room. The X filling makes a missing zero visible as trailing
        // letters.
        std::string buffer(std::strlen(c.in) + 1, 'X');
        HTMLTok_DecodeEntities(c.in, buffer.data());
        EXPECT_STREQ(buffer.c_str(), c.out) << c.in;
        std::string inPlace = c.in;
        // Source and destination are the same memory here: writing must not overtake reading.
        HTMLTok_DecodeEntities(inPlace.data(), inPlace.data());
        EXPECT_STREQ(inPlace.c_str(), c.out) << c.in;
    }
}

std::string read_fixture(const char *name)
{
    // Opened as binary so that line ends and zero bytes arrive unchanged; the split tests count in
    // bytes.
    std::ifstream in(std::string(TREVANE_FIXTURES) + "/document/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::stringstream data;
    data << in.rdbuf();
    return data.str();
}

// Documents that exercise every construct across a boundary.
std::vector<std::string> split_documents()
{
    std::vector<std::string> documents = {read_fixture("page.html"), read_fixture("tricky.html")};
    std::string generated = "<a href=\"" + std::string(3000, 'u') + "&amp;v\" name=n>long</a>&#1";
    // The explicit length of 10 keeps the zero bytes, at which a plain C string would end. They
    // follow an unfinished "&#1" and also fall inside a tag and behind a lone '&'.
    generated += std::string("\0mid<b\0>&\0", 10);
    generated += "<!-- x\n\n -->tail &copy";
    documents.push_back(generated);
    return documents;
}

TEST(HTMLTokenizer, SplitAtEveryOffsetGivesTheSameTokens)
{
    for (const std::string &document : split_documents()) {
        tokenstream::Stream whole = tokenstream::Whole(document);
        ASSERT_FALSE(whole.text.empty());
        // Both ends are included: at 0 the first portion is empty, at the full size the second
        // call only has to finish.
        for (size_t split = 0; split <= document.size(); ++split) {
            tokenstream::Stream parts;
            // The first call gets a copy cut at the split, so it cannot look ahead. The second
            // gets the whole document from the resume offset and reads a construct that was cut in
            // two again.
            size_t resume = tokenstream::Feed(document.substr(0, split), 0, false, parts);
            ASSERT_LE(resume, split);
            tokenstream::Feed(document, resume, true, parts);
            ASSERT_EQ(parts.text, whole.text) << "split at " << split;
            ASSERT_EQ(parts.line, whole.line) << "split at " << split;
        }
    }
}

TEST(HTMLTokenizer, BytePortionsGiveTheSameTokens)
{
    for (const std::string &document : split_documents()) {
        tokenstream::Stream whole = tokenstream::Whole(document);
        tokenstream::Stream parts;
        size_t resume = 0;
        // The text grows by one byte per round and the offset is carried over, so a long construct
        // is interrupted many times and not just once.
        for (size_t length = 1; length <= document.size(); ++length)
            resume = tokenstream::Feed(document.substr(0, length), resume, false, parts);
        // The length is the same as in the last round, but now nothing more follows; this settles
        // what was held back, such as the "&copy" at the end of the generated document.
        tokenstream::Feed(document, resume, true, parts);
        EXPECT_EQ(parts.text, whole.text);
        EXPECT_EQ(parts.line, whole.line);
    }
}

TEST(HTMLTokenizer, PageFixtureTokens)
{
    tokenstream::Stream out = tokenstream::Whole(read_fixture("page.html"));
    // Excerpts that must occur somewhere in the output. References in attribute values are still
    // undecoded at this stage, as in a=1&amp;b=2, while those in text are resolved.
    const char *expected[] = {
        "[title]Caf\\xE9 & Bar   menu[/title]",
        "[body BGCOLOR=#FFFFFF TEXT=black LINK=#0000ff VLINK=purple]",
        "[p]Prices < e10 - \\xA9 2001, \\xA9 \\xA9 \\xA9[/p]",
        "[td VALIGN=top NOWRAP=]one[/td][td COLSPAN=2]two & three[/td]",
        "[li]second \\xA0item[/ul]",
        "[a HREF=page.html?a=1&amp;b=2 NAME=top TARGET=_blank]link[/a]",
        "[img SRC=a.gif WIDTH=010 HEIGHT=20 ALT=An &quot;image&quot;]",
        "if (a < b && c > d) document.write(\"[b]x[/b]\");",
        "[? BAR=baz]unknown[?]",
        "\\x0A\\x0A[p]End of [b]page[/b].[/p]",
    };
    for (const char *piece : expected)
        EXPECT_NE(out.text.find(piece), std::string::npos) << piece << "\nin\n" << out.text;
    EXPECT_EQ(out.text.find("comment"), std::string::npos);
    EXPECT_EQ(out.line, 31);
}

}  // namespace
