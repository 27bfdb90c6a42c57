/*
 * Checks the IFF writer and parser against memory streams, comparing exact bytes, chunk events and
 * error codes. A MemoryBytes record stands in for the file: open_memory ties it to a handle, reads
 * come from data and writes go to written. write_sample builds one nested FORM that the write test
 * compares byte for byte and several read tests then parse, so a change to its layout changes
 * their expected sizes and depths too. The remaining tests build their input by hand with Bytes,
 * mostly to show how damaged input and wrong calls are refused.
 */
#include "platform/iff/IFFParse.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IFFTestStream.h"

namespace {

constexpr ULONG ID_TEST = MAKE_ID('T', 'E', 'S', 'T');
constexpr ULONG ID_SUBT = MAKE_ID('S', 'U', 'B', 'T');
constexpr ULONG ID_HEAD = MAKE_ID('H', 'E', 'A', 'D');
constexpr ULONG ID_NAME = MAKE_ID('N', 'A', 'M', 'E');
constexpr ULONG ID_DATA = MAKE_ID('D', 'A', 'T', 'A');
constexpr ULONG ID_ODD1 = MAKE_ID('O', 'D', 'D', '1');

// Turns a packed id back into its four characters, highest byte first, so event lists compare and
// print as readable text.
std::string id_text(ULONG id)
{
    std::string s;
    // The shifts run 24, 16, 8, 0 and the cast keeps the low 8 bits, so ID_NAME gives N, A, M, E
    // in that order.
    for (int shift = 24; shift >= 0; shift -= 8)
        s += char(id >> shift);
    return s;
}

// Writes one whole data chunk and returns 0 or the first failure. With knownSize the length is
// declared up front; without it the size has to be worked out when the chunk is popped. The tests
// use both ways because the bytes must come out the same.
LONG write_chunk(IFFHandle *iff, ULONG id, const std::string &data, bool knownSize)
{
    LONG err = PushChunk(iff, 0, id, knownSize ? LONG(data.size()) : IFFSIZE_UNKNOWN);
    if (err)
        return err;
    // A short or refused write becomes -1, and the chunk is then left open on the handle.
    if (WriteChunkBytes(iff, data.data(), LONG(data.size())) != LONG(data.size()))
        return -1;
    return PopChunk(iff);
}

// FORM TEST { HEAD "head", NAME "abc", FORM SUBT { NAME "inner", DATA "12345" }, ODD1 "x" }
std::vector<UBYTE> write_sample()
{
    MemoryBytes m;
    IFFHandle *iff = open_memory(&m, IFFF_WRITE);
    // EXPECT is used throughout this function because the ASSERT macros need a function that
    // returns void.
    EXPECT_NE(iff, nullptr);
    // The outer FORM is opened without a size, so its header can only be completed once all its
    // contents are known.
    EXPECT_EQ(PushChunk(iff, ID_TEST, ID_FORM, IFFSIZE_UNKNOWN), 0);
    EXPECT_EQ(iff->iff_Depth, 1);
    EXPECT_EQ(write_chunk(iff, ID_HEAD, "head", true), 0);
    EXPECT_EQ(write_chunk(iff, ID_NAME, "abc", false), 0);
    EXPECT_EQ(PushChunk(iff, ID_SUBT, ID_FORM, IFFSIZE_UNKNOWN), 0);
    EXPECT_EQ(write_chunk(iff, ID_NAME, "inner", true), 0);
    EXPECT_EQ(write_chunk(iff, ID_DATA, "12345", false), 0);
    // Closes the inner FORM. Its size is 32: 4 for the type, 14 for NAME (8 header, 5 data, 1 pad)
    // and 14 for DATA.
    EXPECT_EQ(PopChunk(iff), 0);
    EXPECT_EQ(write_chunk(iff, ID_ODD1, "x", false), 0);
    EXPECT_TRUE(m.written.empty()) << "nothing reaches the stream before the top pop";
    EXPECT_EQ(PopChunk(iff), 0);
    EXPECT_EQ(iff->iff_Depth, 0);
    FreeIFF(iff);
    return m.written;
}

TEST(IFFWrite, NestedChunksGetTheirSizesAndPads)
{
    // The same tree is built bottom up with Bytes, which computes sizes and pads itself, so the
    // writer is not checked against its own arithmetic.
    std::vector<UBYTE> inner = Bytes().chunk("NAME", {'i', 'n', 'n', 'e', 'r'})
                                   .chunk("DATA", {'1', '2', '3', '4', '5'}).b;
    std::vector<UBYTE> contents = Bytes()
                                      .chunk("HEAD", {'h', 'e', 'a', 'd'})
                                      .chunk("NAME", {'a', 'b', 'c'})
                                      .group("FORM", "SUBT", inner)
                                      .chunk("ODD1", {'x'})
                                      .b;
    // The outer size is 78: 4 for the type, then 12 for HEAD, 12 for NAME, 40 for the inner FORM
    // with its header, and 10 for ODD1.
    std::vector<UBYTE> expected = Bytes().group("FORM", "TEST", contents).b;
    EXPECT_EQ(write_sample(), expected);
    // Odd-length chunks carry a pad byte that their own size leaves out but the enclosing group's
    // size counts, so the whole file has an even length.
    EXPECT_EQ(expected.size() % 2, 0u);
}

// Wrong calls on one write session. The order matters: each refused call must leave the handle as
// it was, because later lines go on with the same open chunks.
TEST(IFFWrite, MisuseIsRefused)
{
    MemoryBytes m;
    IFFHandle *iff = open_memory(&m, IFFF_WRITE);
    ASSERT_NE(iff, nullptr);
    EXPECT_EQ(WriteChunkBytes(iff, "x", 1), IFFERR_NOSCOPE);
    EXPECT_EQ(PopChunk(iff), IFFERR_NOSCOPE);
    EXPECT_EQ(PushChunk(iff, 0, ID_NAME, 4), IFFERR_NOTIFF) << "a data chunk at the top level";
    // The zero byte makes the type unprintable; further down, an id with a leading blank is
    // refused with the same code.
    EXPECT_EQ(PushChunk(iff, MAKE_ID('t', 'e', 's', 0), ID_FORM, IFFSIZE_UNKNOWN), IFFERR_SYNTAX);
    // The declared 24 includes the 4 type bytes, which leaves 20 for chunks. A NAME of 20 needs 28
    // with its header and so is refused when pushed.
    ASSERT_EQ(PushChunk(iff, ID_TEST, ID_FORM, 24), 0);
    EXPECT_EQ(WriteChunkBytes(iff, "x", 1), IFFERR_SYNTAX) << "bytes straight into a group";
    EXPECT_EQ(PushChunk(iff, 0, MAKE_ID(' ', 'A', 'B', 'C'), 2), IFFERR_SYNTAX);
    EXPECT_EQ(PushChunk(iff, 0, ID_NAME, 20), IFFERR_SYNTAX) << "does not fit the FORM's 24";
    EXPECT_EQ(PushChunk(iff, ID_TEST, ID_PROP, IFFSIZE_UNKNOWN), IFFERR_SYNTAX);
    ASSERT_EQ(PushChunk(iff, 0, ID_NAME, 4), 0);
    // The write is refused whole rather than cut to 4 bytes: the two writes of 2 bytes that follow
    // still fill the chunk exactly.
    EXPECT_EQ(WriteChunkBytes(iff, "abcde", 5), IFFERR_SYNTAX) << "past the declared size";
    EXPECT_EQ(WriteChunkBytes(iff, "ab", 2), 2);
    // A failed pop keeps the chunk open, which is why the missing two bytes can still be written
    // and the next pop succeeds.
    EXPECT_EQ(PopChunk(iff), IFFERR_MANGLED) << "2 of 4 bytes";
    EXPECT_EQ(WriteChunkBytes(iff, "cd", 2), 2);
    EXPECT_EQ(PopChunk(iff), 0);
    // With an unknown size, nothing can be checked against the parent at the push, so the overflow
    // shows up at the pop.
    ASSERT_EQ(PushChunk(iff, 0, ID_DATA, IFFSIZE_UNKNOWN), 0);
    EXPECT_EQ(WriteChunkBytes(iff, "0123456789", 10), 10);
    EXPECT_EQ(PopChunk(iff), IFFERR_MANGLED) << "12 + 8 + 10 passes the FORM's 24";
    CloseIFF(iff);
    EXPECT_TRUE(m.written.empty()) << "a session closed with open chunks writes nothing";

    // The closed handle is opened again without setting the stream or factory a second time, and
    // it starts with no chunks open.
    ASSERT_EQ(OpenIFF(iff, IFFF_WRITE), 0);
    ASSERT_EQ(PushChunk(iff, ID_TEST, ID_LIST, IFFSIZE_UNKNOWN), 0);
    EXPECT_EQ(PushChunk(iff, 0, ID_NAME, 4), IFFERR_SYNTAX) << "a LIST holds groups only";
    // A PROP is accepted here because its parent is a LIST; the same push inside the FORM above
    // was refused.
    EXPECT_EQ(PushChunk(iff, ID_TEST, ID_PROP, IFFSIZE_UNKNOWN), 0);
    FreeIFF(iff);
}

// One stop of the parser, recorded as plain values because the context node does not outlive the
// chunk it describes.
struct Event {
    std::string what;  // "in" or "out"
    std::string id;
    std::string type;
    LONG size;
    LONG depth;
    // Needed by the vector comparison in EXPECT_EQ.
    bool operator==(const Event &o) const
    {
        return what == o.what && id == o.id && type == o.type && size == o.size && depth == o.depth;
    }
};

// Lets a failed comparison print events as text such as "in NAME/TEST 3 @2" instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const Event &e)
{
    return os << e.what << " " << e.id << "/" << e.type << " " << e.size << " @" << e.depth;
}

TEST(IFFRead, StepVisitsEveryChunkInOrder)
{
    MemoryBytes m;
    m.data = write_sample();
    // An 8-byte chunk header then arrives as 3, 3 and 2 bytes, so the parser has to keep reading
    // until a request is filled.
    m.readLimit = 3;  // the stream hands out odd little pieces
    IFFHandle *iff = open_memory(&m, IFFF_READ);
    ASSERT_NE(iff, nullptr);
    std::vector<Event> events;
    // The guard ends the test if the parser never reports the end; the sample needs 14 stops.
    for (int guard = 0; guard < 100; ++guard) {
        LONG err = ParseIFF(iff, IFFPARSE_STEP);
        if (err == IFFERR_EOF)
            break;
        ASSERT_TRUE(err == 0 || err == IFFERR_EOC) << err;
        // On IFFERR_EOC the chunk being left is still current, so its id, size and depth can be
        // read just as on entry.
        ContextNode *cn = CurrentChunk(iff);
        ASSERT_NE(cn, nullptr);
        events.push_back({err == 0 ? "in" : "out", id_text(cn->cn_ID), id_text(cn->cn_Type),
                          cn->cn_Size, iff->iff_Depth});
    }
    // A data chunk carries the type of the group around it. Sizes leave out the 8 header bytes and
    // the pad: ODD1 counts 1, while the inner FORM counts 32 including its type.
    std::vector<Event> expected = {
        {"in", "FORM", "TEST", 78, 1},  {"in", "HEAD", "TEST", 4, 2},  {"out", "HEAD", "TEST", 4, 2},
        {"in", "NAME", "TEST", 3, 2},   {"out", "NAME", "TEST", 3, 2}, {"in", "FORM", "SUBT", 32, 2},
        {"in", "NAME", "SUBT", 5, 3},   {"out", "NAME", "SUBT", 5, 3}, {"in", "DATA", "SUBT", 5, 3},
        {"out", "DATA", "SUBT", 5, 3},  {"out", "FORM", "SUBT", 32, 2}, {"in", "ODD1", "TEST", 1, 2},
        {"out", "ODD1", "TEST", 1, 2},  {"out", "FORM", "TEST", 78, 1},
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(ParseIFF(iff, IFFPARSE_STEP), IFFERR_EOF) << "stays at the end";
    FreeIFF(iff);
}

TEST(IFFRead, StopAndPropertyChunksInTheirScopes)
{
    MemoryBytes m;
    m.data = write_sample();
    IFFHandle *iff = open_memory(&m, IFFF_READ);
    ASSERT_NE(iff, nullptr);
    // Declarations are made before parsing starts. They are keyed by group type as well as id, so
    // the two NAME chunks are stored separately.
    ASSERT_EQ(PropChunk(iff, ID_TEST, ID_NAME), 0);
    ASSERT_EQ(PropChunk(iff, ID_SUBT, ID_NAME), 0);
    ASSERT_EQ(StopChunk(iff, ID_SUBT, ID_DATA), 0);
    ASSERT_EQ(StopChunk(iff, ID_TEST, ID_ODD1), 0);
    ASSERT_EQ(StopOnExit(iff, ID_TEST, ID_FORM), 0);

    // The scan passes HEAD and stores both NAME chunks on its way to the first stop, the DATA
    // inside the inner FORM.
    ASSERT_EQ(ParseIFF(iff, IFFPARSE_SCAN), 0);
    ContextNode *cn = CurrentChunk(iff);
    ASSERT_NE(cn, nullptr);
    EXPECT_EQ(cn->cn_ID, ID_DATA);
    EXPECT_EQ(cn->cn_Type, ID_SUBT);
    EXPECT_EQ(iff->iff_Depth, 3);
    // Zero filled and longer than the data, so the five bytes read are already terminated for the
    // string comparison.
    char buf[8] = {};
    EXPECT_EQ(ReadChunkBytes(iff, buf, 2), 2);
    EXPECT_EQ(ReadChunkBytes(iff, buf + 2, 8), 3) << "only what is left of the chunk";
    EXPECT_EQ(ReadChunkBytes(iff, buf + 5, 8), 0);
    EXPECT_STREQ(buf, "12345");

    // Both properties are visible from depth 3, since a lookup also reaches the groups around the
    // current one.
    StoredProperty *inner = FindProp(iff, ID_SUBT, ID_NAME);
    StoredProperty *outer = FindProp(iff, ID_TEST, ID_NAME);
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(std::string(static_cast<char *>(inner->sp_Data), inner->sp_Size), "inner");
    EXPECT_EQ(std::string(static_cast<char *>(outer->sp_Data), outer->sp_Size), "abc");
    EXPECT_EQ(FindProp(iff, ID_TEST, ID_HEAD), nullptr) << "not declared";

    // Stops at ODD1; the inner FORM (and its property) is gone by then.
    ASSERT_EQ(ParseIFF(iff, IFFPARSE_SCAN), 0);
    // DATA was read to its end before this scan, which then goes on through the end of the inner
    // FORM without stopping there, because only TEST has an exit stop.
    EXPECT_EQ(CurrentChunk(iff)->cn_ID, ID_ODD1);
    EXPECT_EQ(FindProp(iff, ID_SUBT, ID_NAME), nullptr);
    EXPECT_NE(FindProp(iff, ID_TEST, ID_NAME), nullptr);

    // Leaving the FORM stops with the FORM current and its properties alive.
    ASSERT_EQ(ParseIFF(iff, IFFPARSE_SCAN), IFFERR_EOC);
    EXPECT_EQ(CurrentChunk(iff)->cn_ID, ID_FORM);
    EXPECT_NE(FindProp(iff, ID_TEST, ID_NAME), nullptr);
    // A FORM is current here, and a group has no data bytes of its own to read.
    EXPECT_EQ(ReadChunkBytes(iff, buf, 1), IFFERR_NOSCOPE);
    EXPECT_EQ(ParseIFF(iff, IFFPARSE_SCAN), IFFERR_EOF);
    EXPECT_EQ(CurrentChunk(iff), nullptr);
    FreeIFF(iff);
}

TEST(IFFRead, PropertiesOfAListApplyToItsForms)
{
    // This NAME sits in the PROP and serves as the default for FORMs of type TEST in the same
    // LIST.
    std::vector<UBYTE> prop = Bytes().chunk("NAME", {'s', 'h', 'a', 'r', 'e', 'd'}).b;
    std::vector<UBYTE> form1 = Bytes().chunk("DATA", {'1'}).b;
    // The second FORM has its own NAME, which must win over the shared one.
    std::vector<UBYTE> form2 = Bytes().chunk("NAME", {'o', 'w', 'n'}).chunk("DATA", {'2'}).b;
    std::vector<UBYTE> list = Bytes()
                                  .group("PROP", "TEST", prop)
                                  .group("FORM", "TEST", form1)
                                  .group("FORM", "TEST", form2)
                                  .b;
    MemoryBytes m;
    m.data = Bytes().group("LIST", "TEST", list).b;
    IFFHandle *iff = open_memory(&m, IFFF_READ);
    ASSERT_NE(iff, nullptr);
    ASSERT_EQ(PropChunk(iff, ID_TEST, ID_NAME), 0);
    ASSERT_EQ(StopChunk(iff, ID_TEST, ID_DATA), 0);
    std::vector<std::string> names;
    // The scan stops at the two DATA chunks; the third call returns something other than 0 and
    // ends the loop.
    for (int guard = 0; guard < 10 && ParseIFF(iff, IFFPARSE_SCAN) == 0; ++guard) {
        StoredProperty *sp = FindProp(iff, ID_TEST, ID_NAME);
        // A missing property is recorded as a dash, so it shows up in the comparison instead of
        // crashing the test.
        names.push_back(sp ? std::string(static_cast<char *>(sp->sp_Data), sp->sp_Size) : "-");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"shared", "own"}));
    FreeIFF(iff);
}

