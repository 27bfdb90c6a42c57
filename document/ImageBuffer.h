#pragma once
// The image buffer: the blittable bitmap the drawing code uses for a
// decoded picture or mask. Where the decoder's bitmaps cannot be blitted
// from the memory they lie in, it keeps copies in blittable memory, found
// again by source bitmap and size, refreshed when the source changed, kept
// in least-recently-used order, evicted while blittable memory runs short
// and trimmed by a low-memory handler. Here every bitmap is blittable as it
// is, so the buffer normally answers its argument (the bypass); the copying
// path stays for memory that is not, and tests reach it through
// ImageBuffer_SetMemoryProbe.
//
// Threads and locks: one semaphore guards the list and every node. The main
// task requests, refreshes and evicts copies; the decoder's task calls
// ImageBuffer_Forget; the low-memory handler runs in whichever task's
// allocation failed and only tries the lock. A copy is made with the lock
// released, its node marked busy: Forget waits for it, so no copy is read
// from a source being freed.

#include "platform/base/Types.h"

struct BitMap;

// Start-up steps. ImageBuffer_Init fails (0) only when the node pool cannot
// be made; it installs the low-memory handler "T's Image Buffer Low Mem
// Handler" (priority 30).
void ImageBuffer_OpenGfx();
[[nodiscard]] BOOL ImageBuffer_Init();
// Shut-down steps: every copy is freed, the handler removed.
void ImageBuffer_Exit();
void ImageBuffer_CloseGfx();

// A bitmap that may be blitted for bitmap: bitmap itself when it can be
// blitted as it is (or the buffer is bypassed), else a copy. NULL when no
// copy could be made (nothing to blit: the caller skips the blit and shows
// its placeholder) or for a NULL bitmap. maskedUse is 1 for the source or
// mask of a masked blit or a scaling, 0 for a plain blit. Main task.
BitMap *ImageBuffer_GetChipBitMap(BitMap *bitmap, LONG maskedUse);

// The source's pixels changed (new rows, a new frame): its copy is
// refreshed at the next request. Main task.
void ImageBuffer_MarkChanged(BitMap *bitmap);

// The source is about to be freed: its copy goes. Any task (the decoder's
// task calls it through the host table).
void ImageBuffer_Forget(BitMap *bitmap);

// The screen bitmap copies for plain use are made as friends of (MUIM_Setup
// of page views and images records it); NULL for none. Main task.
void ImageBuffer_SetScreenBitMap(BitMap *friendBitmap);

// Tests: what counts as blittable memory, and how much of it is free
// (NULL restores the system's answers). Main task, before any request.
using ImageBufferTypeOfMem = ULONG (*)(CONST_APTR address);
using ImageBufferAvailMem = IPTR (*)(ULONG flags);
void ImageBuffer_SetMemoryProbe(ImageBufferTypeOfMem typeOfMem, ImageBufferAvailMem availMem);
// Tests: the bypass as when the "FBlit" port exists.
void ImageBuffer_SetFBlit(BOOL present);
// Tests: the number of copies kept, and the low-memory handler's answer.
[[nodiscard]] LONG ImageBuffer_Count();
LONG ImageBuffer_RunLowMemHandler();
