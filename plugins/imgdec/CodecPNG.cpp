// PNG through libpng's progressive reader: rows are written as the data
// arrive, interlaced pictures pass by pass. Every picture becomes 8-bit
// BGRA in memory (0xAARRGGBB on a little-endian machine); a CRC error in a
// critical chunk fails it.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "plugins/imgdec/Codec.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are read as BGRA bytes");

namespace {

// Feed() pushes bytes into libpng, which calls back into info(), on_row() and on_end() before it
// returns. Errors leave those callbacks by longjmp and land in Feed().
class PNGDecoder final : public Decoder {
public:
    explicit PNGDecoder(PictureSink &sink) : m_sink(sink) {}
    ~PNGDecoder() override
    {
        // start() may have failed between the two allocations, so m_info can still be null here.
        if (m_png)
            png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
    }

    CodecStatus Feed(const uint8_t *data, size_t size, bool final) override;
    bool HeaderReady() const override { return m_pixels != nullptr; }
    std::string Describe() const override
    {
        // The width is stored only once the sink has accepted the size and given a frame; until
        // then the text is just "PNG".
        if (!m_width)
            return "PNG";
        return "PNG, " + std::to_string(m_width) + " x " + std::to_string(m_height) +
               (m_interlaced ? ", interlaced" : "") + (m_alpha ? ", transparent" : "");
    }

private:
    static void on_info(png_structp png, png_infop info);
    static void on_row(png_structp png, png_bytep row, png_uint_32 number, int pass);
    static void on_end(png_structp png, png_infop info);
    static void on_error(png_structp png, png_const_charp message);
    static void on_warning(png_structp, png_const_charp) {}

    bool start();
    void info();

    PictureSink &m_sink;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    uint32_t *m_pixels = nullptr;
    uint32_t m_width = 0, m_height = 0;
    bool m_interlaced = false;
    bool m_alpha = false;
    bool m_done = false;
    long m_first = -1, m_last = -1;  // rows touched in this feed
    // A plain array, since on_error() leaves by longjmp, which runs no destructors.
    char m_message[128] = "";
};

bool PNGDecoder::start()
{
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, on_error, on_warning);
    if (!m_png)
        return false;
    m_info = png_create_info_struct(m_png);
    if (!m_info)
        return false;
    // Sizes beyond ours are refused by libpng before it allocates a row.
    png_set_user_limits(m_png, CODEC_MAX_SIDE, CODEC_MAX_SIDE);
    png_set_chunk_malloc_max(m_png, 8u * 1024 * 1024);
    png_set_progressive_read_fn(m_png, this, on_info, on_row, on_end);
    return true;
}

void PNGDecoder::on_error(png_structp png, png_const_charp message)
{
    auto *self = static_cast<PNGDecoder *>(png_get_error_ptr(png));
    std::snprintf(self->m_message, sizeof self->m_message, "%s", message ? message : "PNG error");
    // libpng does not allow an error handler to return; this jumps to the setjmp in Feed().
    png_longjmp(png, 1);
}

void PNGDecoder::on_info(png_structp png, png_infop)
{
    static_cast<PNGDecoder *>(png_get_progressive_ptr(png))->info();
}

void PNGDecoder::info()
{
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(m_png, m_info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    // Read before the transformations below, so a palette picture with a tRNS chunk counts as
    // having alpha.
    m_alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(m_png, m_info, PNG_INFO_tRNS);
    if (!m_sink.Sink_Size(width, height)) {
        std::snprintf(m_message, sizeof m_message, "picture too large (%u x %u)", unsigned(width),
                      unsigned(height));
        png_longjmp(m_png, 1);
    }
    m_pixels = m_sink.Sink_AddFrame(0, 0, width, height, m_alpha, 0, 0);
    if (!m_pixels) {
        std::snprintf(m_message, sizeof m_message, "not enough memory");
        png_longjmp(m_png, 1);
    }
    m_width = width;
    m_height = height;
    m_interlaced = interlace != PNG_INTERLACE_NONE;

    // Together these turn each format into four bytes a pixel. An 8-bit grey 0x80 without
    // transparency becomes 80 80 80 ff in memory, which reads as 0xff808080.
    png_set_expand(m_png);
    png_set_strip_16(m_png);
    png_set_gray_to_rgb(m_png);
    png_set_bgr(m_png);
    png_set_add_alpha(m_png, 0xff, PNG_FILLER_AFTER);
    if (m_interlaced)
        (void)png_set_interlace_handling(m_png);
    png_read_update_info(m_png, m_info);
    // The frame has room for exactly width pixels of four bytes in each row; a longer row would be
    // written past its end.
    if (png_get_rowbytes(m_png, m_info) != size_t(width) * 4) {
        std::snprintf(m_message, sizeof m_message, "unexpected row layout");
        png_longjmp(m_png, 1);
    }
}

void PNGDecoder::on_row(png_structp png, png_bytep row, png_uint_32 number, int)
{
    auto *self = static_cast<PNGDecoder *>(png_get_progressive_ptr(png));
    // For interlaced pictures libpng passes a null row when the pass changes nothing in it.
    if (!row || number >= self->m_height)
        return;
    auto *target = reinterpret_cast<png_bytep>(self->m_pixels + size_t(number) * self->m_width);
    // Merges only the pixels of this pass and keeps those that earlier passes put in the row.
    png_progressive_combine_row(png, target, row);
    if (self->m_first < 0 || long(number) < self->m_first)
        self->m_first = long(number);
    if (long(number) > self->m_last)
        self->m_last = long(number);
}

void PNGDecoder::on_end(png_structp png, png_infop)
{
    static_cast<PNGDecoder *>(png_get_progressive_ptr(png))->m_done = true;
}

CodecStatus PNGDecoder::Feed(const uint8_t *data, size_t size, bool final)
{
    if (!m_png && !start())
        return fail("not enough memory");
    // These are members, not locals, so their values are still defined after a longjmp.
    m_first = m_last = -1;
    // Set again in every call, because the jump target is valid only while this call of Feed() is
    // active. Rows decoded before the error are still reported.
    if (setjmp(png_jmpbuf(m_png))) {
        if (m_first >= 0)
            m_sink.Sink_Rows(uint32_t(m_first), uint32_t(m_last));
        return fail(m_message[0] ? m_message : "PNG error");
    }
    if (size)
        png_process_data(m_png, m_info, const_cast<png_bytep>(data), size);
    if (m_first >= 0)
        m_sink.Sink_Rows(uint32_t(m_first), uint32_t(m_last));
    // Tested before final, so a picture whose end arrives with the last bytes succeeds.
    if (m_done)
        return CodecStatus::Done;
    if (final)
        return fail(m_pixels ? "the picture data end early" : "not a complete PNG file");
    return CodecStatus::More;
}

}  // namespace

std::unique_ptr<Decoder> CodecPNG_Create(PictureSink &sink)
{
    return std::make_unique<PNGDecoder>(sink);
}
