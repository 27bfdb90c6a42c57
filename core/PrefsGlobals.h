#pragma once
// Copies of often read settings, for every task: the integers as atomics,
// the two texts (cache drawer, Accept-Language) behind a lock and handed
// out as copies. Prefs_CacheGlobals fills them from the store (main task);
// any thread may read them.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/base/Types.h"

struct PrefsCachedGlobals {
    std::atomic<LONG> fontFace{0};           // PREF_GENERAL_FONTFACE
    std::atomic<LONG> tearOff{0};            // PREF_GENERAL_TEAROFF
    std::atomic<LONG> altText{0};            // PREF_GENERAL_ALTTEXT
    std::atomic<LONG> placeholderBorder{0};  // PREF_GENERAL_PLACEHOLDERBORDER
    std::atomic<LONG> maxConnections{8};     // PREF_NET_MAXCONNECTIONS
    std::atomic<LONG> underlineLinks{0};     // PREF_GENERAL_UNDERLINELINKS
    std::atomic<int64_t> memCacheBytes{0};   // PREF_CACHE_MEMSIZE (KB) times 1024
    std::atomic<LONG> noReferer{0};          // PREF_SECURITY_NOREFERER
    std::atomic<LONG> flickerFree{1};        // PREF_IMAGE_FLICKERFREE
    std::atomic<LONG> cacheImages{1};        // PREF_CACHE_IMAGES
    std::atomic<LONG> jsEnable{1};           // PREF_JS_ENABLE
    std::atomic<LONG> cacheVerify{0};        // PREF_CACHE_VERIFY
    std::atomic<LONG> offlineDetect{0};      // PREF_NET_OFFLINEDETECT
    std::atomic<LONG> diskCacheSize{8192};   // PREF_CACHE_DISKSIZE (KB)
    std::atomic<LONG> downloadTimeout{900};  // PREF_NET_DLTIMEOUT (seconds)
    std::atomic<LONG> downloadRetries{3};    // PREF_NET_DLRETRIES
    std::atomic<LONG> stopAnimInactive{0};   // PREF_IMAGE_STOPANIMINACTIVE
    std::atomic<LONG> singleWindow{0};       // PREF_GENERAL_SINGLEWINDOW
    std::atomic<LONG> smoothScroll{0};       // PREF_GENERAL_SMOOTHSCROLL
};

/// The program-wide copies. Thread: read from any; written by
/// Prefs_CacheGlobals in the main task.
extern PrefsCachedGlobals Prefs_Globals;

/// Fills Prefs_Globals and the cached texts from the store. Thread: main task.
void Prefs_CacheGlobals();

/// Copies of the cached cache-drawer path ("PROGDIR:Cache/" until the store
/// says otherwise) and Accept-Language text. Thread: any.
void Prefs_CopyCacheDir(std::string &out);
void Prefs_CopyAcceptLanguage(std::string &out);

/// Creates the cache drawer (mode 0700) when the cached path is not empty
/// and the cached disk cache size is not 0, and makes the cached path end
/// in "/". A path ending in ":" names a volume and is left alone. An
/// existing drawer is fine. Thread: main task.
void Prefs_CreateCacheDir();

/// The cached cache-drawer path joined with name (dos AddPart rules) into
/// buffer of size bytes (256 in the usual call). FALSE, buffer unchanged,
/// when the result does not fit. Thread: any.
BOOL CacheDir_MakePath(CONST_STRPTR name, STRPTR buffer, ULONG size);
