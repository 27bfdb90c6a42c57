/*
 * Gives drawing tests a small bitmap to render into and read back, and builds picture files for
 * them in memory. A fixture derived from Offscreen that has its own SetUp and TearDown must call
 * the base SetUp first and the base TearDown last, because its objects need the services opened
 * there. For pictures, bmhd() and planar_body() produce the parts, chunk() frames raw data, form()
 * wraps the chunks, and write_file() puts the result on disk.
 */
#pragma once
// What the tests of the browser window's parts share: an off-screen
// drawing target with a render info (fonts, default pens), the settings
// store and the method queue, and a headless application for the parts
// that need one (timers, pushed methods).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "platform/display/Display.h"
#include "platform/exec/Task.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/ColorMap.h"
#include "platform/graphics/RastPort.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace winparts_test {

struct Offscreen : ::testing::Test {
    static constexpr LONG WIDTH = 200;
    static constexpr LONG HEIGHT = 60;
    BitMap *bitmap = nullptr;
    RastPort rp{};
    MUI_RenderInfo ri{};

    void SetUp() override
    {
        // The task comes first and the display before Intuition; TearDown closes these in the
        // opposite order.
        Exec_Init("ui_tests");
        ASSERT_NE(Prefs_Init(), nullptr);
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        bitmap = AllocBitMap(WIDTH, HEIGHT, 24, BMF_CLEAR, nullptr);
        ASSERT_NE(bitmap, nullptr);
        InitRastPort(&rp);
        rp.BitMap = bitmap;
        ASSERT_TRUE(MUI_InitRenderInfo(&ri, &rp));
    }

    void TearDown() override
    {
        // Methods still queued are delivered while the display and the queue exist.
        MethodQueue_Dispatch();
        MUI_FreeRenderInfo(&ri);
        FreeBitMap(bitmap);
        Intuition_Close();
        Display_Close();
        MethodQueue_Exit();
        Prefs_Cleanup();
    }

    // The mask drops the top byte, so the result compares directly with a 0xRRGGBB value.
    ULONG rgb(LONG x, LONG y) { return Graphics_ReadRGB(&rp, x, y) & 0xFFFFFF; }

    void clear(ULONG colour = 0x123456)
    {
        SetRPAttrs(&rp, RPTAG_APenColor, colour, TAG_DONE);
        // RectFill() includes both corners, hence the minus one.
        RectFill(&rp, 0, 0, WIDTH - 1, HEIGHT - 1);
    }
};

// IFF pieces for picture files made by the tests.
inline std::string be32(ULONG value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}
inline std::string be16(UWORD value) { return {char(value >> 8), char(value)}; }
inline std::string chunk(const char *id, const std::string &bytes)
{
    // The length leaves out the padding byte: 3 bytes of data give a length of 3 but take up 12
    // bytes in all.
    std::string out = std::string(id, 4) + be32(ULONG(bytes.size())) + bytes;
    if (bytes.size() & 1)
        out += '\0';
    return out;
}
inline std::string form(const char *type, const std::string &chunks)
{
    // The length counts the four bytes of the type as well as the chunks.
    return "FORM" + be32(ULONG(4 + chunks.size())) + std::string(type, 4) + chunks;
}
inline std::string bmhd(UWORD width, UWORD height, UBYTE depth, UBYTE compression)
{
    return chunk("BMHD", be16(width) + be16(height) + be16(0) + be16(0) + std::string{char(depth), 0,
                                                                                       char(compression), 0} +
                             be16(0) + std::string{1, 1} + be16(width) + be16(height));
}
// The uncompressed planar BODY of a picture given as colour indices.
inline std::string planar_body(UWORD width, UWORD height, UBYTE depth, const std::vector<UBYTE> &indices)
{
    // Rows are padded to whole 16-bit words: a width of 17 needs two words, so 4 bytes.
    const size_t rowBytes = 2 * ((width + 15) / 16);
    std::string body;
    for (UWORD y = 0; y < height; ++y)
        for (UBYTE plane = 0; plane < depth; ++plane) {
            // Each row is stored plane by plane, lowest bit first, with the leftmost pixel in the
            // highest bit: x = 10 sets 0x20 in byte 1. The indices must cover width times height
            // pixels.
            std::string row(rowBytes, '\0');
            for (UWORD x = 0; x < width; ++x)
                if ((indices[size_t(y) * width + x] >> plane) & 1)
                    row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            body += row;
        }
    return body;
}
inline bool write_file(const std::string &path, const std::string &bytes)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose() runs even after a short write, and its result counts because buffered data may fail
    // only then.
    return std::fclose(file) == 0 && ok;
}

inline IPTR get(Object *obj, IPTR attribute)
{
    IPTR value = 0;
    GetAttr(attribute, obj, &value);
    return value;
}

}  // namespace winparts_test
