// GIF through giflib, record by record, once the whole file is there:
// every image of the file becomes a frame with its own rectangle, delay and
// disposal from the graphic control extension before it, transparency from
// its transparent index, and the loop count from a NETSCAPE2.0 block.

#include <cstring>
#include <vector>

#include "plugins/imgdec/Codec.h"
#include "plugins/imgdec/CodecLibrary.h"

namespace {

// Records (extension sub-blocks included) read before a file counts as
// hostile: far more than any real animation has.
constexpr uint32_t kMaxRecords = 1u << 20;

// A read position over bytes owned by the caller. at never passes size, so size - at cannot wrap.
struct Reader {
    const uint8_t *data;
    size_t size;
    size_t at;
};

// giflib's input callback. At the end of the data it returns fewer bytes than asked, which giflib
// takes as a read error: with size 10, at 8 and count 5 it copies and returns 2.
int read_bytes(GifFileType *gif, GifByteType *buffer, int count)
{
    auto *reader = static_cast<Reader *>(gif->UserData);
    size_t left = reader->size - reader->at;
    size_t n = count < 0 ? 0 : size_t(count) < left ? size_t(count) : left;
    if (n)  // an empty file has no data pointer at all
        std::memcpy(buffer, reader->data + reader->at, n);
    reader->at += n;
    return int(n);
}

class GIFDecoder final : public WholeFileDecoder {
public:
    explicit GIFDecoder(PictureSink &sink) : m_sink(sink) {}

    // A file that fails before its first visible frame never reports a header.
    bool HeaderReady() const override { return Finished() && m_frames > 0; }
    std::string Describe() const override
    {
        if (!m_width)
            return "GIF";
        std::string text = "GIF, " + std::to_string(m_width) + " x " + std::to_string(m_height);
        if (m_frames > 1)
            text += ", " + std::to_string(m_frames) + " frames";
        return text;
    }

private:
    CodecStatus DecodeWhole(const uint8_t *data, size_t size) override;
    CodecStatus read_image(GifFileType *gif);
    void read_extension(int code, GifByteType *block, bool first);

