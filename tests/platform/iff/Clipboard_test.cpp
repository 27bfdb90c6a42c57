/*
 * Writes text to the clipboard as an IFF stream, reads it back and checks both the bytes that
 * return and those that reach the system. write_text and read_text each open the unit, run a
 * complete IFF session and close everything again, so only the clipboard carries text between
 * them. The fixture routes the system hooks to a plain struct and removes them after each test.
 * Unit 0 goes through those hooks when they are set, while other units stay in memory. The
 * conversions between UTF-8 and Latin-1 are then tested on their own.
 */
#include "platform/iff/Clipboard.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/iff/IFFParse.h"

namespace {

// The writer of the text clipboard, step by step as the program does it.
LONG write_text(LONG unit, const std::string &latin1)
{
    ClipboardHandle *clip = OpenClipboard(unit);
    if (!clip)
        return -1;
    IFFHandle *iff = AllocIFF();
    iff->iff_Stream = IPTR(clip);
    InitIFFasClip(iff);
    // From here on each step runs only if the ones before it succeeded, and the first error is
    // kept. The closing calls at the end run in either case.
    LONG err = OpenIFF(iff, IFFF_WRITE);
    if (!err)
        err = PushChunk(iff, ID_FTXT, ID_FORM, IFFSIZE_UNKNOWN);
    if (!err)
        err = PushChunk(iff, 0, ID_CHRS, IFFSIZE_UNKNOWN);
    if (!err && WriteChunkBytes(iff, latin1.data(), LONG(latin1.size())) != LONG(latin1.size()))
        err = -2;
    if (!err)
        err = PopChunk(iff);
    if (!err)
        err = PopChunk(iff);
    // The handles are released in reverse order, because the IFF stream works on the open
    // clipboard until it is closed.
    CloseIFF(iff);
    FreeIFF(iff);
    CloseClipboard(clip);
    return err;
}

// The text of the first CHRS chunk of unit's FORM FTXT; "<err n>" on failure.
std::string read_text(LONG unit)
{
    ClipboardHandle *clip = OpenClipboard(unit);
    IFFHandle *iff = AllocIFF();
    iff->iff_Stream = IPTR(clip);
    InitIFFasClip(iff);
    std::string text;
    LONG err = OpenIFF(iff, IFFF_READ);
    if (!err)
        err = StopChunk(iff, ID_FTXT, ID_CHRS);
    if (!err)
        err = ParseIFF(iff, IFFPARSE_SCAN);
    if (!err) {
        // Longer texts take several reads through this small buffer: 13 bytes arrive as 7 and then
        // 6. Zero ends the loop normally and a negative count is an error.
        char buf[7];
        LONG n;
        while ((n = ReadChunkBytes(iff, buf, sizeof buf)) > 0)
            text.append(buf, size_t(n));
        if (n < 0)
            err = n;
    }
    CloseIFF(iff);
    FreeIFF(iff);
    CloseClipboard(clip);
    return err ? "<err " + std::to_string(err) + ">" : text;
}

struct SystemClipboard {
    std::string text;
    bool has = false;
    bool refuse = false;
    int sets = 0;
};

// The call is counted before the refusal is checked, so a refused attempt shows up in sets too.
bool sys_set(void *context, const char *utf8, size_t length)
{
    auto sys = static_cast<SystemClipboard *>(context);
    ++sys->sets;
    if (sys->refuse)
        return false;
    sys->text.assign(utf8, length);
    sys->has = true;
    return true;
}

bool sys_get(void *context, std::string *utf8)
{
    auto sys = static_cast<SystemClipboard *>(context);
    if (!sys->has)
        return false;
    *utf8 = sys->text;
    return true;
}

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClipboardSystemHooks hooks{sys_set, sys_get, &sys};
        Clipboard_SetSystemHooks(&hooks);
    }
    // The hooks carry a pointer to sys, which goes away with the fixture, so they must be removed
    // before then.
    void TearDown() override { Clipboard_SetSystemHooks(nullptr); }
    SystemClipboard sys;
};

