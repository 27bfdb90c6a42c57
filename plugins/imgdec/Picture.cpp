/*
 * Collects what a decoder reports into frames that the program can read as surfaces. The size has
 * to be accepted before a frame can be added; rows are then gathered until Publish turns them into
 * a band and copies the progress to the readers' side. Each frame is held twice, in a vector that
 * this class uses to free and scan it and in the linked list given out, so both must change
 * together. Examine writes only to the working progress, so a Publish has to follow before readers
 * see its answers.
 */
#include "plugins/imgdec/Picture.h"

#include <cstdlib>
#include <new>

#include "platform/graphics/BitMap.h"

namespace {

// A true-colour bitmap of our own: the program reads it as any surface.
BitMap *new_surface(uint32_t width, uint32_t height)
{
    auto *bitmap = static_cast<BitMap *>(std::calloc(1, sizeof(BitMap)));
    if (!bitmap)
        return nullptr;
    // The pixels start as zero, and the size is widened before multiplying so that the product is
    // not cut to 32 bits.
    bitmap->Planes[0] = static_cast<PLANEPTR>(std::calloc(size_t(width) * height, 4));
    if (!bitmap->Planes[0]) {
        std::free(bitmap);
        return nullptr;
    }
    bitmap->BytesPerRow = width * 4;
    bitmap->Rows = height;
    bitmap->Width = width;
    bitmap->Depth = 32;
    bitmap->Flags = BMF_SURFACE | BMF_DISPLAYABLE;
    return bitmap;
}

void free_surface(BitMap *bitmap)
{
    if (!bitmap)
        return;
    std::free(bitmap->Planes[0]);
    std::free(bitmap);
}

}  // namespace

Picture::Picture(std::string pictureURL) : url(std::move(pictureURL))
{
    frames.mlh_Head = reinterpret_cast<MinNode *>(&frames.mlh_Tail);
    frames.mlh_Tail = nullptr;
    frames.mlh_TailPred = reinterpret_cast<MinNode *>(&frames.mlh_Head);
}

Picture::~Picture()
{
    // No host is told here; call FreeFrames with its forget function first where it must be.
    FreeFrames(nullptr);
}

bool Picture::Sink_Size(uint32_t w, uint32_t h)
{
    // The size is accepted once only, as later frames are checked against it.
    if (work.sized || w == 0 || h == 0 || w > CODEC_MAX_SIDE || h > CODEC_MAX_SIDE ||
        uint64_t(w) * h > CODEC_MAX_PIXELS)
        return false;
    work.width = w;
    work.height = h;
    work.sized = true;
    return true;
}

uint32_t *Picture::Sink_AddFrame(uint32_t left, uint32_t top, uint32_t w, uint32_t h, bool alpha,
                                 int32_t delay, int32_t disposal)
{
    // Subtracting avoids the overflow that left + w could have, and cannot wrap as left is already
    // below the width. With width 100 and left 90, a w of 20 is refused because 20 > 10.
    if (!work.sized || w == 0 || h == 0 || left >= work.width || top >= work.height ||
        w > work.width - left || h > work.height - top || m_frames.size() >= CODEC_MAX_FRAMES)
        return nullptr;
    uint64_t bytes = uint64_t(w) * h * 4;
    if (m_bytes + bytes > CODEC_MAX_BYTES)
        return nullptr;
    auto *frame = new (std::nothrow) AnimFrame{};
    if (!frame)
        return nullptr;
    frame->af_BitMap = new_surface(w, h);
    if (!frame->af_BitMap) {
        delete frame;
        return nullptr;
    }
    try {
        // This is the last step that can fail, so it comes before the list is touched and a
        // failure has no links to undo.
        m_frames.push_back(frame);
    } catch (const std::bad_alloc &) {
        free_surface(frame->af_BitMap);
        delete frame;
        return nullptr;
    }
    frame->af_Mask = alpha ? IMGDEC_MASK_ALPHA : nullptr;
    frame->af_Delay = delay;
    frame->af_Disposal = disposal;
    frame->af_Left = LONG(left);
    frame->af_Top = LONG(top);
    frame->af_Width = LONG(w);
    frame->af_Height = LONG(h);
    MinNode *node = &frame->af_Node;
    node->mln_Succ = reinterpret_cast<MinNode *>(&frames.mlh_Tail);
    node->mln_Pred = frames.mlh_TailPred;
    frames.mlh_TailPred->mln_Succ = node;
    frames.mlh_TailPred = node;
    m_bytes += bytes;
    return reinterpret_cast<uint32_t *>(frame->af_BitMap->Planes[0]);
}

void Picture::Sink_Rows(uint32_t first, uint32_t last)
{
    // -1 stands for no rows waiting. Reports merge into one span, gaps included: rows 0 to 3 and
    // then 8 to 9 give 0 to 9.
    if (m_pendingFirst < 0 || long(first) < m_pendingFirst)
        m_pendingFirst = long(first);
    if (long(last) > m_pendingLast)
        m_pendingLast = long(last);
}

void Picture::Publish()
{
    // Without new rows the band and its serial stay as they were, but the other progress is still
    // copied.
    if (m_pendingFirst >= 0) {
        work.bandFirst = m_pendingFirst;
        work.bandLast = m_pendingLast;
        work.bandSerial++;
        if (work.allFirst < 0 || m_pendingFirst < work.allFirst)
            work.allFirst = m_pendingFirst;
        if (m_pendingLast > work.allLast)
            work.allLast = m_pendingLast;
        m_pendingFirst = m_pendingLast = -1;
    }
    shown = work;
}

void Picture::FreeFrames(ImgDecHost_Forget forget)
{
    for (AnimFrame *frame : m_frames) {
        // The host is told while the bitmap still exists.
        if (forget)
            forget(frame->af_BitMap);
        free_surface(frame->af_BitMap);
        delete frame;
    }
    m_frames.clear();
    frames.mlh_Head = reinterpret_cast<MinNode *>(&frames.mlh_Tail);
    frames.mlh_TailPred = reinterpret_cast<MinNode *>(&frames.mlh_Head);
    m_bytes = 0;
}

void Picture::Examine()
{
    bool anyAlpha = false;
    for (const AnimFrame *frame : m_frames)
        anyAlpha = anyAlpha || frame->af_Mask;
    bool &usesAlpha = work.usesAlpha;
    bool &fullyTransparent = work.fullyTransparent;
    usesAlpha = false;
    fullyTransparent = anyAlpha;
    if (!anyAlpha)
        return;
    for (const AnimFrame *frame : m_frames) {
        const BitMap *bitmap = frame->af_BitMap;
        size_t count = size_t(bitmap->Width) * bitmap->Rows;
        auto *pixel = reinterpret_cast<const uint32_t *>(bitmap->Planes[0]);
        for (size_t i = 0; i < count; ++i) {
            uint32_t a = pixel[i] >> 24;
            // Both answers are settled once one pixel is not opaque and one is not clear; a single
            // pixel with alpha 0x80 does both and ends the scan.
            usesAlpha = usesAlpha || a != 0xff;
            fullyTransparent = fullyTransparent && a == 0;
            if (usesAlpha && !fullyTransparent)
                return;
        }
    }
}
