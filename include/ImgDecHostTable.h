#pragma once
// What crosses between the program and the image-decoder plug-in
// "PROGDIR:Plugins/timgdec_<cpu>.tlib": the host table the program hands to
// the plug-in, the vector offsets of the plug-in's entry points, and the
// frame records the plug-in hands back. Plain C ABI: the plug-in is a shared
// object built apart from the program.
//
// Ownership: the plug-in owns every bitmap, mask and frame list it answers;
// they stay valid until the handle is released (or, for a picture other
// handles still show, until the last of them is released). The program only
// reads them and never frees them.
//
// Threads: the plug-in calls the host table from its own task. Entry points
// may be called from any task; the image element calls them from the main
// task.

#include "platform/base/List.h"
#include "platform/base/Types.h"

struct BitMap;

extern "C" {

// The host table: 20 words, functions first, then four numbers.
enum ImgDecHostWord : ULONG {
    IMGDEC_HOST_NETREQUEST_OPEN = 0,
    IMGDEC_HOST_NETREQUEST_GETSTATE = 1,
    IMGDEC_HOST_NETREQUEST_CLOSE = 2,
    IMGDEC_HOST_NETREQUEST_GETDATA = 3,
    IMGDEC_HOST_NETREQUEST_GETRECEIVED = 4,
    IMGDEC_HOST_NETREQUEST_COMPLETE = 5,
    IMGDEC_HOST_NETREQUEST_GETURL = 6,
    IMGDEC_HOST_NETREQUEST_GETFINALURL = 7,
    IMGDEC_HOST_NETSHARED_LOCK = 8,
    IMGDEC_HOST_NETSHARED_UNLOCK = 9,
    IMGDEC_HOST_NOTIFY_HEADER = 10,
    IMGDEC_HOST_NOTIFY_ROWS = 11,
    IMGDEC_HOST_NOTIFY_DONE = 12,
    IMGDEC_HOST_IMAGEBUFFER_FORGET = 13,
    IMGDEC_HOST_NETREQUEST_DONTKEEP = 14,
    IMGDEC_HOST_NETREQUEST_GETERRORTEXT = 15,
    IMGDEC_HOST_VERSION = 16,    // 3
    IMGDEC_HOST_REVISION = 17,   // 3
    IMGDEC_HOST_BUILD = 18,      // 123
    IMGDEC_HOST_TABLE_REV = 19,  // 1
    IMGDEC_HOST_WORDS = 20,
};

// The host functions as the plug-in calls them. Requests and objects are
// opaque to the plug-in.
typedef void *(*ImgDecHost_NetRequestOpen)(const char *url, const char *referrer, void *owner,
                                          void *progressDisplay, void *statusDisplay, ULONG timeout,
                                          ULONG flags);
typedef LONG (*ImgDecHost_NetRequestGetState)(void *request);
typedef void (*ImgDecHost_NetRequestAction)(void *request);   // Close, Complete, DontKeep
typedef const char *(*ImgDecHost_NetRequestText)(void *request);  // GetData, GetURL, GetFinalURL, GetErrorText
typedef ULONG (*ImgDecHost_NetRequestGetReceived)(void *request);
typedef void (*ImgDecHost_Lock)(void);
typedef LONG (*ImgDecHost_NotifyHeader)(void *object, IPTR bitmap, IPTR width, IPTR height, IPTR mask,
                                        IPTR frames);
typedef LONG (*ImgDecHost_NotifyRows)(void *object, IPTR first, IPTR last);
typedef LONG (*ImgDecHost_NotifyDone)(void *object);
typedef void (*ImgDecHost_Forget)(struct BitMap *bitmap);

// The owner value the plug-in gives its requests: the network server then
// wakes the plug-in (vector IMGDEC_VEC_WAKE) instead of queueing methods.
#define IMGDEC_REQUEST_OWNER ((void *)(IPTR)-1)

// The library's version as the loader asks for it.
#define IMGDEC_MIN_VERSION 19

// Entry points by vector offset.
enum ImgDecVector : LONG {
    IMGDEC_VEC_STOP = -36,           // (handle)
    IMGDEC_VEC_COMPLETE = -42,       // (handle) -> non-zero when complete
    IMGDEC_VEC_FLUSH = -48,          // ()
    IMGDEC_VEC_MASK = -54,           // (handle) -> mask bitmap, -1 (alpha) or 0
    IMGDEC_VEC_FRAMES = -60,         // (handle) -> MinList of AnimFrame
    IMGDEC_VEC_WAKE = -72,           // ()
    IMGDEC_VEC_SIZE = -78,           // (handle, &bitmap, &width, &height) -> non-zero once known
    IMGDEC_VEC_RELEASE = -84,        // (handle)
    IMGDEC_VEC_OPEN = -96,           // (url, object, base or NULL, 0) -> handle or NULL
    IMGDEC_VEC_SCREEN = -102,        // (screen or NULL, 0, 0, 0, 0) -> kept by the page views
    IMGDEC_VEC_INIT = -108,          // (host table) -> non-zero when accepted
    IMGDEC_VEC_EXIT = -114,          // ()
    IMGDEC_VEC_OPTIONS = -120,       // (dct, jpeg dither, quantise, 0, decoder option, gif dither, png dither)
    IMGDEC_VEC_LOOPCOUNT = -126,     // (handle) -> 0 endless
    IMGDEC_VEC_INFO = -132,          // (handle, 64-byte buffer)
    IMGDEC_VEC_FAILURE = -138,       // (handle) -> text or NULL
    IMGDEC_VEC_TRANSPARENT = -150,   // (handle) -> non-zero when fully transparent
    IMGDEC_VEC_USES_ALPHA = -156,    // (handle) -> 0 when no pixel uses transparency
};

// The mask value that means "the picture carries its own alpha channel".
#define IMGDEC_MASK_ALPHA ((struct BitMap *)(IPTR)-1)
// The bitmap value of a header that reports a failed decode.
#define IMGDEC_BITMAP_FAILED ((struct BitMap *)(IPTR)-1)

// Entry point types.
typedef void (*ImgDec_HandleFunction)(void *handle);
typedef LONG (*ImgDec_HandleQuery)(void *handle);
typedef void (*ImgDec_VoidFunction)(void);
typedef struct BitMap *(*ImgDec_MaskFunction)(void *handle);
typedef struct MinList *(*ImgDec_FramesFunction)(void *handle);
typedef LONG (*ImgDec_SizeFunction)(void *handle, struct BitMap **bitmap, LONG *width, LONG *height);
typedef void *(*ImgDec_OpenFunction)(const char *url, void *object, const char *base, LONG zero);
typedef IPTR (*ImgDec_ScreenFunction)(void *screen, LONG d0, LONG d1, LONG d2, LONG d3);
typedef LONG (*ImgDec_InitFunction)(const IPTR *hostTable);
typedef LONG (*ImgDec_OptionsFunction)(LONG dctMethod, LONG jpegDither, LONG quantize, LONG zero,
                                       LONG decoderOption, LONG gifDither, LONG pngDither);
typedef void (*ImgDec_InfoFunction)(void *handle, char *buffer64);
typedef const char *(*ImgDec_FailureFunction)(void *handle);

// One frame of a picture (a still picture has one). The picture's size
// is the first header's; each frame covers its own rectangle of it.
struct AnimFrame {
    struct MinNode af_Node;
    struct BitMap *af_BitMap;
    struct BitMap *af_Mask;  // a one-plane mask, IMGDEC_MASK_ALPHA, or NULL (opaque)
    LONG af_Delay;           // hundredths of a second
    LONG af_Disposal;        // 0, 1 leave the frame; 2 restore the background; 3 restore the previous picture
    LONG af_Left;
    LONG af_Top;
    LONG af_Width;
    LONG af_Height;
};

}  // extern "C"
