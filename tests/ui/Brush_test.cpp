// Toolbar images: ILBM files read into planar bitmaps (compressed and
// plain bodies alike, colour tables, bounds on every read), the empty
// brush, and the cache that reads each file once.

#include "ui/Brush.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "WindowPartsFixture.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "ui/BrushCache.h"

namespace {

namespace fs = std::filesystem;
using namespace winparts_test;

// 16 x 2, two planes; rows of 2 bytes: y0 p0 AA 55, y0 p1 77 77, y1 p0
// 0F F0, y1 p1 81 18.
const std::string PLAIN_BODY = "\xAA\x55\x77\x77\x0F\xF0\x81\x18";
// The same with a literal run, a -128 that is skipped, a repeat and a row
// of two one-byte literals.
const std::string PACKED_BODY = std::string("\x01\xAA\x55\x80\xFF\x77\x01\x0F\xF0\x00\x81\x00\x18", 13);

// Wraps a body in a 16 x 2, two-plane ILBM, so only the compression byte, the body and the colours
// vary between tests. The default CMAP holds one colour, although two planes can show four.
std::string small_picture(UBYTE compression, const std::string &body, const std::string &cmap = "\x10\x20\x30")
{
    return form("ILBM", bmhd(16, 2, 2, compression) + chunk("CMAP", cmap) + chunk("BODY", body));
}

struct BrushTest : ::testing::Test {
    std::string dir;
    void SetUp() override
    {
        char pattern[] = "/tmp/brush_test.XXXXXX";
        // mkdtemp writes the final name over the X's, so the pattern must be a writable array and
        // not a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // Each test starts with its own cache, because the cache also remembers names that failed
        // and would carry those answers over.
        BrushCache_Init();
    }
    void TearDown() override
    {
        BrushCache_Free();
        fs::remove_all(dir);
    }
    // Returns the path by value; the calls below take c_str() of that temporary, which lives until
    // the whole statement has ended. The check is an EXPECT because gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    std::string file(const std::string &name, const std::string &bytes)
    {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(write_file(path, bytes));
        return path;
    }
};

TEST_F(BrushTest, PackedAndPlainBodiesGiveTheSamePlanes)
{
    for (UBYTE compression : {UBYTE(0), UBYTE(1)}) {
        SCOPED_TRACE(compression ? "ByteRun1" : "plain");
        // In the packed form a control byte n from 0 up copies n + 1 bytes and a negative one
        // repeats the next byte 1 - n times: 01 AA 55 copies two bytes, 80 does nothing, FF 77
        // gives 77 77, and 00 81 00 18 fills one row from two separate runs.
        Brush *brush = Brush_Load(file("small", small_picture(compression, compression ? PACKED_BODY : PLAIN_BODY)).c_str());
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->width, 16);
        EXPECT_EQ(brush->height, 2);
        ASSERT_NE(brush->bitmap, nullptr);
        EXPECT_EQ(brush->bitmap->Depth, 2u);
        EXPECT_EQ(brush->bitmap->BytesPerRow, 2u);
        // The body stores plane 0 and plane 1 in turn for each row, while a loaded plane holds its
        // own rows back to back. Four bytes are 2 rows of 2 bytes, so plane 0 reads AA 55 0F F0.
        const std::string planes[2] = {std::string(reinterpret_cast<char *>(brush->bitmap->Planes[0]), 4),
                                       std::string(reinterpret_cast<char *>(brush->bitmap->Planes[1]), 4)};
        EXPECT_EQ(planes[0], std::string("\xAA\x55\x0F\xF0"));
        EXPECT_EQ(planes[1], std::string("\x77\x77\x81\x18"));
        // The highest bit of a byte is the leftmost pixel; plane 0 adds 1 to the colour number and
        // plane 1 adds 2. At (4,1) bit 3 of 0F is set and bit 3 of 81 is clear, which gives 1.
        EXPECT_EQ(Brush_Pixel(brush, 0, 0), 1u);   // AA: bit set; 77: bit clear
        EXPECT_EQ(Brush_Pixel(brush, 1, 0), 2u);
        EXPECT_EQ(Brush_Pixel(brush, 0, 1), 2u);
        EXPECT_EQ(Brush_Pixel(brush, 4, 1), 1u);
        // Colours: every component the 8-bit value in all four bytes; the
        // colours the short CMAP lacks are black.
        EXPECT_EQ(brush->colours[0], 0x10101010u);
        EXPECT_EQ(brush->colours[1], 0x20202020u);
        EXPECT_EQ(brush->colours[2], 0x30303030u);
        // Two planes make 4 colours of 3 components, 12 entries in all; the CMAP supplies only
        // entries 0 to 2.
        for (int i = 3; i < 12; ++i)
            EXPECT_EQ(brush->colours[i], 0u) << i;
        Brush_Free(brush);
    }
}

