// IFF ILBM pictures, once the whole file is there: the FORM's BMHD, CMAP
// and BODY chunks are found here (every length checked against the data)
// and decoded by the platform's ILBM reader.

#include <cstring>
#include <vector>

#include "platform/base/BigEndian.h"
#include "platform/iff/ILBM.h"
#include "plugins/imgdec/Codec.h"

namespace {

class ILBMDecoder final : public WholeFileDecoder {
public:
    explicit ILBMDecoder(PictureSink &sink) : m_sink(sink) {}

    // Turns true only once the pixels are in the sink, so a failed file never reports a header.
    bool HeaderReady() const override { return m_done; }
    std::string Describe() const override
    {
        if (!m_width)
            return "IFF ILBM";
        return "IFF ILBM, " + std::to_string(m_width) + " x " + std::to_string(m_height) + ", " +
               std::to_string(m_depth) + " planes";
    }

private:
    CodecStatus DecodeWhole(const uint8_t *data, size_t size) override;

    PictureSink &m_sink;
    bool m_done = false;
    uint32_t m_width = 0, m_height = 0, m_depth = 0;
};

CodecStatus ILBMDecoder::DecodeWhole(const uint8_t *data, size_t size)
{
    // The FORM id, its length and the type take 12 bytes, and the first chunk starts after them.
    if (size < 12)
        return fail("not a complete IFF file");
    // The stored length leaves out the first 8 bytes: a value of 100 puts the end at 108. Bytes
    // after that end are ignored.
    size_t formEnd = 8 + size_t(BE_Read32(data + 4));
    if (formEnd > size)
        return fail("the picture data end early");
    StoredProperty bmhd{}, cmap{}, body{};
    // The condition guarantees a whole chunk header before formEnd, which also keeps the
    // subtraction in the length check from wrapping.
    for (size_t at = 12; at + 8 <= formEnd;) {
        ULONG id = BE_Read32(data + at);
        size_t length = BE_Read32(data + at + 4);
        if (length > formEnd - at - 8)
            return fail("a chunk runs past the end of the file");
        // Points into data without copying, so these properties are usable only during this call.
        // If a chunk type repeats, the last one wins.
        StoredProperty chunk{LONG(length), const_cast<uint8_t *>(data + at + 8)};
        if (id == ID_BMHD)
            bmhd = chunk;
        else if (id == ID_CMAP)
            cmap = chunk;
        else if (id == ID_BODY)
            body = chunk;
        // Chunks are padded to an even length: one of 5 bytes advances by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    // BMHD and BODY are required; a missing CMAP is passed on as null.
    if (!bmhd.sp_Data || !body.sp_Data)
        return fail(!bmhd.sp_Data ? "no BMHD chunk" : "no BODY chunk");
    // The size is checked against our own limits before the reader
    // allocates anything.
    BitMapHeader header{};
    if (ILBM_ParseBMHD(bmhd.sp_Data, bmhd.sp_Size, &header) != 0)
        return fail("damaged BMHD chunk");
    if (!m_sink.Sink_Size(header.bmh_Width, header.bmh_Height))
        return fail("picture too large (" + std::to_string(header.bmh_Width) + " x " +
                    std::to_string(header.bmh_Height) + ")");
    ILBMPicture *picture = nullptr;
    // On success the picture belongs to this function and must reach ILBM_Free on every path
    // below.
    LONG error = ILBM_Decode(&bmhd, cmap.sp_Data ? &cmap : nullptr, &body, &picture);
    if (error != 0 || !picture)
        return fail(error == ILBMERR_BODY ? "damaged BODY chunk"
                    : error == ILBMERR_DEPTH ? "unsupported number of planes"
                    : error == ILBMERR_COMPRESSION ? "unknown compression"
                    : error == ILBMERR_NOMEM ? "not enough memory" : "damaged ILBM file");
    // Set only after a successful decode, so until then Describe gives just the format's name.
    m_width = picture->width;
    m_height = picture->height;
    m_depth = picture->depth;
    bool alpha = header.bmh_Masking == mskHasMask || header.bmh_Masking == mskHasTransparentColor ||
                 picture->depth == 32;
    uint32_t *pixels = m_sink.Sink_AddFrame(0, 0, m_width, m_height, alpha, 0, 0);
    if (!pixels) {
        ILBM_Free(picture);
        return fail("not enough memory");
    }
    // Both sides hold 4 bytes a pixel with no gap between rows, so one copy moves the whole
    // picture.
    std::memcpy(pixels, picture->pixels, size_t(m_width) * m_height * 4);
    ILBM_Free(picture);
    // Set before Sink_Rows, so HeaderReady is already true if the sink asks during that call.
    m_done = true;
    m_sink.Sink_Rows(0, m_height - 1);
    return CodecStatus::Done;
}

}  // namespace

std::unique_ptr<Decoder> CodecILBM_Create(PictureSink &sink)
{
    return std::make_unique<ILBMDecoder>(sink);
}
