/*
 * Encodes small pictures into ILBM chunks, decodes them again and compares the pixels with values
 * worked out separately. A Source describes the picture; bmhd_bytes and body_bytes turn it into
 * chunk contents, and decode passes these to ILBM_Decode as stored properties. Pixels are expected
 * as 0xAARRGGBB. The ILBMFile tests wrap the same chunks in a FORM, write it to a temporary
 * directory and go through ILBM_Load. The damage tests check the error code and that no picture is
 * returned with it.
 */
#include "platform/iff/ILBM.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "IFFTestStream.h"
#include "platform/dos/File.h"

namespace {

// A picture to encode: one index (or 24/32-bit value) a pixel.
struct Source {
    // Takes just the shape; the other fields keep their defaults until a test changes them.
    Source(UWORD w, UWORD h, UBYTE d) : width(w), height(h), depth(d) {}
    UWORD width;
    UWORD height;
    UBYTE depth;
    UBYTE masking = mskNone;
    UBYTE compression = cmpNone;
    UWORD transparent = 0;
    // Row by row from the top. body_bytes indexes it without a check, so it must hold width x
    // height entries.
    std::vector<ULONG> values;  // width x height
    // True means visible. It is read only for the mask plane and may stay empty otherwise.
    std::vector<bool> opaque;   // mask plane, when masking is mskHasMask
};

std::vector<UBYTE> bmhd_bytes(UWORD w, UWORD h, UBYTE depth, UBYTE masking, UBYTE compression,
                              UWORD transparent)
{
    // The result is 20 bytes long. The offsets are zero, the aspect is the recognisable pair 10
    // and 11, and the page size repeats the picture size.
    return Bytes().u16(w).u16(h).u16(0).u16(0)
        .raw({depth, masking, compression, 0}).u16(transparent).raw({10, 11}).u16(w).u16(h).b;
}

// ByteRun1 for one plane row: repeats of 3 or more as runs, the rest literal.
void pack_row(const UBYTE *row, size_t n, std::vector<UBYTE> &out)
{
    // Example: the row 5 5 5 7 8 becomes FE 05 for the run, then 01 07 08 for the two literal
    // bytes.
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        // Runs stop at 128, which gives the control byte -127. The value -128 is thus not produced
        // here; it means no operation and has its own test.
        while (i + run < n && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 3) {
            // A repeat of n is stored as 1 - n, so 3 becomes -2, or 0xFE.
            out.push_back(UBYTE(BYTE(1 - int(run))));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t start = i;
        // Collects literals up to 128 bytes or until three equal bytes begin. At least one byte is
        // taken, because a run of three at the start was handled above, so the outer loop always
        // moves on.
        while (i < n && i - start < 128) {
            if (i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2])
                break;
            ++i;
        }
        // The literal control byte is the count less one, from 0 to 127.
        out.push_back(UBYTE(i - start - 1));
        out.insert(out.end(), row + start, row + i);
    }
}

std::vector<UBYTE> body_bytes(const Source &s)
{
    // Plane rows are padded to whole 16-bit words: a width of 19 gives 2 * (34 / 16) = 4 bytes.
    size_t bpr = 2 * ((size_t(s.width) + 15) / 16);
    // The mask is stored as one more plane after the colour planes of each row.
    size_t planes = s.depth + (s.masking == mskHasMask ? 1 : 0);
    std::vector<UBYTE> out;
    std::vector<UBYTE> row(bpr);
    for (size_t y = 0; y < s.height; ++y)
        for (size_t p = 0; p < planes; ++p) {
            // Cleared for each plane row, since the loop below only sets bits and the padding must
            // be zero.
            std::fill(row.begin(), row.end(), 0);
            for (size_t x = 0; x < s.width; ++x) {
                size_t i = y * s.width + x;
                // Plane p holds bit p of the pixel values, lowest bit first. The opaque list is
                // reached only when p is the mask plane.
                bool bit = p < s.depth ? (s.values[i] >> p) & 1 : bool(s.opaque[i]);
                if (bit)
                    row[x >> 3] |= UBYTE(0x80 >> (x & 7));
            }
            // Every plane row is packed on its own, so no run crosses from one row into the next.
            if (s.compression == cmpByteRun1)
                pack_row(row.data(), bpr, out);
            else
                out.insert(out.end(), row.begin(), row.end());
        }
    return out;
}

// Three bytes a colour, red, green, blue: black, red, green and blue. RGBA4 below holds the same
// colours as pixels.
const std::vector<UBYTE> CMAP4 = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};

