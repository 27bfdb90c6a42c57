// JPEG through libjpeg-turbo with a suspending source: the decoder keeps
// the bytes that arrived and libjpeg returns whenever it needs more, so
// rows appear while the file loads. A progressive file is shown scan by
// scan (libjpeg's buffered-image mode): every scan that has arrived whole
// is drawn over the picture, coarse first. CMYK (as Adobe writes it) is
// turned to RGB.

#include <csetjmp>
#include <cstring>
#include <vector>

#include "plugins/imgdec/Codec.h"
#include "plugins/imgdec/CodecLibrary.h"

// jerror.h needs jpeglib.h (through CodecLibrary.h) first.
#include <jerror.h>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are written as BGRA bytes");

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

class JPEGDecoder final : public Decoder {
public:
    JPEGDecoder(PictureSink &sink, const CodecOptions &options) : m_sink(sink), m_options(options) {}
    ~JPEGDecoder() override
    {
        if (m_created)
            m_lib->jpeg_destroy_decompress(&m_cinfo);
    }

    CodecStatus Feed(const uint8_t *data, size_t size, bool final) override;
    bool HeaderReady() const override { return m_pixels != nullptr; }
    std::string Describe() const override
    {
        if (!m_width)
            return "JPEG";
        return "JPEG, " + std::to_string(m_width) + " x " + std::to_string(m_height) +
               (m_progressive ? ", progressive" : "") + (m_grey ? ", grey" : "");
    }

private:
    static void on_error(j_common_ptr cinfo);
    static void on_init(j_decompress_ptr) {}
    static boolean on_fill(j_decompress_ptr cinfo);
    static void on_skip(j_decompress_ptr cinfo, long count);
    static void on_term(j_decompress_ptr) {}

    int step();  // 1 progress possible, 0 suspended, 2 done; longjmps on errors
    bool setup_output();
    bool read_rows();
    void convert_cmyk(uint32_t row);

    PictureSink &m_sink;
    CodecOptions m_options;
    jpeg_decompress_struct m_cinfo{};
    ErrorManager m_error{};
    jpeg_source_mgr m_source{};
    const JpegLibrary *m_lib = JpegLibrary_Get();
    bool m_created = false;
    std::vector<uint8_t> m_data;
    size_t m_skip = 0;       // bytes libjpeg asked to skip that have not arrived
    bool m_final = false;
    // 0 header, 1 start, 2 rows, 3 finish, 4 done; progressive files: 5 take
    // in the scans, 6 start a scan's output, 7 its rows, 8 end it
    int m_stage = 0;
    int m_shownScan = 0;     // the last scan drawn (progressive files)
    int m_pendingScan = 0;   // the scan being drawn
    uint32_t *m_pixels = nullptr;
    uint32_t m_width = 0, m_height = 0;
    bool m_progressive = false, m_grey = false, m_cmyk = false;
    std::vector<uint8_t> m_cmykRow;
    char m_message[JMSG_LENGTH_MAX] = "";
};

void JPEGDecoder::on_error(j_common_ptr cinfo)
{
    auto *error = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    longjmp(error->jump, 1);
}

// Called when the bytes given are used up: suspend until more arrive; at
// the end of the file a short picture is a failure.
boolean JPEGDecoder::on_fill(j_decompress_ptr cinfo)
{
    auto *self = static_cast<JPEGDecoder *>(cinfo->client_data);
    if (!self->m_final)
        return FALSE;
    ERREXIT(cinfo, JERR_INPUT_EOF);
    return FALSE;
}

void JPEGDecoder::on_skip(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr *src = cinfo->src;
    size_t n = size_t(count);
    if (n <= src->bytes_in_buffer) {
        src->next_input_byte += n;
        src->bytes_in_buffer -= n;
        return;
    }
    auto *self = static_cast<JPEGDecoder *>(cinfo->client_data);
    self->m_skip += n - src->bytes_in_buffer;
    src->next_input_byte += src->bytes_in_buffer;
    src->bytes_in_buffer = 0;
}

bool JPEGDecoder::setup_output()
{
    m_width = m_cinfo.image_width;
    m_height = m_cinfo.image_height;
    m_progressive = m_lib->jpeg_has_multiple_scans(&m_cinfo);
    m_grey = m_cinfo.jpeg_color_space == JCS_GRAYSCALE;
    m_cmyk = m_cinfo.jpeg_color_space == JCS_CMYK || m_cinfo.jpeg_color_space == JCS_YCCK;
    if (!m_sink.Sink_Size(m_width, m_height)) {
        std::snprintf(m_message, sizeof m_message, "picture too large (%u x %u)", unsigned(m_width),
                      unsigned(m_height));
        return false;
    }
    m_pixels = m_sink.Sink_AddFrame(0, 0, m_width, m_height, false, 0, 0);
    if (!m_pixels) {
        std::snprintf(m_message, sizeof m_message, "not enough memory");
        return false;
    }
    m_cinfo.out_color_space = m_cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    switch (m_options.dctMethod) {
    case 1: m_cinfo.dct_method = JDCT_IFAST; break;
    case 2: m_cinfo.dct_method = JDCT_FLOAT; break;
    default: m_cinfo.dct_method = JDCT_ISLOW; break;
    }
    if (m_cmyk)
        m_cmykRow.resize(size_t(m_width) * 4);
    m_cinfo.buffered_image = m_progressive ? TRUE : FALSE;
    return true;
}