// Each file is scanned to its end; the first result other than 0 and
// IFFERR_EOC must be the expected one.
TEST(IFFRead, DamagedFilesFailCleanly)
{
    // Wraps contents in a FORM whose own size is right, so the damage lies purely in the contents.
    auto form = [](std::vector<UBYTE> contents) { return Bytes().group("FORM", "TEST", contents).b; };
    std::vector<UBYTE> good = form(Bytes().chunk("NAME", {'a', 'b', 'c'}).b);
    std::vector<UBYTE> cut = good;
    // The good file has 24 bytes; the 21 left hold just the first of the three NAME bytes.
    cut.resize(good.size() - 3);
    // The FORM size of 15 is 4 + 8 + 3 and leaves out the pad, which is then removed. A file that
    // ends this way is still accepted.
    std::vector<UBYTE> noPad = Bytes().id("FORM").u32(15).id("TEST").chunk("NAME", {'a', 'b', 'c'}).b;
    noPad.pop_back();
    // The cases separate three results: IFFERR_NOTIFF when the file does not start with a complete
    // group header, IFFERR_MANGLED when sizes and data disagree, and IFFERR_SYNTAX for bad ids or
    // chunks in the wrong kind of group. For example, the inner FORM claims 40 bytes where its
    // parent has 26 in all.
    struct Case {
        const char *name;
        std::vector<UBYTE> bytes;
        LONG expected;
    } cases[] = {
        {"good", good, IFFERR_EOF},
        {"no pad byte at the very end", noPad, IFFERR_EOF},
        {"empty stream", {}, IFFERR_EOF},
        {"not IFF", Bytes().text("Hello, world!").b, IFFERR_NOTIFF},
        {"a data chunk at the top", Bytes().chunk("NAME", {'a', 'b'}).b, IFFERR_NOTIFF},
        {"header cut short", Bytes().id("FORM").raw({0, 0}).b, IFFERR_NOTIFF},
        {"FORM without its type", Bytes().id("FORM").u32(4).b, IFFERR_NOTIFF},
        {"FORM size below 4", Bytes().id("FORM").u32(2).id("TEST").b, IFFERR_MANGLED},
        {"FORM bigger than the file", Bytes().id("FORM").u32(1000).id("TEST").chunk("NAME", {1, 2}).b,
         IFFERR_MANGLED},
        {"chunk data cut", cut, IFFERR_MANGLED},
        {"chunk larger than its FORM", form(Bytes().id("NAME").u32(100).raw({1, 2, 3, 4}).b),
         IFFERR_MANGLED},
        {"chunk size near 4 GiB", form(Bytes().id("NAME").u32(0xFFFFFFF0u).b), IFFERR_MANGLED},
        {"chunk header cut", Bytes().id("FORM").u32(12).id("TEST").id("NAME").b, IFFERR_MANGLED},
        {"garbage shorter than a header", form(Bytes().raw({1, 2, 3}).b), IFFERR_MANGLED},
        {"inner FORM larger than the outer",
         form(Bytes().id("FORM").u32(40).id("SUBT").chunk("DATA", {1, 2}).b), IFFERR_MANGLED},
        {"unprintable id", form(Bytes().raw({'N', 1, 'M', 'E'}).u32(0).b), IFFERR_SYNTAX},
        {"id starting with a blank", form(Bytes().chunk(" NAM", {}).b), IFFERR_SYNTAX},
        {"unprintable FORM type", Bytes().id("FORM").u32(4).raw({'T', 0, 'S', 'T'}).b, IFFERR_SYNTAX},
        {"data chunk inside a LIST", Bytes().group("LIST", "TEST", Bytes().chunk("NAME", {1, 2}).b).b,
         IFFERR_SYNTAX},
        {"PROP inside a FORM", form(Bytes().group("PROP", "TEST", {}).b), IFFERR_SYNTAX},
    };
    for (auto &c : cases) {
        // Each case runs in both modes on a fresh stream and handle, since an error stays with the
        // handle.
        for (LONG control : {IFFPARSE_SCAN, IFFPARSE_STEP}) {
            MemoryBytes m;
            m.data = c.bytes;
            IFFHandle *iff = open_memory(&m, IFFF_READ);
            ASSERT_NE(iff, nullptr);
            // Property reading must meet the damage too.
            ASSERT_EQ(PropChunk(iff, ID_TEST, ID_NAME), 0);
            LONG err = 0;
            // Entering and leaving chunks are normal results, so the loop goes on until the end or
            // an error; the guard bounds it.
            for (int guard = 0; guard < 100 && (err == 0 || err == IFFERR_EOC); ++guard)
                err = ParseIFF(iff, control);
            EXPECT_EQ(err, c.expected) << c.name << (control == IFFPARSE_SCAN ? " (scan)" : " (step)");
            EXPECT_LE(m.pos, m.data.size());
            EXPECT_EQ(ParseIFF(iff, control), err) << c.name << ": the result stays";
            FreeIFF(iff);
        }
    }
}

