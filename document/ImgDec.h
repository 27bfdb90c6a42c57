#pragma once
// The loader of the image-decoder plug-in "PROGDIR:Plugins/timgdec_<cpu>.tlib"
// (<cpu> the machine name): opening and closing it, the host table it calls
// back (ImgDecHostTable), the image settings it is given, and its
// notifications turned into methods queued to the objects that opened a
// decode. The plug-in's entry points are reached through the ImgDec_
// wrappers below, so that a failed decode can be logged with its URL.
//
// Life: closed -> ImgDec_Load (start-up) -> opened -> ImgDec_Init ->
// initialised -> ImgDec_SetOptions whenever the settings change ->
// ImgDec_Close (shut-down) -> closed.
//
// Threads: ImgDec_Load, _Init, _SetOptions and _Close run in the main task.
// The notification entries are called by the plug-in from its own task and
// only queue methods (and add error-log entries). The wrappers may be called
// from any task; owners call them from the main task.

#include "include/ImageIds.h"
#include "include/ImgDecHostTable.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/library/Library.h"

struct BitMap;

// The library base; NULL while no decoder is open.
extern Library *ImgDec_Base;
// The answer of the last screen set-up call (ImgDec_SetupScreen); the page
// views and the image buffer read it. Main task.
extern IPTR ImgDec_ScreenAnswer;
// The host table, filled by ImgDec_Load.
extern IPTR ImgDecHostTable[IMGDEC_HOST_WORDS];

// Opens "PROGDIR:Plugins/timgdec_<cpu>.tlib" of version 19 or later and
// keeps the base; FALSE (and no base) when it cannot be opened.
BOOL ImgDec_OpenLibrary(CONST_STRPTR cpu);

// Start-up step: opens the decoder for this machine unless one is open,
// fills the host table. Without a decoder a requester says so and the
// answer is 0 (the start stops); 1 otherwise.
[[nodiscard]] BOOL ImgDec_Load();

// Later start-up step: hands the host table to the decoder and passes the
// settings. A decoder that refuses the table gets the same requester as a
// missing one, and the answer is 0 (the start stops).
[[nodiscard]] BOOL ImgDec_Init();

// Passes the image settings to the decoder; the decoder's answer, 0
// without a decoder.
LONG ImgDec_SetOptions();

// Shut-down: the decoder stops decoding and is closed. Nothing without one.
void ImgDec_Close();

// Called by the decoder from its task with the object its open call named.
// Each queues one method to the object and answers 1 (0 when nothing could
// be queued: no object). A failed decode (bitmap -1) is also logged.
LONG ImgDec_NotifyHeader(Object *object, IPTR bitmap, IPTR width, IPTR height, IPTR mask, IPTR frames);
LONG ImgDec_NotifyRows(Object *object, IPTR first, IPTR last);
LONG ImgDec_NotifyDone(Object *object);

// The messages of the three methods.
struct ImageDecoderHeaderMsg {
    IPTR MethodID;  // MM_ImageDecoder_Header
    IPTR bitmap;    // BitMap *, or -1 when the picture cannot be decoded
    IPTR width;
    IPTR height;
    IPTR mask;      // BitMap * of one plane, -1 (alpha in the picture) or 0
    IPTR frames;    // MinList * of AnimFrame
};
struct ImageDecoderRowsMsg {
    IPTR MethodID;  // MM_ImageDecoder_Rows
    IPTR first;
    IPTR last;
};

// The decoder's entry points. Without a decoder each does nothing and
// answers 0/NULL. Handles come from ImgDec_OpenImage and are released with
// ImgDec_ReleaseImage, after which no notification for them arrives.
// url and base are copied; base may be NULL.
[[nodiscard]] void *ImgDec_OpenImage(CONST_STRPTR url, Object *object, CONST_STRPTR base);
void ImgDec_ReleaseImage(void *handle);
void ImgDec_StopTransfer(void *handle);
LONG ImgDec_IsComplete(void *handle);
void ImgDec_Flush();
BitMap *ImgDec_GetMask(void *handle);
MinList *ImgDec_GetFrames(void *handle);
void ImgDec_Wake();
LONG ImgDec_GetSize(void *handle, BitMap **bitmap, LONG *width, LONG *height);
// Records the answer in ImgDec_ScreenAnswer as well.
IPTR ImgDec_SetupScreen(APTR screen);
LONG ImgDec_GetLoopCount(void *handle);
// Fills a buffer of 64 bytes ("" without a decoder).
void ImgDec_GetInfo(void *handle, char *buffer64);
CONST_STRPTR ImgDec_GetFailure(void *handle);
LONG ImgDec_IsFullyTransparent(void *handle);
LONG ImgDec_UsesTransparency(void *handle);