TEST_F(BrushTest, EightPlanesOf24PixelsHaveRowsOfFourBytesAnd256Colours)
{
    std::vector<UBYTE> indices(24 * 24);
    // The cast wraps at 256, and since 7 is odd the first 256 pixels already take every value
    // once, so all eight planes carry a varied pattern.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = UBYTE(i * 7);
    std::string cmap;
    // Colour i is (i, AB, 255 - i), so a mix-up of components or an offset by one colour shows.
    // The braces build the string from three chars, which keeps the zero bytes at both ends of the
    // table.
    for (int i = 0; i < 256; ++i)
        cmap += std::string{char(i), char(0xAB), char(255 - i)};
    Brush *brush = Brush_Load(
        file("deep", form("ILBM", bmhd(24, 24, 8, 0) + chunk("CMAP", cmap) +
                                      chunk("BODY", planar_body(24, 24, 8, indices))))
            .c_str());
    ASSERT_NE(brush, nullptr);
    // 24 pixels fit in 3 bytes, but planar rows are rounded up to whole 16-bit words, hence 4.
    EXPECT_EQ(brush->bitmap->BytesPerRow, 4u);
    EXPECT_EQ(brush->bitmap->Depth, 8u);
    EXPECT_EQ(brush->colours[3 * 200 + 1], 0xABABABABu);
    EXPECT_EQ(brush->colours[3 * 255 + 2], 0u);
    EXPECT_EQ(brush->colours[3 * 255 + 0], 0xFFFFFFFFu);
    // Samples 40 pixels that touch all three data bytes of a row. Pixel (3,5) is index 123, and
    // 123 * 7 = 861 wraps to 93.
    for (ULONG y = 0; y < 24; y += 5)
        for (ULONG x = 0; x < 24; x += 3)
            EXPECT_EQ(Brush_Pixel(brush, x, y), indices[y * 24 + x]) << x << "," << y;
    // Column 24 still falls in the row's padding byte but is past the width, and must read as 0.
    EXPECT_EQ(Brush_Pixel(brush, 24, 0), 0u);
    Brush_Free(brush);
}

TEST_F(BrushTest, DamagedFilesGiveNoBrush)
{
    struct Case {
        const char *what;
        std::string bytes;
    };
    const std::string cmap = chunk("CMAP", "\x10\x20\x30");
    // Each case should break one rule. In the first, 02 announces three literal bytes for a row of
    // two; in the second, FD repeats its byte four times. The plain body has 7 of its 8 bytes, and
    // both cut packed bodies end on a control byte whose data is gone. The nine-plane body has its
    // full 2 * 2 * 9 = 36 bytes, so its length cannot be the reason for refusal.
    const Case cases[] = {
        {"a run past the row's end", small_picture(1, std::string("\x02\xAA\x55\x01", 4) + PACKED_BODY.substr(3))},
        {"a repeat past the row's end", small_picture(1, std::string("\xFD\x11", 2) + PACKED_BODY)},
        {"a short plain body", small_picture(0, PLAIN_BODY.substr(0, 7))},
        {"a short packed body", small_picture(1, PACKED_BODY.substr(0, 10))},
        {"a literal cut by the body's end", small_picture(1, PACKED_BODY.substr(0, 12))},
        {"no BMHD", form("ILBM", cmap + chunk("BODY", PLAIN_BODY))},
        {"a short BMHD", form("ILBM", chunk("BMHD", "\x00\x10\x00\x02") + chunk("BODY", PLAIN_BODY))},
        {"nine planes", form("ILBM", bmhd(16, 2, 9, 0) + chunk("BODY", std::string(36, '\0')))},
        {"no planes", form("ILBM", bmhd(16, 2, 0, 0) + chunk("BODY", PLAIN_BODY))},
        {"no width", form("ILBM", bmhd(0, 2, 2, 0) + chunk("BODY", PLAIN_BODY))},
        {"too wide", form("ILBM", bmhd(5000, 2, 1, 0) + chunk("BODY", std::string(1250, '\0')))},
        {"another compression", small_picture(2, PLAIN_BODY)},
        {"not a picture", form("8SVX", chunk("VHDR", std::string(20, '\0')))},
        {"not IFF", "GIF89a and so on"},
        {"a FORM cut short", small_picture(0, PLAIN_BODY).substr(0, 30)},
    };
    // All cases reuse the name "bad", so they have to go through Brush_Load: BrushCache_Get would
    // remember the first failure and answer null for the rest without reading them.
    for (const Case &c : cases)
        EXPECT_EQ(Brush_Load(file("bad", c.bytes).c_str()), nullptr) << c.what;
    EXPECT_EQ(Brush_Load((dir + "/missing").c_str()), nullptr);
    EXPECT_EQ(Brush_Load(""), nullptr);
    EXPECT_EQ(Brush_Load(nullptr), nullptr);

    // A picture without a BODY is a blank image.
    Brush *blank = Brush_Load(file("blank", form("ILBM", bmhd(16, 2, 2, 0) + cmap)).c_str());
    // A BODY that is absent is accepted, while one that is too short is refused above; the loader
    // has to keep the two apart.
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(Brush_Pixel(blank, 3, 1), 0u);
    Brush_Free(blank);
}