// The property borrows the vector's memory, so the vector must outlive it and must not be resized
// meanwhile.
StoredProperty prop(std::vector<UBYTE> &v)
{
    return StoredProperty{LONG(v.size()), v.data()};
}

// Decodes the source's chunks; the pixels, or an empty list with *err set.
std::vector<ULONG> decode(const Source &s, std::vector<UBYTE> cmap, LONG *err,
                          std::vector<UBYTE> *bodyOverride = nullptr)
{
    // These vectors stay alive until the decoder returns, because the properties only point into
    // them.
    std::vector<UBYTE> bmhd = bmhd_bytes(s.width, s.height, s.depth, s.masking, s.compression, s.transparent);
    std::vector<UBYTE> body = bodyOverride ? *bodyOverride : body_bytes(s);
    // An empty cmap is passed on as a null property, which stands for a file without a CMAP.
    StoredProperty b = prop(bmhd), c = prop(cmap), d = prop(body);
    ILBMPicture *pic = nullptr;
    *err = ILBM_Decode(&b, cmap.empty() ? nullptr : &c, &d, &pic);
    std::vector<ULONG> pixels;
    if (pic) {
        EXPECT_EQ(pic->width, s.width);
        EXPECT_EQ(pic->height, s.height);
        // The pixels are copied out because the picture is freed before returning.
        pixels.assign(pic->pixels, pic->pixels + size_t(s.width) * s.height);
    }
    ILBM_Free(pic);
    return pixels;
}

// 19 x 3 (two 16-pixel words a row), indices 0..3 in a pattern with runs.
Source two_planes(UBYTE compression)
{
    // The middle row is all 2, so its plane 0 is four zero bytes and packs to FD 00, while its
    // plane 1, FF FF E0 00, stays literal. The other rows cycle through the four indices.
    Source s{19, 3, 2};
    s.compression = compression;
    for (ULONG y = 0; y < 3; ++y)
        for (ULONG x = 0; x < 19; ++x)
            s.values.push_back(y == 1 ? 2 : (x * 7 + y) % 4);
    return s;
}

// Looks each index up in colours, so colours needs an entry for every value in the source.
std::vector<ULONG> expected_pixels(const Source &s, const std::vector<ULONG> &colours)
{
    std::vector<ULONG> out;
    for (ULONG v : s.values)
        out.push_back(colours[v]);
    return out;
}

const std::vector<ULONG> RGBA4 = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

TEST(ILBMDecode, UncompressedAndByteRun1GiveTheSamePixels)
{
    // Both encodings come from the same indices, so a difference points at the unpacking.
    for (UBYTE compression : {cmpNone, cmpByteRun1}) {
        Source s = two_planes(compression);
        LONG err;
        EXPECT_EQ(decode(s, CMAP4, &err), expected_pixels(s, RGBA4)) << int(compression);
        EXPECT_EQ(err, 0);
    }
}

TEST(ILBMDecode, ByteRun1NoOpBytesAreSkipped)
{
    // 8 x 1, one plane: -128 (no-op), literal 1 byte 0xA5, then -128 again.
    Source s{8, 1, 1};
    s.compression = cmpByteRun1;
    // A row 8 pixels wide still takes 2 bytes. Control byte 01 copies two of them: A5 for the
    // pixels and 00 for the padding. The last 0x80 comes after the row is complete and must do no
    // harm.
    std::vector<UBYTE> body = {0x80, 0x01, 0xA5, 0x00, 0x80};
    LONG err;
    std::vector<ULONG> pixels = decode(s, {0, 0, 0, 255, 255, 255}, &err, &body);
    ASSERT_EQ(err, 0);
    std::vector<ULONG> expected;
    // The leftmost pixel is the high bit: A5 is 10100101, so the row starts white, black, white.
    for (int x = 0; x < 8; ++x)
        expected.push_back((0xA5 >> (7 - x)) & 1 ? 0xFFFFFFFF : 0xFF000000);
    EXPECT_EQ(pixels, expected);
}

