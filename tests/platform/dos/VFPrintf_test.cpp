/*
 * Checks the formatter's three ways out: Dos_VFormat into a string, Dos_VSNFormat into a bounded
 * buffer and FPrintf into a file. The first runs through a table of formats, each with its
 * arguments and expected text; the other two also check the returned length.
 */
#include "platform/dos/VFPrintf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DosTestDir.h"
#include "platform/dos/File.h"

namespace {

std::string contents(const std::string &path)
{
    std::string out;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    fclose(f);
    return out;
}

// Each argument fills one IPTR slot, whether number or string pointer, and the format alone
// decides how it is read.
struct FormatCase {
    const char *format;
    std::vector<IPTR> args;
    const char *expect;
};

// Negative numbers go through SIPTR so that the sign fills the whole slot. A null string prints as
// nothing, %d and %u use the low 32 bits (0x1ffffffff gives 4294967295), and an unknown conversion
// such as %q is copied as it stands.
const FormatCase formats[] = {
    {"plain", {}, "plain"},
    {"%s|%s", {reinterpret_cast<IPTR>("a"), 0}, "a|"},
    {"%ld", {static_cast<IPTR>(static_cast<SIPTR>(-42))}, "-42"},
    {"%lu", {static_cast<IPTR>(4000000000u)}, "4000000000"},
    {"%lx %lX", {0xbeef, 0xbeef}, "beef BEEF"},
    {"%08lX", {0x1a2b}, "00001A2B"},
    {"%08X%08X", {0xffffffffu, 1}, "FFFFFFFF00000001"},
    {"%5ld|%-5ld|%05ld", {42, 42, static_cast<IPTR>(static_cast<SIPTR>(-42))}, "   42|42   |-0042"},
    {"%lc%c", {'x', 'y'}, "xy"},
    {"%5ld%lc", {123, 'K'}, "  123K"},
    {"%02ld.%02ld.%04ld", {3, 7, 2002}, "03.07.2002"},
    {"%-6s|%6s", {reinterpret_cast<IPTR>("ab"), reinterpret_cast<IPTR>("cd")}, "ab    |    cd"},
    {"%.3s", {reinterpret_cast<IPTR>("abcdef")}, "abc"},
    {"%d", {0xffffffffu}, "-1"},
    {"%u", {0x1ffffffffull}, "4294967295"},
    {"100%%", {}, "100%"},
    {"%q", {}, "%q"},
    {"%u.%u.%u.%u", {192, 168, 0, 1}, "192.168.0.1"},
};

TEST(VFPrintf, Conversions)
{
    for (const FormatCase &c : formats) {
        std::string out;
        Dos_VFormat(out, c.format, c.args.data());
        EXPECT_EQ(out, c.expect) << c.format;
    }
    char small[5];
    IPTR args[] = {12345678};
    // Returns the full length, 8, although five bytes hold only "1234" and the terminating zero.
    EXPECT_EQ(Dos_VSNFormat(small, sizeof small, "%ld", args), 8);
    EXPECT_STREQ(small, "1234");
}

TEST(VFPrintf, FPrintfWritesToAFile)
{
    DosTestDir dir;
    std::string path = dir / "fmt";
    BPTR f = Open(path.c_str(), MODE_NEWFILE);
    ASSERT_TRUE(f);
    LONG value = -5;
    ULONG size = 3000000000u;
    // 27 counts every byte written: 6 for "key=-5", 10 and 8 for the numbers, two spaces and the
    // newline.
    EXPECT_EQ(FPrintf(f, "%s=%ld %lu %08lX\n", "key", value, size, 0x5452B200u), 27);
    Close(f);
    EXPECT_EQ(contents(path), "key=-5 3000000000 5452B200\n");
}

}  // namespace