TEST_F(BrushTest, TheEmptyBrushIsOneClearedPlane)
{
    Brush *brush = Brush_NewEmpty(16, 1);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->bitmap->Depth, 1u);
    EXPECT_EQ(brush->bitmap->BytesPerRow, 2u);
    // A 16 x 1 plane is exactly these two bytes, so a zero OR means the whole plane is clear.
    EXPECT_EQ(brush->bitmap->Planes[0][0] | brush->bitmap->Planes[0][1], 0);
    // One plane gives two colours of three components, six entries.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(brush->colours[i], 0u);
    Brush_Free(brush);
    // A zero width yields null rather than an empty bitmap, and freeing null must be harmless.
    EXPECT_EQ(Brush_NewEmpty(0, 1), nullptr);
    Brush_Free(nullptr);
}

TEST_F(BrushTest, TheCacheReadsEachNameOnceWhateverItsCase)
{
    const std::string path = file("Back.iff", small_picture(0, PLAIN_BODY));
    // The brush stays with the cache: the test does not pass it to Brush_Free, and the second
    // lookup must return this same pointer.
    Brush *first = BrushCache_Get(path.c_str());
    ASSERT_NE(first, nullptr);
    std::string otherCase = path;
    // "Back.iff" has 8 characters, so only the file name changes case and the directory part stays
    // as it was. On a case-sensitive file system no such file exists, so a hit can only come from
    // the cache.
    otherCase.replace(otherCase.size() - 8, 8, "bACK.IFF");
    EXPECT_EQ(BrushCache_Get(otherCase.c_str()), first);
    EXPECT_EQ(BrushCache_Count(), 1u);

    // A file that failed is not read again, even once it exists.
    const std::string later = dir + "/Later.iff";
    EXPECT_EQ(BrushCache_Get(later.c_str()), nullptr);
    file("Later.iff", small_picture(0, PLAIN_BODY));
    EXPECT_EQ(BrushCache_Get(later.c_str()), nullptr);
    // The failed name takes up an entry of its own, which is how the cache knows not to try it
    // again.
    EXPECT_EQ(BrushCache_Count(), 2u);

    // Names past 255 characters are not looked up at all.
    const std::string longName = dir + "/" + std::string(300, 'x');
    EXPECT_EQ(BrushCache_Get(longName.c_str()), nullptr);
    // Unlike a failed read, an overlong name leaves no entry behind, so the count stays at 2.
    EXPECT_EQ(BrushCache_Count(), 2u);
}

TEST_F(BrushTest, NamesOfTheSettingsAreInTheProgramDrawer)
{
    fs::create_directories(dir + "/Buttons/Set");
    file("Buttons/Set/_n_back.iff", small_picture(0, PLAIN_BODY));
    BPTR drawer = Lock(dir.c_str(), SHARED_LOCK);
    ASSERT_NE(drawer, BPTR(0));
    // The relative name below is looked up from the program drawer, so that is pointed at the test
    // directory for the length of the lookups.
    BPTR old = SetProgramDir(drawer);
    Brush *brush = BrushCache_Get("Buttons/Set/_n_back.iff");
    // These checks do not stop the test on failure, so the old drawer is always put back.
    EXPECT_NE(brush, nullptr);
    EXPECT_EQ(BrushCache_Get("PROGDIR:Buttons/Set/_n_back.iff") != nullptr, true);
    // The old drawer must be restored before the lock is released, or the program directory would
    // still refer to a lock that is gone.
    SetProgramDir(old);
    UnLock(drawer);
}

// The pictures the build draws: every toolbar image of the settings'
// defaults and the animation strip, in their sizes.
TEST_F(BrushTest, TheDrawnPicturesAreReadableInTheirSizes)
{
    const std::string command = std::string("python3 ") + TREVANE_SOURCE_DIR + "/tools/pictures/make_pictures.py " + dir;
    // Stops here if the script fails, since every load below depends on the files it writes into
    // the test directory.
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char *name : {"back", "forward", "home", "reload", "find", "print", "stop"}) {
        SCOPED_TRACE(name);
        Brush *brush = Brush_Load((dir + "/Buttons/Grel/_n_" + name + ".iff").c_str());
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->width, 24);
        EXPECT_EQ(brush->height, 24);
        EXPECT_EQ(brush->bitmap->Depth, 4u);
        // Drawn, not blank: the corner is transparent, the middle is not.
        EXPECT_EQ(Brush_Pixel(brush, 0, 0), 0u);
        // Counts the pixels with a colour number other than 0; more than 100 of the 576 must be
        // drawn, which a nearly empty image would not reach.
        ULONG coloured = 0;
        for (ULONG y = 0; y < 24; ++y)
            for (ULONG x = 0; x < 24; ++x)
                coloured += Brush_Pixel(brush, x, y) != 0;
        EXPECT_GT(coloured, 100u);
        Brush_Free(brush);
    }
    Brush *strip = Brush_Load((dir + "/TransferAnim").c_str());
    ASSERT_NE(strip, nullptr);
    // 42 * 16 makes the strip 672 pixels wide.
    EXPECT_EQ(strip->width, 42 * 16);
    EXPECT_EQ(strip->height, 36);
    Brush_Free(strip);
}

}  // namespace
