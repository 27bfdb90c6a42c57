// The image decoder's decoders on pictures made here: a 1024 x 1024 PNG
// (plain and interlaced, with alpha) and JPEG (baseline and progressive),
// decoded whole and in 16 KB portions as a transfer delivers them. Counts
// are pixels a second.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <vector>

#include "plugins/imgdec/Codec.h"
#include "plugins/imgdec/Picture.h"

namespace {

// Picture width and height in pixels. The encoders, the row strides and the item count in decode()
// all use it, so one iteration counts 1024 * 1024 = 1048576 pixels.
constexpr uint32_t kSide = 1024;

// Each pixel is 0xAARRGGBB with alpha fixed at 0x80, so no pixel is fully opaque. The & 0xff wraps
// each channel before it is shifted, which keeps it out of its neighbour: x = 37, y = 0 gives red
// 259 & 255 = 3, green 37, blue 0, so 0x80032500. In little-endian memory the bytes lie as B, G,
// R, A, the order both encoders are told to expect.
std::vector<uint32_t> pattern()
{
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x)
            pixels[size_t(y) * kSide + x] = 0x80000000u | ((x * 7 + y) & 0xff) << 16 | ((x ^ y) & 0xff) << 8 | (y & 0xff);
    return pixels;
}

std::vector<uint8_t> make_png(bool interlaced)
{
    std::vector<uint32_t> pixels = pattern();
    if (!interlaced) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kSide;
        image.height = kSide;
        image.format = PNG_FORMAT_BGRA;
        png_alloc_size_t size = 0;
        // With no buffer the call only stores the size needed in size. The second call takes size
        // as the room available and sets it to the bytes written, hence the resize after it. A row
        // stride of 0 means rows packed without padding.
        png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
        std::vector<uint8_t> out(size);
        png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
        out.resize(size);
        return out;
    }
    // The simplified API above has no setting for interlacing, so Adam7 output goes through the
    // full write interface.
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            // libpng calls this for each piece of output; the io pointer is the address of out
            // given to png_set_write_fn, so the pieces append in file order.
            auto *v = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_bgr(png);
    // libpng takes an array of row pointers, here into pixels. Both vectors must stay alive until
    // png_write_png returns, because it reads the rows from info only then.
    std::vector<png_bytep> rows(kSide);
    for (uint32_t y = 0; y < kSide; ++y)
        rows[y] = reinterpret_cast<png_bytep>(pixels.data() + size_t(y) * kSide);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_BGR, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> make_jpeg(bool progressive)
{
    std::vector<uint32_t> pixels = pattern();
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    // The error manager must be in place before jpeg_create_compress, which can already report
    // errors through it. The standard one ends the process on a fatal error, so no return codes
    // are tested below.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows this buffer itself; buffer and size hold their final values only
    // after jpeg_finish_compress, and freeing the buffer is left to the caller.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kSide;
    cinfo.image_height = kSide;
    cinfo.input_components = 4;
    // A libjpeg-turbo colour space: four bytes a pixel with the fourth ignored, so the pattern's
    // alpha does not reach the JPEG. It must be set before jpeg_set_defaults, which picks the
    // file's colour space from it.
    cinfo.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    // The scan script depends on the colour space and component count, so it is made after the
    // defaults and before compression starts.
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is both the loop counter and the index of
    // the next source row.
    while (cinfo.next_scanline < kSide) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.data() + size_t(cinfo.next_scanline) * kSide);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    free(buffer);
    return out;
}

// Times creating the picture and decoder as well as feeding them, since both are new in each
// iteration. A portion of 0 means the whole file in one Feed.
void decode(benchmark::State &state, const std::vector<uint8_t> &file, size_t portion)
{
    for (auto _ : state) {
        Picture picture("bench:");
        auto decoder = Codec_Create(Codec_Sniff(file.data(), file.size()), picture, CodecOptions{});
        CodecStatus status = CodecStatus::More;
        size_t step = portion ? portion : file.size();
        // Feeding stops as soon as the status is no longer More. The last argument is true only
        // for the portion that reaches the end: 40000 bytes in steps of 16384 go in as 16384,
        // 16384 and 7232, the third marked last.
        for (size_t at = 0; at < file.size() && status == CodecStatus::More; at += step) {
            size_t n = std::min(step, file.size() - at);
            status = decoder->Feed(file.data() + at, n, at + n == file.size());
        }
        // A status still at More after the last portion counts as a failure too.
        if (status != CodecStatus::Done)
            state.SkipWithError(decoder->Error().c_str());
        benchmark::DoNotOptimize(picture.FirstBitMap());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BM_PNG(benchmark::State &state)
{
    // Encoded once, on the first call, and kept for both portion sizes, so encoding stays out of
    // the measured loop.
    static const std::vector<uint8_t> file = make_png(false);
    decode(state, file, size_t(state.range(0)));
}
BENCHMARK(BM_PNG)->Arg(0)->Arg(16384)->Unit(benchmark::kMillisecond);

void BM_PNGInterlaced(benchmark::State &state)
{
    static const std::vector<uint8_t> file = make_png(true);
    decode(state, file, size_t(state.range(0)));
}
BENCHMARK(BM_PNGInterlaced)->Arg(0)->Arg(16384)->Unit(benchmark::kMillisecond);

void BM_JPEG(benchmark::State &state)
{
    static const std::vector<uint8_t> file = make_jpeg(false);
    decode(state, file, size_t(state.range(0)));
}
BENCHMARK(BM_JPEG)->Arg(0)->Arg(16384)->Unit(benchmark::kMillisecond);

void BM_JPEGProgressive(benchmark::State &state)
{
    static const std::vector<uint8_t> file = make_jpeg(true);
    decode(state, file, size_t(state.range(0)));
}
BENCHMARK(BM_JPEGProgressive)->Arg(0)->Arg(16384)->Unit(benchmark::kMillisecond);

}  // namespace
