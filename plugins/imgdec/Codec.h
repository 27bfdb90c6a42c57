#pragma once
// The picture decoders of the plug-in. A decoder is fed the bytes of one
// file as they arrive and writes pixels into a PictureSink: one 32-bit
// pixel a point, 0xAARRGGBB. PNG and JPEG decode while the data arrive;
// GIF and ILBM once the whole file is there.
//
// Limits (no allocation happens before they are checked): a side of at most
// CODEC_MAX_SIDE, at most CODEC_MAX_PIXELS a frame, CODEC_MAX_FRAMES frames
// and CODEC_MAX_BYTES of pixels for a whole picture.
//
// Threads: a decoder and its sink are used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr uint32_t CODEC_MAX_SIDE = 16384;
constexpr uint64_t CODEC_MAX_PIXELS = 16ull * 1024 * 1024;
constexpr uint32_t CODEC_MAX_FRAMES = 2048;
constexpr uint64_t CODEC_MAX_BYTES = 256ull * 1024 * 1024;

enum class CodecKind { Unknown, PNG, JPEG, GIF, ILBM };

// Where a decoder puts the picture.
class PictureSink {
public:
    virtual ~PictureSink() = default;
    // The picture's size. false refuses it (too large, no memory); the
    // decoder then fails.
    virtual bool Sink_Size(uint32_t width, uint32_t height) = 0;
    // A new frame inside the picture (the first one of a still picture
    // covers it whole): its pixels, cleared to transparent, row after row
    // with width pixels each; NULL refuses it.
    virtual uint32_t *Sink_AddFrame(uint32_t left, uint32_t top, uint32_t width, uint32_t height,
                                    bool alpha, int32_t delay, int32_t disposal) = 0;
    // Rows first..last of the first frame hold decoded pixels now.
    virtual void Sink_Rows(uint32_t first, uint32_t last) = 0;
    virtual void Sink_LoopCount(int32_t count) = 0;
};

enum class CodecStatus { More, Done, Failed };

class Decoder {
public:
    virtual ~Decoder() = default;
    // Feeds the bytes that came since the last call (data may be NULL when
    // size is 0); final marks the end of the file.
    virtual CodecStatus Feed(const uint8_t *data, size_t size, bool final) = 0;
    // Frames may still be added to the list while this is false: the header
    // notification waits for it.
    virtual bool HeaderReady() const = 0;
    // Why Feed failed.
    const std::string &Error() const { return m_error; }
    // The format's name and what it tells of the picture ("PNG, 24 bit").
    virtual std::string Describe() const = 0;

protected:
    CodecStatus fail(const std::string &why)
    {
        if (m_error.empty())
            m_error = why;
        return CodecStatus::Failed;
    }
    std::string m_error;
};

// A decoder that keeps the bytes until the file is complete and then
// decodes it in one go (DecodeWhole).
class WholeFileDecoder : public Decoder {
public:
    CodecStatus Feed(const uint8_t *data, size_t size, bool final) override
    {
        if (m_finished)
            return m_status;
        if (size)
            m_data.insert(m_data.end(), data, data + size);
        if (!final)
            return CodecStatus::More;
        m_finished = true;
        m_status = DecodeWhole(m_data.data(), m_data.size());
        m_data.clear();
        m_data.shrink_to_fit();
        return m_status;
    }

protected:
    virtual CodecStatus DecodeWhole(const uint8_t *data, size_t size) = 0;
    bool Finished() const { return m_finished; }

private:
    std::vector<uint8_t> m_data;
    bool m_finished = false;
    CodecStatus m_status = CodecStatus::More;
};

// Decoder options handed over by the program (the settings).
struct CodecOptions {
    int32_t dctMethod = 0;  // 0 integer, 1 fast integer, 2 floating point
};

// The format of a file from its first bytes; Unknown also while fewer bytes
// than needed arrived.
CodecKind Codec_Sniff(const uint8_t *data, size_t size);
// How many first bytes Codec_Sniff needs at most.
constexpr size_t CODEC_SNIFF_BYTES = 12;

std::unique_ptr<Decoder> Codec_Create(CodecKind kind, PictureSink &sink, const CodecOptions &options);

std::unique_ptr<Decoder> CodecPNG_Create(PictureSink &sink);
std::unique_ptr<Decoder> CodecJPEG_Create(PictureSink &sink, const CodecOptions &options);
std::unique_ptr<Decoder> CodecGIF_Create(PictureSink &sink);
std::unique_ptr<Decoder> CodecILBM_Create(PictureSink &sink);
