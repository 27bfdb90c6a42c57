/*
 * Chooses a decoder in two steps: the first bytes of a file are matched against fixed signatures,
 * and the resulting kind selects the factory.
 */
#include "plugins/imgdec/Codec.h"

#include <cstring>

CodecKind Codec_Sniff(const uint8_t *data, size_t size)
{
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    // Each length test precedes its compare, so a short prefix is never read past its end.
    if (size >= 8 && std::memcmp(data, png, 8) == 0)
        return CodecKind::PNG;
    if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff)
        return CodecKind::JPEG;
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return CodecKind::GIF;
    // Bytes 4 to 7 hold the FORM's length and are not compared.
    if (size >= 12 && std::memcmp(data, "FORM", 4) == 0 && std::memcmp(data + 8, "ILBM", 4) == 0)
        return CodecKind::ILBM;
    return CodecKind::Unknown;
}

std::unique_ptr<Decoder> Codec_Create(CodecKind kind, PictureSink &sink, const CodecOptions &options)
{
    switch (kind) {
    case CodecKind::PNG: return CodecPNG_Create(sink);
    case CodecKind::JPEG: return CodecJPEG_Create(sink, options);
    case CodecKind::GIF: return CodecGIF_Create(sink);
    case CodecKind::ILBM: return CodecILBM_Create(sink);
    case CodecKind::Unknown: break;
    }
    // Unknown gives null, which callers must check.
    return nullptr;
}