// Reads the rows of the current output pass that libjpeg can give now and
// reports them. true when the pass has all its rows.
bool JPEGDecoder::read_rows()
{
    uint32_t first = m_cinfo.output_scanline;
    while (m_cinfo.output_scanline < m_height) {
        uint32_t y = m_cinfo.output_scanline;
        JSAMPROW row = m_cmyk ? m_cmykRow.data() : reinterpret_cast<JSAMPROW>(m_pixels + size_t(y) * m_width);
        if (m_lib->jpeg_read_scanlines(&m_cinfo, &row, 1) != 1)
            break;
        if (m_cmyk)
            convert_cmyk(y);
    }
    if (m_cinfo.output_scanline > first)
        m_sink.Sink_Rows(first, m_cinfo.output_scanline - 1);
    return m_cinfo.output_scanline >= m_height;
}

void JPEGDecoder::convert_cmyk(uint32_t row)
{
    uint32_t *out = m_pixels + size_t(row) * m_width;
    const uint8_t *in = m_cmykRow.data();
    // Adobe writes the inks inverted: each byte is already 255 - ink.
    for (uint32_t x = 0; x < m_width; ++x, in += 4) {
        uint32_t k = in[3];
        uint32_t r = in[0] * k / 255, g = in[1] * k / 255, b = in[2] * k / 255;
        out[x] = 0xff000000u | (r << 16) | (g << 8) | b;
    }
}

int JPEGDecoder::step()
{
    switch (m_stage) {
    case 0:
        if (m_lib->jpeg_read_header(&m_cinfo, TRUE) == JPEG_SUSPENDED)
            return 0;
        if (!setup_output())
            longjmp(m_error.jump, 2);
        m_stage = 1;
        return 1;
    case 1:
        if (!m_lib->jpeg_start_decompress(&m_cinfo))
            return 0;
        if (m_cinfo.output_width != m_width || m_cinfo.output_height != m_height ||
            m_cinfo.output_components != 4) {
            std::snprintf(m_message, sizeof m_message, "unexpected output layout");
            longjmp(m_error.jump, 2);
        }
        m_stage = m_progressive ? 5 : 2;
        return 1;
    case 2:
        if (!read_rows())
            return 0;
        m_stage = 3;
        return 1;
    case 5: {
        int result;
        do
            result = m_lib->jpeg_consume_input(&m_cinfo);
        while (result != JPEG_SUSPENDED && result != JPEG_REACHED_EOI);
        bool complete = m_lib->jpeg_input_complete(&m_cinfo);
        // The scan being read is not whole yet unless the file is.
        int ready = complete ? m_cinfo.input_scan_number : m_cinfo.input_scan_number - 1;
        if (ready > m_shownScan) {
            m_pendingScan = ready;
            m_stage = 6;
            return 1;
        }
        if (!complete)
            return 0;
        m_stage = 3;
        return 1;
    }
    case 6:
        if (!m_lib->jpeg_start_output(&m_cinfo, m_pendingScan))
            return 0;
        m_stage = 7;
        return 1;
    case 7:
        if (!read_rows())
            return 0;
        m_stage = 8;
        return 1;
    case 8:
        if (!m_lib->jpeg_finish_output(&m_cinfo))
            return 0;
        m_shownScan = m_pendingScan;
        m_stage = 5;
        return 1;
    case 3:
        if (!m_lib->jpeg_finish_decompress(&m_cinfo))
            return 0;
        m_stage = 4;
        return 2;
    default:
        return 2;
    }
}

CodecStatus JPEGDecoder::Feed(const uint8_t *data, size_t size, bool final)
{
    if (!m_lib)
        return fail(std::string("the JPEG library (") + CODEC_JPEG_FILE + ") cannot be loaded");
    if (!m_created) {
        m_cinfo.err = m_lib->jpeg_std_error(&m_error.pub);
        m_error.pub.error_exit = on_error;
        m_lib->jpeg_create_decompress(&m_cinfo);
        m_created = true;
        m_cinfo.client_data = this;
        m_source.init_source = on_init;
        m_source.fill_input_buffer = on_fill;
        m_source.skip_input_data = on_skip;
        m_source.resync_to_restart = m_lib->jpeg_resync_to_restart;
        m_source.term_source = on_term;
        m_cinfo.src = &m_source;
        // A marker may not make libjpeg allocate without bound.
        m_cinfo.mem->max_memory_to_use = 64l * 1024 * 1024;
    }
    if (m_stage == 4)
        return CodecStatus::Done;

    // Keep what libjpeg has not used yet (after a suspension it backs up
    // to the start of the unit it could not finish), then append.
    size_t keepFrom = m_source.next_input_byte ? m_data.size() - m_source.bytes_in_buffer : 0;
    m_data.erase(m_data.begin(), m_data.begin() + long(keepFrom));
    size_t skip = size < m_skip ? size : m_skip;
    m_skip -= skip;
    if (size > skip)
        m_data.insert(m_data.end(), data + skip, data + size);
    m_final = final;
    m_source.next_input_byte = m_data.data();
    m_source.bytes_in_buffer = m_data.size();

    if (setjmp(m_error.jump)) {
        if (!m_message[0])
            std::snprintf(m_message, sizeof m_message, "%s", m_error.message);
        return fail(m_message[0] ? m_message : "JPEG error");
    }
    // Each round ends in a suspension or the end; the bound only keeps a
    // file from turning it into a loop.
    for (int guard = 0; guard < 64; ++guard) {
        int state = step();
        if (state == 2)
            return CodecStatus::Done;
        if (state == 0)
            break;
    }
    if (final)
        return fail("not a complete JPEG file");
    return CodecStatus::More;
}

}  // namespace

std::unique_ptr<Decoder> CodecJPEG_Create(PictureSink &sink, const CodecOptions &options)
{
    return std::make_unique<JPEGDecoder>(sink, options);
}