TEST(IFFRead, LyingPropertySizeCostsNoMoreThanTheData)
{
    // A property chunk claiming 0x7FFFFF00 bytes inside a FORM claiming even
    // more, with 4 bytes of data behind it: a clean failure, no 2 GiB buffer.
    MemoryBytes m;
    // The sizes agree with each other: 4 + 8 + 0x7FFFFF00 is 0x7FFFFF0C, which fits in the FORM's
    // 0x7FFFFFF0. Just the end of the stream gives the false size away.
    m.data = Bytes().id("FORM").u32(0x7FFFFFF0u).id("TEST").id("NAME").u32(0x7FFFFF00u).raw({1, 2, 3, 4}).b;
    IFFHandle *iff = open_memory(&m, IFFF_READ);
    ASSERT_NE(iff, nullptr);
    ASSERT_EQ(PropChunk(iff, ID_TEST, ID_NAME), 0);
    EXPECT_EQ(ParseIFF(iff, IFFPARSE_SCAN), IFFERR_MANGLED);
    FreeIFF(iff);
}

// A raw step stops at a declared property chunk and leaves its data for the caller to read.
TEST(IFFRead, RawStepIgnoresDeclarations)
{
    MemoryBytes m;
    m.data = write_sample();
    IFFHandle *iff = open_memory(&m, IFFF_READ);
    ASSERT_NE(iff, nullptr);
    ASSERT_EQ(PropChunk(iff, ID_TEST, ID_HEAD), 0);
    ASSERT_EQ(ParseIFF(iff, IFFPARSE_RAWSTEP), 0);  // FORM
    ASSERT_EQ(ParseIFF(iff, IFFPARSE_RAWSTEP), 0);  // HEAD, not stored
    EXPECT_EQ(CurrentChunk(iff)->cn_ID, ID_HEAD);
    char buf[4];
    // All four bytes are still unread, which shows that the parser did not consume them as a
    // property.
    EXPECT_EQ(ReadChunkBytes(iff, buf, 4), 4);
    EXPECT_EQ(FindProp(iff, ID_TEST, ID_HEAD), nullptr);
    FreeIFF(iff);
}