TEST(ILBMDecode, MaskPlaneAndTransparentColourClearAlpha)
{
    // Every third pixel, counted through the whole picture, is masked out. Since 19 is not a
    // multiple of 3, the pattern shifts from row to row.
    Source masked = two_planes(cmpByteRun1);
    masked.masking = mskHasMask;
    for (size_t i = 0; i < masked.values.size(); ++i)
        masked.opaque.push_back(i % 3 != 0);
    std::vector<ULONG> expected = expected_pixels(masked, RGBA4);
    // Masked pixels lose their alpha but keep their colour.
    for (size_t i = 0; i < expected.size(); ++i)
        if (i % 3 == 0)
            expected[i] &= 0x00FFFFFF;
    LONG err;
    EXPECT_EQ(decode(masked, CMAP4, &err), expected);
    EXPECT_EQ(err, 0);

    Source keyed = two_planes(cmpNone);
    keyed.masking = mskHasTransparentColor;
    // Index 2 fills the whole middle row, so that row becomes fully transparent and its green
    // stays in the low bits.
    keyed.transparent = 2;
    std::vector<ULONG> colours = RGBA4;
    colours[2] = 0x0000FF00;
    EXPECT_EQ(decode(keyed, CMAP4, &err), expected_pixels(keyed, colours));
    EXPECT_EQ(err, 0);
}

TEST(ILBMDecode, TrueColourPlanes)
{
    // The two depths also divide the encodings between them: 24 planes uncompressed, 32 planes
    // packed.
    for (UBYTE depth : {UBYTE(24), UBYTE(32)}) {
        Source s{5, 2, depth};
        s.compression = depth == 24 ? cmpNone : cmpByteRun1;
        // Ten samples for the 5 x 2 picture, written as 0xAARRGGBB.
        ULONG samples[] = {0x00000000, 0x00123456, 0xFFFFFFFF, 0x80FF0000, 0x7F00FF00,
                           0x010000FF, 0x00ABCDEF, 0xFE102030, 0x00000001, 0x00800000};
        std::vector<ULONG> expected;
        for (ULONG v : samples) {
            // In the planes: red is the low byte, then green, blue, alpha.
            ULONG r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF, a = v >> 24;
            // Example: 0x80FF0000 has red FF and alpha 80, so its plane value is 0x800000FF.
            s.values.push_back(r | g << 8 | b << 16 | a << 24);
            // With 24 planes the alpha bits are not stored, and the result must be opaque.
            expected.push_back((depth == 32 ? a : 0xFF) << 24 | (v & 0xFFFFFF));
        }
        LONG err;
        EXPECT_EQ(decode(s, {}, &err), expected) << int(depth);
        EXPECT_EQ(err, 0);
    }
}

TEST(ILBMDecode, MissingColoursAndPalette)
{
    // The grey ramp steps by 255 / 3 = 85, or 0x55. The short CMAP has 7 bytes: two whole colours
    // and one leftover byte, which is ignored.
    Source s = two_planes(cmpNone);
    LONG err;
    // No CMAP: a grey ramp over the four indices.
    EXPECT_EQ(decode(s, {}, &err),
              expected_pixels(s, {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}));
    // Two colours only: the others are black.
    EXPECT_EQ(decode(s, {10, 20, 30, 40, 50, 60, 70}, &err),
              expected_pixels(s, {0xFF0A141E, 0xFF28323C, 0xFF000000, 0xFF000000}));

    // The palette has 2^depth entries (a 24 x 24 picture of 8 planes: 4 bytes a plane row).
    Source eight{24, 24, 8};
    // The 576 pixels run through all 256 indices, and pixel 200 has index 200.
    for (int i = 0; i < 24 * 24; ++i)
        eight.values.push_back(ULONG(i % 256));
    std::vector<UBYTE> cmap;
    for (int i = 0; i < 256; ++i)
        cmap.insert(cmap.end(), {UBYTE(i), UBYTE(255 - i), UBYTE(i / 2)});
    std::vector<UBYTE> bmhd = bmhd_bytes(24, 24, 8, mskNone, cmpNone, 0);
    std::vector<UBYTE> body = body_bytes(eight);
    // 24 rows of 8 planes at 4 bytes each, 768 in all; the 24 pixels need 3 bytes and the fourth
    // is padding.
    EXPECT_EQ(body.size(), 24u * 8 * 4);
    StoredProperty b = prop(bmhd), c = prop(cmap), d = prop(body);
    ILBMPicture *pic = nullptr;
    ASSERT_EQ(ILBM_Decode(&b, &c, &d, &pic), 0);
    EXPECT_EQ(pic->paletteSize, 256u);
    // Entry 200 comes from the CMAP bytes 200, 55 and 100, in hex C8, 37 and 64.
    EXPECT_EQ(pic->palette[200], 0xFFC83764u);
    EXPECT_EQ(pic->pixels[200], 0xFFC83764u);
    EXPECT_EQ(pic->header.bmh_XAspect, 10);
    ILBM_Free(pic);
}

