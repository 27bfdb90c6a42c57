/*
 * Opens the image decoder library and passes calls and news between it and the browser.
 * ImgDec_Load must succeed before ImgDec_Init, because the first opens the library and fills the
 * table of host functions that the second hands over. Calls to the decoder then go through the
 * library's vectors, while its progress comes back through the notify functions, which queue
 * methods to the waiting object instead of calling it. A locked list of open decodes ties objects
 * to handles and URLs, so that a failure can be logged with its reason. ImgDec_Close ends the
 * decoder and empties that list.
 */
#include "document/ImgDec.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/ErrorLog.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "core/System.h"
#include "document/ImageBuffer.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/NetRequest.h"
#include "net/NetShared.h"
#include "platform/mui/Requester.h"

// Null while no library is open; ImgDec_Load and ImgDec_Close decide by it whether there is work
// to do.
Library *ImgDec_Base = nullptr;
// The last answer of ImgDec_SetupScreen; 0 before the first call and after ImgDec_Close.
IPTR ImgDec_ScreenAnswer = 0;
// Global because the decoder is given its address, not the separate entries.
IPTR ImgDecHostTable[IMGDEC_HOST_WORDS];


namespace {

// The decodes open through the wrappers: which object waits for which URL,
// so that a failed decode can be logged with its URL and reason.
struct OpenDecode {
    // The handle finds the entry on release, the object finds it on failure. The URL is a copy,
    // independent of the caller's string.
    void *handle;
    Object *object;
    std::string url;
};

std::mutex g_decodesLock;  // after the decoder's notify lock, before its state lock
std::vector<OpenDecode> g_decodes;

// Looks the function up at each call, so no function pointer is kept past the closing of the
// library. Callers test for null and then do nothing or answer 0 or null.
template <typename Function>
Function vector_of(LONG offset)
{
    return Library_VectorAs<Function>(ImgDec_Base, offset);
}

// The message is passed as an argument to "%s", so a percent sign in a translated text is not
// taken as a format.
void no_decoder_requester()
{
    (void)MUI_Request(App_Object, nullptr, 0, CatalogStrings[MSG_AN_ERROR_OCCURED], CatalogStrings[MSG_CANCEL],
                      "%s", CatalogStrings[MSG_COULDNT_OPEN_THE_IMAGE]);
}

// A template because the host functions have different signatures, while the table holds plain
// words.
template <typename F>
IPTR host_word(F function)
{
    return reinterpret_cast<IPTR>(function);
}

void fill_host_table()
{
    ImgDecHostTable[IMGDEC_HOST_NETREQUEST_OPEN] = host_word(NetRequest_Open);
    ImgDecHostTable[IMGDEC_HOST_NETREQUEST_GETSTATE] = host_word(NetRequest_GetState);
    ImgDecHostTable[IMGDEC_HOST_NETREQUEST_CLOSE] = host_word(NetRequest_Close);
    ImgDecHostTable[IMGDEC_HOST_NETREQUEST_GETDATA] = host_word(NetRequest_GetData);
    ImgDecHostTable[IMGDEC_HOST_NETREQUEST_GETRECEIVED] = host_word(NetRequest_GetReceived);
    ImgDecHostTable[IMGDEC_HOST_NETREQUEST_COMPLETE] = host_word(NetRequest_Complete);
    ImgDecHostTable[IMGDEC_HOST_NETREQUEST_GETURL] = host_word(NetRequest_GetURL);
    ImgDecHostTable[IMGDEC_HOST_NETREQUEST_GETFINALURL] = host_word(NetRequest_GetFinalURL);
    ImgDecHostTable[IMGDEC_HOST_NETSHARED_LOCK] = host_word(NetShared_Lock);
    ImgDecHostTable[IMGDEC_HOST_NETSHARED_UNLOCK] = host_word(NetShared_Unlock);
    ImgDecHostTable[IMGDEC_HOST_NOTIFY_HEADER] = host_word(ImgDec_NotifyHeader);
    ImgDecHostTable[IMGDEC_HOST_NOTIFY_ROWS] = host_word(ImgDec_NotifyRows);
    ImgDecHostTable[IMGDEC_HOST_NOTIFY_DONE] = host_word(ImgDec_NotifyDone);
    ImgDecHostTable[IMGDEC_HOST_IMAGEBUFFER_FORGET] = host_word(ImageBuffer_Forget);
    ImgDecHostTable[IMGDEC_HOST_NETREQUEST_DONTKEEP] = host_word(NetRequest_DontKeep);
    ImgDecHostTable[IMGDEC_HOST_NETREQUEST_GETERRORTEXT] = host_word(NetRequest_GetErrorText);
    // These last four slots hold plain numbers, not functions, and so bypass host_word.
    ImgDecHostTable[IMGDEC_HOST_VERSION] = 3;
    ImgDecHostTable[IMGDEC_HOST_REVISION] = 3;
    ImgDecHostTable[IMGDEC_HOST_BUILD] = 123;
    ImgDecHostTable[IMGDEC_HOST_TABLE_REV] = 1;
}

// The network server calls this when a request of the decoder moves on.
void wake_decoder()
{
    ImgDec_Wake();
}

void log_failure(Object *object)
{
    std::string url;
    void *handle = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_decodesLock);
        // Runs to the end on purpose: entries are added at the back, so when an object has several
        // decodes the newest one is logged.
        for (const OpenDecode &decode : g_decodes)
            if (decode.object == object) {
                url = decode.url;
                handle = decode.handle;
            }
    }
    // Asked after the lock is released, so the decoder is not entered with g_decodesLock held.
    // Without an entry there is no handle to ask, and just the general text is logged without a
    // URL.
    CONST_STRPTR why = handle ? ImgDec_GetFailure(handle) : nullptr;
    std::string text = "The image could not be shown";
    if (why && *why)
        text += std::string(": ") + why;
    ErrorLog_Add(ERRORLOG_TYPE_IMAGE, ERRORLOG_LEVEL_ERROR, 0, url.empty() ? nullptr : url.c_str(), text.c_str());
}

}  // namespace