    PictureSink &m_sink;
    const GifLibrary *m_lib = GifLibrary_Get();
    uint32_t m_width = 0, m_height = 0;
    uint32_t m_frames = 0;
    // Counts records and extension sub-blocks together, against one limit.
    uint32_t m_records = 0;
    // From the graphic control extension, for the next image.
    int m_transparent = -1;
    int32_t m_delay = 0;
    int32_t m_disposal = 0;
    // Set when an application block names the loop extension, so that the sub-blocks after it are
    // searched for the count.
    bool m_netscape = false;
    // The first loop count in the file wins; later ones are ignored.
    bool m_loopSet = false;
    std::vector<uint8_t> m_line;
};

// giflib passes each sub-block with its length in byte 0 and the data after it. first tells the
// block that opens an extension from those that continue it.
void GIFDecoder::read_extension(int code, GifByteType *block, bool first)
{
    if (!block)
        return;
    int length = block[0];
    const GifByteType *bytes = block + 1;
    if (code == GRAPHICS_EXT_FUNC_CODE && first && length >= 4) {
        // Bits 2 to 4 hold the disposal and bit 0 says whether the transparent index counts: a
        // flag byte of 0x09 gives disposal 2 and takes the index from bytes[3].
        m_disposal = (bytes[0] >> 2) & 7;
        // Values 4 to 7 have no defined meaning and are treated as 0.
        if (m_disposal > 3)
            m_disposal = 0;
        // The low byte comes first: 0x2c, 0x01 is 44 + 256 = 300 hundredths of a second.
        m_delay = bytes[1] | (bytes[2] << 8);
        m_transparent = (bytes[0] & 1) ? bytes[3] : -1;
    } else if (code == APPLICATION_EXT_FUNC_CODE && first) {
        // The length is tested first so that the compare stays inside the sub-block.
        m_netscape = length == 11 && (std::memcmp(bytes, "NETSCAPE2.0", 11) == 0 ||
                                      std::memcmp(bytes, "ANIMEXTS1.0", 11) == 0);
    } else if (!first && m_netscape && length >= 3 && bytes[0] == 1 && !m_loopSet) {
        m_sink.Sink_LoopCount(bytes[1] | (bytes[2] << 8));
        m_loopSet = true;
    }
}

// Returns More on success, which keeps the record loop in DecodeWhole running.
CodecStatus GIFDecoder::read_image(GifFileType *gif)
{
    if (m_lib->DGifGetImageDesc(gif) == GIF_ERROR)
        return fail("damaged image descriptor");
    if (m_frames >= CODEC_MAX_FRAMES)
        return fail("too many frames");
    const GifImageDesc &desc = gif->Image;
    // An image's own colour map replaces the global one. With neither, the palette below stays all
    // zero.
    const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (desc.Width <= 0 || desc.Height <= 0 || uint32_t(desc.Width) > CODEC_MAX_SIDE ||
        uint32_t(desc.Height) > CODEC_MAX_SIDE)
        return fail("bad frame size");
    // The part of the frame inside the picture is kept; the rest is read
    // and dropped.
    uint32_t left = uint32_t(desc.Left), top = uint32_t(desc.Top);
    uint32_t width = uint32_t(desc.Width), height = uint32_t(desc.Height);
    // Testing left first keeps the subtraction from wrapping. In a picture 100 wide, a frame 20
    // wide at left 90 shows 10 columns, and one at left 100 shows none.
    uint32_t shownW = left < m_width ? (width < m_width - left ? width : m_width - left) : 0;
    uint32_t shownH = top < m_height ? (height < m_height - top ? height : m_height - top) : 0;
    uint32_t *pixels = nullptr;
    // A frame wholly outside the picture gets no sink frame and is not counted, but its lines are
    // still read so that the next record is found.
    if (shownW && shownH) {
        pixels = m_sink.Sink_AddFrame(left, top, shownW, shownH, m_transparent >= 0, m_delay, m_disposal);
        if (!pixels)
            return fail("picture too large");
    }
    // Full 256 entries, so every possible pixel byte is a valid index even when the colour map is
    // shorter.
    uint32_t palette[256] = {};
    for (int i = 0; map && i < map->ColorCount && i < 256; ++i)
        palette[i] = 0xff000000u | (uint32_t(map->Colors[i].Red) << 16) |
                     (uint32_t(map->Colors[i].Green) << 8) | map->Colors[i].Blue;
    // Must follow the fill above, which would otherwise make this entry opaque again.
    if (m_transparent >= 0 && m_transparent < 256)
        palette[m_transparent] = 0;

    m_line.resize(width);
    // First row and row distance of the four interlace passes. A height of 10 arrives as rows 0,
    // 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    static const uint32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    uint32_t passes = desc.Interlace ? 4 : 1;
    for (uint32_t pass = 0; pass < passes; ++pass) {
        for (uint32_t y = desc.Interlace ? start[pass] : 0; y < height; y += desc.Interlace ? step[pass] : 1) {
            // Reads the full width, not shownW, because the hidden columns are in the stream too.
            if (m_lib->DGifGetLine(gif, m_line.data(), int(width)) == GIF_ERROR)
                return fail("the picture data end early");
            // Skipped only after the read, or the following lines would land in the wrong rows.
            if (!pixels || y >= shownH)
                continue;
            // The sink's rows are shownW pixels apart, not width.
            uint32_t *row = pixels + size_t(y) * shownW;
            for (uint32_t x = 0; x < shownW; ++x)
                row[x] = palette[m_line[x]];
        }
    }
    // Sink_Rows speaks of the first frame only, so this tests m_frames before it is raised. pixels
    // being set means shownH is at least 1.
    if (m_frames == 0 && pixels)
        m_sink.Sink_Rows(0, shownH - 1);
    if (pixels)
        m_frames++;
    // A graphic control extension applies to one image. Without this reset the next image would
    // inherit its values.
    m_transparent = -1;
    m_delay = 0;
    m_disposal = 0;
    return CodecStatus::More;
}

CodecStatus GIFDecoder::DecodeWhole(const uint8_t *data, size_t size)
{
    if (!m_lib)
        return fail(std::string("the GIF library (") + CODEC_GIF_FILE + ") cannot be loaded");
    // giflib keeps a pointer to this local through UserData, so gif must be closed before the
    // function returns.
    Reader reader{data, size, 0};
    int error = 0;
    GifFileType *gif = m_lib->DGifOpen(&reader, read_bytes, &error);
    if (!gif)
        return fail("not a complete GIF file");
    m_width = uint32_t(gif->SWidth);
    m_height = uint32_t(gif->SHeight);
    CodecStatus status = CodecStatus::More;
    // A refusal only sets status, which skips the loop and still reaches DGifCloseFile. Returning
    // here would leak gif.
    if (!m_sink.Sink_Size(m_width, m_height))
        status = fail("picture too large (" + std::to_string(m_width) + " x " + std::to_string(m_height) + ")");
    m_sink.Sink_LoopCount(1);  // without a NETSCAPE2.0 block it plays once
    bool lastComplete = false;
    while (status == CodecStatus::More) {
        if (++m_records > kMaxRecords) {
            status = fail("too many blocks");
            break;
        }
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (m_lib->DGifGetRecordType(gif, &type) == GIF_ERROR) {
            // A file cut right after a whole image only lacks its trailer.
            status = lastComplete && m_frames ? CodecStatus::Done : fail("the picture data end early");
            break;
        }
        // Cleared for each record and set again only by a finished image, so a file cut inside or
        // after an extension fails.
        lastComplete = false;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            status = read_image(gif);
            lastComplete = status == CodecStatus::More;
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *block = nullptr;
            if (m_lib->DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                status = fail("damaged extension block");
                break;
            }
            read_extension(code, block, true);
            // giflib sets block to null at the extension's terminator, which ends this loop.
            while (block && status == CodecStatus::More) {
                if (++m_records > kMaxRecords) {
                    status = fail("too many blocks");
                    break;
                }
                if (m_lib->DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    status = fail("damaged extension block");
                    break;
                }
                read_extension(code, block, false);
            }
        } else if (type == TERMINATE_RECORD_TYPE) {
            status = m_frames ? CodecStatus::Done : fail("no picture in the file");
        } else {
            status = fail("damaged GIF file");
        }
    }
    // Errors inside the loop break out instead of returning, so they all come through here.
    m_lib->DGifCloseFile(gif, &error);
    return status;
}

}  // namespace

std::unique_ptr<Decoder> CodecGIF_Create(PictureSink &sink)
{
    return std::make_unique<GIFDecoder>(sink);
}
