#include "document/ImageBuffer.h"

#include <chrono>
#include <thread>

#include "document/ImgDec.h"
#include "platform/base/List.h"
#include "platform/exec/MemHandler.h"
#include "platform/exec/Memory.h"
#include "platform/exec/MsgPort.h"
#include "platform/exec/NodeType.h"
#include "platform/exec/Pool.h"
#include "platform/exec/SignalSemaphore.h"
#include "platform/graphics/BitMap.h"

namespace {

// Eviction starts when no more than this much blittable memory is free.
constexpr IPTR kLowMemory = 0xBFFFF;
// At least this many copies survive eviction and trimming.
constexpr LONG kSurvivors = 2;
// How long ImageBuffer_Forget waits for a copy under way (it takes
// milliseconds; the bound only keeps a stuck main task from hanging the
// decoder for ever).
constexpr auto kForgetWait = std::chrono::seconds(10);

struct ImageBufferNode {
    MinNode node;
    BitMap *source;
    BitMap *copy;      // NULL: no copy could be made (nothing blittable)
    LONG planeSize;    // bytes of one plane of the copy
    LONG width, height;
    UWORD changed;     // changes of the source since the copy was refreshed
    UWORD interleaved;
    bool busy;         // the copy is being made with the lock released
    bool dead;         // forgotten while busy: the maker frees it
};

struct Buffer {
    APTR pool = nullptr;
    SignalSemaphore lock;
    MinList list;
    LONG count = 0;
    Interrupt handler{};
    bool installed = false;
    bool fblit = false;
    BitMap *screen = nullptr;
    ImageBufferTypeOfMem typeOfMem = TypeOfMem;
    ImageBufferAvailMem availMem = AvailMem;
};

Buffer g_buffer;
char g_handlerName[] = "T's Image Buffer Low Mem Handler";

bool bypassed()
{
    return g_buffer.fblit || ImgDec_ScreenAnswer != 0;
}

ImageBufferNode *head_node()
{
    return reinterpret_cast<ImageBufferNode *>(MinListFirst(&g_buffer.list));
}

ImageBufferNode *next_node(ImageBufferNode *node)
{
    return reinterpret_cast<ImageBufferNode *>(MinListNext(&node->node));
}

ImageBufferNode *find_source(BitMap *source)
{
    for (ImageBufferNode *node = head_node(); node; node = next_node(node))
        if (node->source == source && !node->dead)
            return node;
    return nullptr;
}

// Copies the source's planes (or pixel rows) into the copy, row by row so
// that differing row strides of source and copy are honoured.
void copy_planes(const BitMap *source, BitMap *copy)
{
    ULONG planes = Graphics_IsSurface(source) ? 1 : source->Depth;
    if (planes > 8)
        planes = 8;
    ULONG rows = source->Rows < copy->Rows ? source->Rows : copy->Rows;
    ULONG bytes = source->BytesPerRow < copy->BytesPerRow ? source->BytesPerRow : copy->BytesPerRow;
    for (ULONG p = 0; p < planes; ++p) {
        if (!source->Planes[p] || !copy->Planes[p])
            continue;
        for (ULONG y = 0; y < rows; ++y)
            CopyMem(source->Planes[p] + size_t(y) * source->BytesPerRow,
                    copy->Planes[p] + size_t(y) * copy->BytesPerRow, bytes);
    }
}

// Unlinks and frees a node and its copy. The caller holds the lock.
void drop_node(ImageBufferNode *node, bool waitBlit)
{
    RemoveMinNode(&node->node);
    if (node->copy) {
        if (waitBlit)
            WaitBlit();
        FreeBitMap(node->copy);
    }
    FreePooled(g_buffer.pool, node, sizeof *node);
    g_buffer.count--;
}

// Drops the least recently used copies down to the survivors. The caller
// holds the lock.
void trim()
{
    while (g_buffer.count > kSurvivors) {
        ImageBufferNode *node = head_node();
        if (!node || node->busy)
            break;
        drop_node(node, false);
    }
}

LONG low_mem_handler(MemHandlerData *, APTR)
{
    if (!AttemptSemaphore(&g_buffer.lock))
        return MEM_DID_NOTHING;
    trim();
    ReleaseSemaphore(&g_buffer.lock);
    return MEM_ALL_DONE;
}

}  // namespace

void ImageBuffer_OpenGfx()
{
    // The public port list has its own lock: no Forbid is needed here.
    g_buffer.fblit = FindPort("FBlit") != nullptr;
}

BOOL ImageBuffer_Init()
{
    if (g_buffer.pool)
        return TRUE;
    g_buffer.pool = CreatePool(MEMF_ANY, 1024, 512);
    if (!g_buffer.pool)
        return FALSE;
    InitSemaphore(&g_buffer.lock);
    NewMinList(&g_buffer.list);
    g_buffer.count = 0;
    g_buffer.handler.is_Node.ln_Type = NT_INTERRUPT;
    g_buffer.handler.is_Node.ln_Pri = 30;
    g_buffer.handler.is_Node.ln_Name = g_handlerName;
    g_buffer.handler.is_Code = low_mem_handler;
    g_buffer.handler.is_Data = nullptr;
    AddMemHandler(&g_buffer.handler);
    g_buffer.installed = true;
    return TRUE;
}

