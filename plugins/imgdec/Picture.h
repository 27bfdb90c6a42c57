#pragma once
// One decoded (or decoding) picture of the plug-in: its size, its frames
// with their bitmaps, and what the decode reported. A picture is shared by
// every handle open on its URL and kept after the last one is released,
// until the library's flush or the memory bound of the kept pictures
// (DecoderTask.h) drops it.
//
// Threads: the decoder task writes pixels and frames; the state fields are
// read and written under the library's state lock (DecoderTask.h).

#include <cstdint>
#include <string>
#include <vector>

#include "include/ImgDecHostTable.h"
#include "plugins/imgdec/Codec.h"

struct BitMap;

class Picture final : public PictureSink {
public:
    explicit Picture(std::string url);
    ~Picture() override;
    Picture(const Picture &) = delete;
    Picture &operator=(const Picture &) = delete;

    bool Sink_Size(uint32_t width, uint32_t height) override;
    uint32_t *Sink_AddFrame(uint32_t left, uint32_t top, uint32_t width, uint32_t height, bool alpha,
                            int32_t delay, int32_t disposal) override;
    void Sink_Rows(uint32_t first, uint32_t last) override;
    void Sink_LoopCount(int32_t count) override { work.loopCount = count; }

    // Rows decoded since the last call become the band of a new
    // publication; then shown = work. The caller holds the state lock.
    void Publish();

    // Frees the bitmaps, telling forget first (host word 13), and empties the
    // frame list.
    void FreeFrames(ImgDecHost_Forget forget);

    // Looks at every pixel of the finished picture: work.fullyTransparent
    // and work.usesAlpha.
    void Examine();

    BitMap *FirstBitMap() const { return m_frames.empty() ? nullptr : m_frames.front()->af_BitMap; }
    BitMap *FirstMask() const { return m_frames.empty() ? nullptr : m_frames.front()->af_Mask; }
    uint64_t Bytes() const { return m_bytes; }

    // What the decode has reached. The decoder task writes `work` while it
    // decodes, without the state lock; it copies it to `shown` under the
    // lock, and every other reader reads `shown` only.
    struct Progress {
        uint32_t width = 0, height = 0;
        bool sized = false;
        long allFirst = -1, allLast = -1;    // every row decoded so far (of the first frame)
        long bandFirst = -1, bandLast = -1;  // the rows of the last publication
        uint32_t bandSerial = 0;
        int32_t loopCount = 1;
        bool headerReady = false;  // the header may be sent
        bool complete = false;     // the decode ended well
        bool failed = false;
        bool fullyTransparent = false;
        bool usesAlpha = false;
    };

    const std::string url;
    MinList frames;  // of AnimFrame, in file order; complete once shown.headerReady is set
    Progress work;
    Progress shown;
    std::string failure;  // why the decode failed (set before shown.failed)
    std::string info;     // what the picture is (set before shown.headerReady)

private:
    std::vector<AnimFrame *> m_frames;
    uint64_t m_bytes = 0;
    long m_pendingFirst = -1, m_pendingLast = -1;
};
