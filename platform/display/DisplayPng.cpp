/*
 * Converts between 0xAARRGGBB pixel arrays and PNG files through libpng. Writing drops alpha and
 * packs each row as RGB bytes; reading lets libpng normalise the colour type to four bytes a
 * pixel, then repacks them. Saving a window passes its surface to the same writer. In both
 * directions libpng reports errors by jumping back to a setjmp point, which frees its structures
 * and returns FALSE.
 */
#include "platform/display/DisplayPng.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/display/Display.h"
#include "platform/display/DisplayWindow.h"

namespace {

// unique_ptr skips the deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

BOOL Display_WritePNG(const char *path, const uint32_t *pixels, LONG width, LONG height, LONG stride)
{
    if (!path || !pixels || width < 1 || height < 1 || stride < width)
        return FALSE;
    File file(std::fopen(path, "wb"));
    if (!file)
        return FALSE;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Also reached when png itself is null, which libpng's destroy call accepts.
        png_destroy_write_struct(&png, nullptr);
        return FALSE;
    }
    // Built before setjmp, so an error jump returns into a scope where the vector still exists and
    // is destroyed normally.
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return FALSE;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (LONG y = 0; y < height; ++y) {
        const uint32_t *from = pixels + static_cast<size_t>(y) * stride;
        for (LONG x = 0; x < width; ++x) {
            // For example 0xFF336699 becomes the bytes 33, 66, 99 (hex); the casts cut off the
            // higher bits.
            row[3 * x] = static_cast<png_byte>(from[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(from[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(from[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing pushes out what stdio still buffers, so a disk that fills up at this point gives
    // FALSE.
    return std::fflush(file.get()) == 0 ? TRUE : FALSE;
}

BOOL Display_SavePNG(DisplayWindow *window, const char *path)
{
    DisplaySurface s = Display_GetSurface(window);
    if (!s.pixels)
        return FALSE;
    return Display_WritePNG(path, s.pixels, s.width, s.height, s.stride);
}

// The outputs pixels, width and height must not be null. Width and height are set only on success,
// while pixels may already be replaced when a later row fails.
BOOL Display_ReadPNG(const char *path, std::vector<uint32_t> *pixels, LONG *width, LONG *height)
{
    File file(path ? std::fopen(path, "rb") : nullptr);
    if (!file)
        return FALSE;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return FALSE;
    }
    std::vector<png_byte> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return FALSE;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w < 1 || h < 1 || w > 32767 || h > 32767) {
        png_destroy_read_struct(&png, &info, nullptr);
        return FALSE;
    }
    // Everything becomes 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte only where the image has no alpha after the expansion.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    int passes = png_set_interlace_handling(png);
    // Must follow the transformations: the row size asked for next then counts their output, 400
    // bytes for a width of 100.
    png_read_update_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    // The loops below index four bytes for every pixel, so a shorter row would be overrun.
    if (row.size() < static_cast<size_t>(w) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return FALSE;
    }
    pixels->assign(static_cast<size_t>(w) * h, 0);
    // One pass for a plain image, seven for an interlaced one, where each pass fills in only some
    // pixels.
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < h; ++y) {
            uint32_t *to = pixels->data() + static_cast<size_t>(y) * w;
            // Rows of later passes build on earlier ones: start from what is there.
            for (png_uint_32 x = 0; x < w; ++x) {
                row[4 * x] = static_cast<png_byte>(to[x] >> 16);
                row[4 * x + 1] = static_cast<png_byte>(to[x] >> 8);
                row[4 * x + 2] = static_cast<png_byte>(to[x]);
                row[4 * x + 3] = static_cast<png_byte>(to[x] >> 24);
            }
            png_read_row(png, row.data(), nullptr);
            for (png_uint_32 x = 0; x < w; ++x)
                to[x] = uint32_t(row[4 * x + 3]) << 24 | uint32_t(row[4 * x]) << 16 | uint32_t(row[4 * x + 1]) << 8 |
                        row[4 * x + 2];
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    *width = static_cast<LONG>(w);
    *height = static_cast<LONG>(h);
    return TRUE;
}