TEST(ILBMDecode, DamagedPicturesAreRefused)
{
    Source good = two_planes(cmpNone);
    std::vector<UBYTE> goodBody = body_bytes(good);
    // The byte removed is row padding and holds no pixel, yet the body must still be complete.
    std::vector<UBYTE> shortBody(goodBody.begin(), goodBody.end() - 1);
    Source packed = two_planes(cmpByteRun1);
    std::vector<UBYTE> packedBody = body_bytes(packed);
    std::vector<UBYTE> packedShort(packedBody.begin(), packedBody.end() - 1);
    // Rows of 4 bytes a plane: a literal of 5 and a repeat of 5 pass the row.
    std::vector<UBYTE> literalPastRow = {4, 1, 2, 3, 4, 5};
    // The control byte -4 repeats the 7 five times, one more than a plane row of 4 bytes can take.
    std::vector<UBYTE> repeatPastRow = {UBYTE(BYTE(-4)), 7};
    // Control byte 3 promises four literal bytes, but two follow.
    std::vector<UBYTE> literalPastBody = {3, 1, 2};

    // Header faults must be reported before the body is looked at: the size, depth and compression
    // cases reuse a body that does not match them. 4096 x 4096 is within the size limit, so there
    // the tiny body is what fails.
    struct Case {
        const char *name;
        UWORD width, height;
        UBYTE depth, compression;
        std::vector<UBYTE> body;
        LONG expected;
    } cases[] = {
        {"good", 19, 3, 2, cmpNone, goodBody, 0},
        {"uncompressed body one byte short", 19, 3, 2, cmpNone, shortBody, ILBMERR_BODY},
        {"packed body one byte short", 19, 3, 2, cmpByteRun1, packedShort, ILBMERR_BODY},
        {"literal run past the row", 19, 1, 1, cmpByteRun1, literalPastRow, ILBMERR_BODY},
        {"repeat run past the row", 19, 1, 1, cmpByteRun1, repeatPastRow, ILBMERR_BODY},
        {"literal run past the body", 19, 1, 1, cmpByteRun1, literalPastBody, ILBMERR_BODY},
        {"empty body", 19, 3, 2, cmpNone, {}, ILBMERR_BODY},
        {"width 0", 0, 3, 2, cmpNone, goodBody, ILBMERR_SIZE},
        {"height 0", 19, 0, 2, cmpNone, goodBody, ILBMERR_SIZE},
        {"width 65535", 65535, 3, 2, cmpNone, goodBody, ILBMERR_SIZE},
        {"65535 x 65535 packed", 65535, 65535, 1, cmpByteRun1, goodBody, ILBMERR_SIZE},
        {"16384 x 16384 is too many pixels", 16384, 16384, 1, cmpNone, goodBody, ILBMERR_SIZE},
        {"4096 x 4096 with a tiny body", 4096, 4096, 1, cmpByteRun1, goodBody, ILBMERR_BODY},
        {"depth 0", 19, 3, 0, cmpNone, goodBody, ILBMERR_DEPTH},
        {"depth 9", 19, 3, 9, cmpNone, goodBody, ILBMERR_DEPTH},
        {"depth 12", 19, 3, 12, cmpNone, goodBody, ILBMERR_DEPTH},
        {"compression 2", 19, 3, 2, 2, goodBody, ILBMERR_COMPRESSION},
    };
    for (auto &c : cases) {
        std::vector<UBYTE> bmhd = bmhd_bytes(c.width, c.height, c.depth, mskNone, c.compression, 0);
        StoredProperty b = prop(bmhd), d = prop(c.body);
        // Starts as a non-null dummy, so the check below proves that a failing decode sets the
        // pointer to null.
        ILBMPicture *pic = reinterpret_cast<ILBMPicture *>(1);
        EXPECT_EQ(ILBM_Decode(&b, nullptr, &d, &pic), c.expected) << c.name;
        EXPECT_EQ(pic == nullptr, c.expected != 0) << c.name;
        ILBM_Free(pic);
    }

    std::vector<UBYTE> bmhd = bmhd_bytes(19, 3, 2, mskNone, cmpNone, 0);
    // One byte less than the full 20-byte header.
    std::vector<UBYTE> cutHeader(bmhd.begin(), bmhd.begin() + 19);
    StoredProperty b = prop(cutHeader), d = prop(goodBody);
    ILBMPicture *pic = nullptr;
    EXPECT_EQ(ILBM_Decode(&b, nullptr, &d, &pic), ILBMERR_NOBMHD);
    EXPECT_EQ(ILBM_Decode(nullptr, nullptr, &d, &pic), ILBMERR_NOBMHD);
    StoredProperty full = prop(bmhd);
    // The header is valid here, so the absent body is what gets reported.
    EXPECT_EQ(ILBM_Decode(&full, nullptr, nullptr, &pic), ILBMERR_BODY);
    EXPECT_EQ(pic, nullptr);
}