TEST_F(ClipboardTest, TextGoesToTheSystemAsUtf8AndComesBackAsLatin1)
{
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows it.
    ASSERT_EQ(write_text(0, "Gr\xFC\xDF" "e, caf\xE9 \xA9"), 0);
    EXPECT_EQ(sys.text, "Gr\xC3\xBC\xC3\x9F" "e, caf\xC3\xA9 \xC2\xA9");
    EXPECT_EQ(read_text(0), "Gr\xFC\xDF" "e, caf\xE9 \xA9");

    // Another program puts text there; characters beyond Latin-1 become "?".
    sys.text = "na\xC3\xAFve \xE2\x82\xAC 5";
    // The new text was put into sys directly, so the read must ask the hook and not return what
    // was written earlier. The three bytes of the euro sign give one "?".
    EXPECT_EQ(read_text(0), "na\xEFve ? 5");
}

TEST_F(ClipboardTest, RefusedTextFailsTheWrite)
{
    sys.refuse = true;
    // write_text ignores the outcome of CloseIFF, so the refusal has to be reported by an earlier
    // step to be seen here.
    EXPECT_EQ(write_text(0, "abc"), IFFERR_WRITE);
    EXPECT_EQ(sys.sets, 1);
}

TEST_F(ClipboardTest, OtherUnitsStayInMemory)
{
    ASSERT_EQ(write_text(7, "seven"), 0);
    EXPECT_EQ(sys.sets, 0);
    EXPECT_EQ(read_text(7), "seven");
    // The length is odd, and IFF pads such chunks to an even size. The padding byte must not come
    // back as text.
    ASSERT_EQ(write_text(7, "odd"), 0);
    EXPECT_EQ(read_text(7), "odd") << "a new write replaces the unit";
    EXPECT_EQ(read_text(8), "<err " + std::to_string(IFFERR_EOF) + ">") << "an empty unit";
    EXPECT_EQ(OpenClipboard(-1), nullptr);
    EXPECT_EQ(OpenClipboard(256), nullptr);
}

TEST(ClipboardNoHooks, UnitZeroKeepsTheTextInMemory)
{
    // Sets the state itself, so the result doesn't depend on which tests ran before.
    Clipboard_SetSystemHooks(nullptr);
    ASSERT_EQ(write_text(0, "plain \xE9t\xE9"), 0);
    EXPECT_EQ(read_text(0), "plain \xE9t\xE9");
}

TEST(ClipboardText, Utf8ToLatin1Conversions)
{
    struct Case {
        std::string utf8;
        std::string latin1;
    } cases[] = {
        {"abc", "abc"},
        {"\xC3\xA9", "\xE9"},
        {"\xC3\xBF", "\xFF"},
        {"\xC4\x80", "?"},                 // U+0100
        {"\xF0\x9F\x98\x80x", "?x"},       // an emoji, one "?"
        {"\xC3", "?"},                     // cut sequence at the end
        {"\xC3x", "?x"},                   // cut sequence before a plain byte
        {"\x80\xBF", "??"},                // stray continuation bytes
        {"\xC1\xA9", "?"},                 // overlong form of U+0069
        {"\xE0\x81\xA9", "?"},             // overlong three-byte form
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    // Lengths are passed explicitly, so the case with a zero byte in the middle is converted
    // whole.
    for (const auto &c : cases)
        EXPECT_EQ(Clipboard_Utf8ToLatin1(c.utf8.data(), c.utf8.size()), c.latin1) << c.utf8;
    std::string all;
    for (int i = 1; i < 256; ++i)
        all += char(i);
    std::string utf8 = Clipboard_Latin1ToUtf8(all.data(), all.size());
    // The codes 1 to 127 take one byte each and the 128 codes from 0x80 upwards take two, 383
    // bytes in all.
    EXPECT_EQ(utf8.size(), 127u + 2 * 128u);
    EXPECT_EQ(Clipboard_Utf8ToLatin1(utf8.data(), utf8.size()), all);
}

}  // namespace
