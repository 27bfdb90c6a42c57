#pragma once
// The plug-in's state and its decoder task: the handles the program holds,
// the pictures they show, and the one thread that fetches (through the
// host table's transfer calls) and decodes them. The library's entry points
// (ImgDecLibrary.cpp) are thin wrappers of these functions.
//
// Words: a handle is what the open call answers, one for each open; a
// picture is shared by the handles open on one URL; an entry is a picture
// with its fetch and the count of handles on it. Pictures stay after their
// last handle is released ("kept"), up to DECODER_KEEP_BYTES of pixels,
// until DecoderTask_Flush.
//
// Threads and locks:
// - the state lock guards handles, entries and every picture's `shown`
//   progress; no host function is called while it is held;
// - the notify lock is held by the task while it calls the notification
//   host functions; DecoderTask_Release takes it after the handle is gone,
//   so that no notification for a released handle is under way or follows;
// - the wake lock only guards the task's wake-up flag (DecoderTask_Wake is
//   called by the network server while it holds its own locks).
// Lock order: notify, then (in the host) the loader's lock, then state.
// Every function may be called from any task except the task itself.

#include <cstdint>

#include "include/ImgDecHostTable.h"

// Pixels of pictures no handle shows that may be kept for later opens.
constexpr uint64_t DECODER_KEEP_BYTES = 64ull * 1024 * 1024;

// Starts the task with the host table (kept; it must stay valid). 0 when
// the table is not one this plug-in knows, or the task cannot start.
LONG DecoderTask_Init(const IPTR *host);
// Stops the task and frees every handle, picture and request.
void DecoderTask_Exit();

LONG DecoderTask_SetOptions(LONG dctMethod);

void *DecoderTask_Open(const char *url, void *object, const char *base);
void DecoderTask_Release(void *handle);
void DecoderTask_Stop(void *handle);
void DecoderTask_Flush();
void DecoderTask_Wake();

LONG DecoderTask_IsComplete(void *handle);
LONG DecoderTask_GetSize(void *handle, BitMap **bitmap, LONG *width, LONG *height);
BitMap *DecoderTask_GetMask(void *handle);
MinList *DecoderTask_GetFrames(void *handle);
LONG DecoderTask_GetLoopCount(void *handle);
void DecoderTask_GetInfo(void *handle, char *buffer64);
const char *DecoderTask_GetFailure(void *handle);
LONG DecoderTask_IsFullyTransparent(void *handle);
LONG DecoderTask_UsesTransparency(void *handle);