void ImageBuffer_Exit()
{
    if (!g_buffer.installed)
        return;
    RemMemHandler(&g_buffer.handler);
    g_buffer.installed = false;
    ObtainSemaphore(&g_buffer.lock);
    while (ImageBufferNode *node = head_node())
        drop_node(node, true);
    ReleaseSemaphore(&g_buffer.lock);
    DeletePool(g_buffer.pool);
    g_buffer.pool = nullptr;
    g_buffer.count = 0;
}

void ImageBuffer_CloseGfx()
{
    g_buffer.fblit = false;
}

BitMap *ImageBuffer_GetChipBitMap(BitMap *bitmap, LONG maskedUse)
{
    if (!bitmap)
        return nullptr;
    if (bypassed() || !g_buffer.pool || (g_buffer.typeOfMem(bitmap->Planes[0]) & MEMF_CHIP))
        return bitmap;
    LONG width = LONG(GetBitMapAttr(bitmap, BMA_WIDTH));
    LONG height = LONG(GetBitMapAttr(bitmap, BMA_HEIGHT));
    ObtainSemaphore(&g_buffer.lock);
    for (ImageBufferNode *node = head_node(); node; node = next_node(node)) {
        if (node->source != bitmap || node->width != width || node->height != height || node->dead)
            continue;
        RemoveMinNode(&node->node);
        AddTailMinList(&g_buffer.list, &node->node);
        if (node->changed && node->copy) {
            copy_planes(bitmap, node->copy);
            node->changed = 0;
        }
        BitMap *copy = node->copy;
        ReleaseSemaphore(&g_buffer.lock);
        return copy;
    }
    auto *node = static_cast<ImageBufferNode *>(AllocPooled(g_buffer.pool, sizeof(ImageBufferNode)));
    if (!node) {
        ReleaseSemaphore(&g_buffer.lock);
        return nullptr;
    }
    *node = ImageBufferNode{};
    node->source = bitmap;
    node->width = width;
    node->height = height;
    ULONG depth = GetBitMapAttr(bitmap, BMA_DEPTH);
    while (g_buffer.availMem(MEMF_CHIP) <= kLowMemory && g_buffer.count > kSurvivors) {
        ImageBufferNode *oldest = head_node();
        if (!oldest || oldest->busy)
            break;
        drop_node(oldest, true);
    }
    // The node is listed before the lock is let go, marked busy, so that
    // ImageBuffer_Forget of this source waits for the copy.
    node->busy = true;
    AddTailMinList(&g_buffer.list, &node->node);
    g_buffer.count++;
    BitMap *friendBitmap = maskedUse ? nullptr : g_buffer.screen;
    ReleaseSemaphore(&g_buffer.lock);

    BitMap *copy = AllocBitMap(ULONG(width), ULONG(height), depth, 0, friendBitmap);
    if (copy)
        copy_planes(bitmap, copy);

    ObtainSemaphore(&g_buffer.lock);
    node->busy = false;
    if (copy) {
        node->planeSize = height * (((width + 15) / 8) & ~1);
        node->interleaved = (GetBitMapAttr(copy, BMA_FLAGS) & BMF_INTERLEAVED) ? 1 : 0;
    }
    node->copy = copy;
    if (node->dead) {
        drop_node(node, true);
        copy = nullptr;
    }
    ReleaseSemaphore(&g_buffer.lock);
    return copy;
}

void ImageBuffer_MarkChanged(BitMap *bitmap)
{
    if (!g_buffer.pool)
        return;
    ObtainSemaphore(&g_buffer.lock);
    if (ImageBufferNode *node = find_source(bitmap))
        node->changed++;
    ReleaseSemaphore(&g_buffer.lock);
}

void ImageBuffer_Forget(BitMap *bitmap)
{
    if (bypassed() || !g_buffer.pool || !bitmap)
        return;
    auto until = std::chrono::steady_clock::now() + kForgetWait;
    for (;;) {
        ObtainSemaphore(&g_buffer.lock);
        ImageBufferNode *node = find_source(bitmap);
        if (!node) {
            ReleaseSemaphore(&g_buffer.lock);
            return;
        }
        if (!node->busy) {
            drop_node(node, true);
            ReleaseSemaphore(&g_buffer.lock);
            return;
        }
        if (std::chrono::steady_clock::now() > until) {
            // The maker frees it when it gets back.
            node->dead = true;
            ReleaseSemaphore(&g_buffer.lock);
            return;
        }
        ReleaseSemaphore(&g_buffer.lock);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ImageBuffer_SetScreenBitMap(BitMap *friendBitmap)
{
    g_buffer.screen = friendBitmap;
}

void ImageBuffer_SetMemoryProbe(ImageBufferTypeOfMem typeOfMem, ImageBufferAvailMem availMem)
{
    g_buffer.typeOfMem = typeOfMem ? typeOfMem : TypeOfMem;
    g_buffer.availMem = availMem ? availMem : AvailMem;
}

void ImageBuffer_SetFBlit(BOOL present)
{
    g_buffer.fblit = present != FALSE;
}

LONG ImageBuffer_Count()
{
    if (!g_buffer.pool)
        return 0;
    ObtainSemaphore(&g_buffer.lock);
    LONG count = g_buffer.count;
    ReleaseSemaphore(&g_buffer.lock);
    return count;
}

LONG ImageBuffer_RunLowMemHandler()
{
    return g_buffer.installed ? low_mem_handler(nullptr, nullptr) : MEM_DID_NOTHING;
}
