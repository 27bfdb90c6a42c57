// The image-decoder plug-in "PROGDIR:Plugins/timgdec_<cpu>.tlib": its jump
// table. Every entry point sits at the vector offset the program calls it
// by (include/ImgDecHostTable.h); the slots between them answer 0. The work
// is done in DecoderTask.cpp.

#include "include/ImgDecHostTable.h"
#include "platform/library/Library.h"
#include "plugins/imgdec/DecoderTask.h"

namespace {

extern "C" {

LONG reserved() { return 0; }
void stop_transfer(void *handle) { DecoderTask_Stop(handle); }
LONG is_complete(void *handle) { return DecoderTask_IsComplete(handle); }
void flush_pictures() { DecoderTask_Flush(); }
BitMap *get_mask(void *handle) { return DecoderTask_GetMask(handle); }
MinList *get_frames(void *handle) { return DecoderTask_GetFrames(handle); }
void wake() { DecoderTask_Wake(); }
LONG get_size(void *handle, BitMap **bitmap, LONG *width, LONG *height)
{
    return DecoderTask_GetSize(handle, bitmap, width, height);
}
void release(void *handle) { DecoderTask_Release(handle); }
void *open_picture(const char *url, void *object, const char *base, LONG)
{
    return DecoderTask_Open(url, object, base);
}
// Pictures are true-colour surfaces that any drawing can use as they are:
// the answer says so to the image buffer, whatever the screen.
IPTR set_screen(void *, LONG, LONG, LONG, LONG) { return 1; }
LONG init(const IPTR *host) { return DecoderTask_Init(host); }
void exit_decoding() { DecoderTask_Exit(); }
// Dithering and quantisation have no use for true-colour output; the DCT
// method chooses the JPEG decoder's arithmetic.
LONG set_options(LONG dctMethod, LONG, LONG, LONG, LONG, LONG, LONG) { return DecoderTask_SetOptions(dctMethod); }
LONG get_loop_count(void *handle) { return DecoderTask_GetLoopCount(handle); }
void get_info(void *handle, char *buffer64) { DecoderTask_GetInfo(handle, buffer64); }
const char *get_failure(void *handle) { return DecoderTask_GetFailure(handle); }
LONG is_fully_transparent(void *handle) { return DecoderTask_IsFullyTransparent(handle); }
LONG uses_transparency(void *handle) { return DecoderTask_UsesTransparency(handle); }

}  // extern "C"

template <typename F>
LibraryFunction vector(F function)
{
    return reinterpret_cast<LibraryFunction>(function);
}

const LibraryFunction g_vectors[] = {
    vector(reserved),              // -30
    vector(stop_transfer),         // -36
    vector(is_complete),           // -42
    vector(flush_pictures),        // -48
    vector(get_mask),              // -54
    vector(get_frames),            // -60
    vector(reserved),              // -66
    vector(wake),                  // -72
    vector(get_size),              // -78
    vector(release),               // -84
    vector(reserved),              // -90
    vector(open_picture),          // -96
    vector(set_screen),            // -102
    vector(init),                  // -108
    vector(exit_decoding),         // -114
    vector(set_options),           // -120
    vector(get_loop_count),        // -126
    vector(get_info),              // -132
    vector(get_failure),           // -138
    vector(reserved),              // -144
    vector(is_fully_transparent),  // -150
    vector(uses_transparency),     // -156
};

static_assert(sizeof g_vectors / sizeof g_vectors[0] == 22);

const LibraryTable g_table = {LIBRARY_ABI_VERSION, nullptr, 19, 0, ULONG(sizeof g_vectors / sizeof g_vectors[0]),
                              g_vectors};

}  // namespace

extern "C" __attribute__((visibility("default"))) const LibraryTable *TrevaneLibrary_Init(void)
{
    return &g_table;
}