// Overwrites ImgDec_Base without closing what was there, so call it only while that is null. A
// null cpu gives the name "timgdec_.tlib".
BOOL ImgDec_OpenLibrary(CONST_STRPTR cpu)
{
    char path[76];
    // The fixed parts take 29 characters, which leaves 46 of the 75 usable ones for cpu; snprintf
    // cuts off the rest.
    std::snprintf(path, sizeof path, "PROGDIR:Plugins/timgdec_%s.tlib", cpu ? cpu : "");
    ImgDec_Base = OpenLibrary(path, IMGDEC_MIN_VERSION);
    return ImgDec_Base != nullptr;
}

BOOL ImgDec_Load()
{
    if (!ImgDec_Base) {
        CONST_STRPTR cpu = System_MachineName();
        // The machine name may not be known yet; detection is run once and the name asked for
        // again.
        if (!cpu || !*cpu) {
            System_DetectOS();
            cpu = System_MachineName();
        }
        (void)ImgDec_OpenLibrary(cpu);
    }
    if (!ImgDec_Base) {
        no_decoder_requester();
        return FALSE;
    }
    // Filled at each successful call, even when the library was already open.
    fill_host_table();
    return TRUE;
}

// Needs a successful ImgDec_Load. On failure the user is told and the library stays open until
// ImgDec_Close.
BOOL ImgDec_Init()
{
    auto init = vector_of<ImgDec_InitFunction>(IMGDEC_VEC_INIT);
    if (!init || !init(ImgDecHostTable)) {
        no_decoder_requester();
        return FALSE;
    }
    // Installed only after the decoder has accepted the table, so the network server does not wake
    // a decoder that never started.
    NetRequest_SetDecoderWake(wake_decoder);
    (void)ImgDec_SetOptions();
    return TRUE;
}