TEST(IFFHandle, ModesAreChecked)
{
    // A bare handle is taken through its setup one piece at a time, and each failed open must
    // leave it fit for the next try.
    IFFHandle *iff = AllocIFF();
    ASSERT_NE(iff, nullptr);
    EXPECT_EQ(OpenIFF(iff, IFFF_READ), IFFERR_NOHOOK) << "no stream kind chosen";
    InitIFFasDOS(iff);
    EXPECT_EQ(OpenIFF(iff, IFFF_READ), IFFERR_NOHOOK) << "no file in iff_Stream";
    MemoryBytes m;
    // The stream and factory are set before the bad mode is tried, so the mode alone can cause
    // that failure.
    iff->iff_Stream = IPTR(&m);
    IFF_SetStreamFactory(iff, make_memory_stream);
    EXPECT_EQ(OpenIFF(iff, 12345), IFFERR_NOHOOK);
    ASSERT_EQ(OpenIFF(iff, IFFF_READ), 0);
    EXPECT_EQ(iff->iff_Flags, ULONG(IFFF_READ));
    // Writing calls are refused on a handle opened for reading.
    EXPECT_EQ(PushChunk(iff, ID_TEST, ID_FORM, IFFSIZE_UNKNOWN), IFFERR_NOHOOK);
    EXPECT_EQ(ParseIFF(iff, 99), IFFERR_SYNTAX);
    CloseIFF(iff);
    // Closing ends the session but keeps the handle, so a parse is refused rather than crashing,
    // and the handle still has to be freed.
    EXPECT_EQ(ParseIFF(iff, IFFPARSE_SCAN), IFFERR_NOHOOK);
    FreeIFF(iff);
    FreeIFF(nullptr);
}

}  // namespace