// ILBM files on disk, read through the dos layer.
class ILBMFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/ilbm_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        // The files go first, since rmdir removes only an empty directory. A name put more than
        // once is listed more than once, and the extra unlink calls just fail.
        for (const auto &f : files)
            unlink(f.c_str());
        rmdir(dir.c_str());
    }
    // Writes the bytes to a file in the test's directory, replacing one of the same name, and
    // remembers the path for TearDown.
    std::string put(const char *name, const std::vector<UBYTE> &bytes)
    {
        std::string path = dir + "/" + name;
        FILE *f = fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        // An empty vector may have a null data pointer, so the write is skipped and an empty file
        // remains.
        if (!bytes.empty())
            fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        files.push_back(path);
        return path;
    }
    std::string dir;
    std::vector<std::string> files;
};

std::vector<UBYTE> ilbm_file(const Source &s, std::vector<UBYTE> cmap)
{
    Bytes contents;
    contents.chunk("BMHD", bmhd_bytes(s.width, s.height, s.depth, s.masking, s.compression, s.transparent));
    if (!cmap.empty())
        contents.chunk("CMAP", cmap);
    // A chunk the decoder is not given, placed before the BODY so that the loader has to pass over
    // it.
    contents.chunk("ANNO", {'t', 'e', 's', 't'});
    contents.chunk("BODY", body_bytes(s));
    return Bytes().group("FORM", "ILBM", contents.b).b;
}

TEST_F(ILBMFile, LoadsAPictureFile)
{
    Source s = two_planes(cmpByteRun1);
    std::string path = put("two.iff", ilbm_file(s, CMAP4));
    ILBMPicture *pic = nullptr;
    ASSERT_EQ(ILBM_Load(path.c_str(), &pic), 0);
    ASSERT_NE(pic, nullptr);
    // The three plane rows per line are unpacked from a real file here, so this covers the path
    // from disk to pixels.
    EXPECT_EQ(std::vector<ULONG>(pic->pixels, pic->pixels + 19 * 3), expected_pixels(s, RGBA4));
    EXPECT_EQ(pic->paletteSize, 4u);
    ILBM_Free(pic);
}

TEST_F(ILBMFile, DamagedFilesFailCleanly)
{
    Source s = two_planes(cmpNone);
    std::vector<UBYTE> good = ilbm_file(s, CMAP4);
    // The 24-byte BODY is last in the file, so 14 of its bytes remain while its size still says
    // 24.
    std::vector<UBYTE> truncated(good.begin(), good.end() - 10);
    std::vector<UBYTE> noBmhd = Bytes().group("FORM", "ILBM", Bytes().chunk("BODY", body_bytes(s)).b).b;
    std::vector<UBYTE> otherForm = Bytes().group("FORM", "8SVX", Bytes().chunk("BODY", {1, 2}).b).b;
    // A damaged ILBM passes the parser's own code through, whereas a file that is no ILBM at all,
    // even an empty one, gives ILBMERR_NOTILBM.
    struct Case {
        const char *name;
        std::vector<UBYTE> bytes;
        LONG expected;
    } cases[] = {
        {"good", good, 0},
        {"cut in the BODY", truncated, IFFERR_MANGLED},
        {"no BMHD", noBmhd, ILBMERR_NOBMHD},
        {"not an ILBM", otherForm, ILBMERR_NOTILBM},
        {"not IFF at all", Bytes().text("GIF89a......").b, ILBMERR_NOTILBM},
        {"empty file", {}, ILBMERR_NOTILBM},
    };
    for (auto &c : cases) {
        std::string path = put("case.iff", c.bytes);
        ILBMPicture *pic = nullptr;
        EXPECT_EQ(ILBM_Load(path.c_str(), &pic), c.expected) << c.name;
        EXPECT_EQ(pic == nullptr, c.expected != 0) << c.name;
        ILBM_Free(pic);
    }
    ILBMPicture *pic = nullptr;
    // A file that cannot be opened has its own code, distinct from the one for an empty file.
    EXPECT_EQ(ILBM_Load((dir + "/missing.iff").c_str(), &pic), ILBMERR_OPEN);
}

}  // namespace