LONG ImgDec_SetOptions()
{
    auto options = vector_of<ImgDec_OptionsFunction>(IMGDEC_VEC_OPTIONS);
    if (!options)
        return 0;
    LONG jpegDither = Prefs_GetInt(PREF_IMAGE_JPEGDITHER, 0);
    LONG quantize = Prefs_GetInt(PREF_IMAGE_QUANTIZE, 0);
    LONG decoderOption = Prefs_GetInt(PREF_IMAGE_DECODEROPT, 1);
    LONG gifDither = Prefs_GetInt(PREF_IMAGE_GIFDITHER, 0);
    LONG pngDither = Prefs_GetInt(PREF_IMAGE_PNGDITHER, 0);
    LONG dctMethod = Prefs_GetInt(PREF_IMAGE_DCTMETHOD, 0);
    // The order of the arguments is the decoder's, not that of the reads above: dctMethod comes
    // first, and the fourth is fixed at 0.
    return options(dctMethod, jpegDither, quantize, 0, decoderOption, gifDither, pngDither);
}

void ImgDec_Close()
{
    if (!ImgDec_Base)
        return;
    // The hook goes first, so that no new wake-up is sent into a library about to be closed. The
    // decoder is then told to exit while its code is still loaded.
    NetRequest_SetDecoderWake(nullptr);
    if (auto exitDecoding = vector_of<ImgDec_VoidFunction>(IMGDEC_VEC_EXIT))
        exitDecoding();
    CloseLibrary(ImgDec_Base);
    ImgDec_Base = nullptr;
    ImgDec_ScreenAnswer = 0;
    // Whatever is still listed holds handles of the closed library; the entries are dropped
    // without releasing them.
    std::lock_guard<std::mutex> hold(g_decodesLock);
    g_decodes.clear();
}

// The answer 1 means the method was queued, not that the object has handled it; 0 means there was
// no object to tell.
LONG ImgDec_NotifyHeader(Object *object, IPTR bitmap, IPTR width, IPTR height, IPTR mask, IPTR frames)
{
    if (!object)
        return 0;
    // Logged before the push: once the object gets the news it may release the decode, and the
    // entry with the URL would be gone.
    if (bitmap == IPTR(IMGDEC_BITMAP_FAILED))
        log_failure(object);
    // The number counts the method ID and its arguments, here 1 + 5; it must change with the
    // argument list. The two notifies below pass 3 and 1 by the same rule.
    MethodQueue_Push(object, 6, MM_ImageDecoder_Header, bitmap, width, height, mask, frames);
    return 1;
}

LONG ImgDec_NotifyRows(Object *object, IPTR first, IPTR last)
{
    if (!object)
        return 0;
    MethodQueue_Push(object, 3, MM_ImageDecoder_Rows, first, last);
    return 1;
}

LONG ImgDec_NotifyDone(Object *object)
{
    if (!object)
        return 0;
    MethodQueue_Push(object, 1, MM_ImageDecoder_Done);
    return 1;
}

void *ImgDec_OpenImage(CONST_STRPTR url, Object *object, CONST_STRPTR base)
{
    auto open = vector_of<ImgDec_OpenFunction>(IMGDEC_VEC_OPEN);
    if (!open)
        return nullptr;
    // Held across the open, so a failure reported at once finds its entry.
    std::lock_guard<std::mutex> hold(g_decodesLock);
    // A failure reported by another thread waits in log_failure until the entry is stored. The
    // mutex is not recursive, so open must not report a failure from within this call on the same
    // thread.
    void *handle = open(url, object, base, 0);
    // A refused open leaves no entry. A null URL is stored as an empty text, as std::string cannot
    // be built from null.
    if (handle)
        g_decodes.push_back({handle, object, url ? url : ""});
    return handle;
}

// The entry is removed before the handle is given back, so log_failure cannot pick up a released
// handle. The lock is dropped before the decoder is called. Null is ignored.
void ImgDec_ReleaseImage(void *handle)
{
    if (!handle)
        return;
    {
        std::lock_guard<std::mutex> hold(g_decodesLock);
        for (auto it = g_decodes.begin(); it != g_decodes.end(); ++it)
            if (it->handle == handle) {
                g_decodes.erase(it);
                break;
            }
    }
    if (auto release = vector_of<ImgDec_HandleFunction>(IMGDEC_VEC_RELEASE))
        release(handle);
}

// Does not touch g_decodes: the handle still needs ImgDec_ReleaseImage.
void ImgDec_StopTransfer(void *handle)
{
    if (auto stop = vector_of<ImgDec_HandleFunction>(IMGDEC_VEC_STOP))
        stop(handle);
}

// Also 0 when the library lacks the function, so 0 does not prove that data is still to come.
LONG ImgDec_IsComplete(void *handle)
{
    auto query = vector_of<ImgDec_HandleQuery>(IMGDEC_VEC_COMPLETE);
    return query ? query(handle) : 0;
}

void ImgDec_Flush()
{
    if (auto flush = vector_of<ImgDec_VoidFunction>(IMGDEC_VEC_FLUSH))
        flush();
}

BitMap *ImgDec_GetMask(void *handle)
{
    auto query = vector_of<ImgDec_MaskFunction>(IMGDEC_VEC_MASK);
    return query ? query(handle) : nullptr;
}

MinList *ImgDec_GetFrames(void *handle)
{
    auto query = vector_of<ImgDec_FramesFunction>(IMGDEC_VEC_FRAMES);
    return query ? query(handle) : nullptr;
}

void ImgDec_Wake()
{
    if (auto wake = vector_of<ImgDec_VoidFunction>(IMGDEC_VEC_WAKE))
        wake();
}

// Without the library function the answer is 0 and the three outputs are not written; test the
// answer before using them.
LONG ImgDec_GetSize(void *handle, BitMap **bitmap, LONG *width, LONG *height)
{
    auto query = vector_of<ImgDec_SizeFunction>(IMGDEC_VEC_SIZE);
    return query ? query(handle, bitmap, width, height) : 0;
}

IPTR ImgDec_SetupScreen(APTR screen)
{
    auto setup = vector_of<ImgDec_ScreenFunction>(IMGDEC_VEC_SCREEN);
    ImgDec_ScreenAnswer = setup ? setup(screen, 0, 0, 0, 0) : 0;
    return ImgDec_ScreenAnswer;
}

LONG ImgDec_GetLoopCount(void *handle)
{
    auto query = vector_of<ImgDec_HandleQuery>(IMGDEC_VEC_LOOPCOUNT);
    return query ? query(handle) : 0;
}

// The buffer must hold 64 bytes. It is emptied first, so a library without this function leaves an
// empty text, and its last byte is set to 0 so that the text ends within the buffer.
void ImgDec_GetInfo(void *handle, char *buffer64)
{
    if (!buffer64)
        return;
    buffer64[0] = 0;
    if (auto info = vector_of<ImgDec_InfoFunction>(IMGDEC_VEC_INFO))
        info(handle, buffer64);
    buffer64[63] = 0;
}

// Null when the library cannot tell; log_failure treats null and an empty text alike.
CONST_STRPTR ImgDec_GetFailure(void *handle)
{
    auto query = vector_of<ImgDec_FailureFunction>(IMGDEC_VEC_FAILURE);
    return query ? query(handle) : nullptr;
}

LONG ImgDec_IsFullyTransparent(void *handle)
{
    auto query = vector_of<ImgDec_HandleQuery>(IMGDEC_VEC_TRANSPARENT);
    return query ? query(handle) : 0;
}

LONG ImgDec_UsesTransparency(void *handle)
{
    auto query = vector_of<ImgDec_HandleQuery>(IMGDEC_VEC_USES_ALPHA);
    return query ? query(handle) : 0;
}
