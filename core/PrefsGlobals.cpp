// The cached copies of often read settings, and the cache drawer.

#include "core/PrefsGlobals.h"

#include <cstring>
#include <mutex>

#include "core/Prefs.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"

PrefsCachedGlobals Prefs_Globals;

namespace {

std::mutex text_lock;  // guards the two texts below
std::string cache_dir = "PROGDIR:Cache/";
std::string accept_language = "en, *";

// Relaxed order is enough because each integer stands alone: a reader on another thread may see
// some new and some old values while a refresh runs.
void cache_int(std::atomic<LONG> &copy, ULONG id, LONG absent)
{
    copy.store(Prefs_GetInt(id, absent), std::memory_order_relaxed);
}

} // namespace

// The fallback values repeat the initial values in PrefsCachedGlobals, so a setting missing from
// the store reads the same before and after this call. Change a default in both places.
void Prefs_CacheGlobals()
{
    PrefsCachedGlobals &g = Prefs_Globals;
    cache_int(g.fontFace, PREF_GENERAL_FONTFACE, 0);
    cache_int(g.tearOff, PREF_GENERAL_TEAROFF, 0);
    cache_int(g.altText, PREF_GENERAL_ALTTEXT, 0);
    cache_int(g.placeholderBorder, PREF_GENERAL_PLACEHOLDERBORDER, 0);
    cache_int(g.maxConnections, PREF_NET_MAXCONNECTIONS, 8);
    cache_int(g.underlineLinks, PREF_GENERAL_UNDERLINELINKS, 0);
    // Widened before the multiplication: 2097152 KB times 1024 is 2147483648, one more than a
    // signed 32-bit value holds.
    g.memCacheBytes.store(int64_t(Prefs_GetInt(PREF_CACHE_MEMSIZE, 0)) * 1024,
                          std::memory_order_relaxed);
    cache_int(g.noReferer, PREF_SECURITY_NOREFERER, 0);
    cache_int(g.flickerFree, PREF_IMAGE_FLICKERFREE, 1);
    cache_int(g.cacheImages, PREF_CACHE_IMAGES, 1);
    cache_int(g.jsEnable, PREF_JS_ENABLE, 1);
    cache_int(g.cacheVerify, PREF_CACHE_VERIFY, 0);
    cache_int(g.offlineDetect, PREF_NET_OFFLINEDETECT, 0);
    cache_int(g.diskCacheSize, PREF_CACHE_DISKSIZE, 8192);
    cache_int(g.downloadTimeout, PREF_NET_DLTIMEOUT, 900);
    cache_int(g.downloadRetries, PREF_NET_DLRETRIES, 3);
    cache_int(g.stopAnimInactive, PREF_IMAGE_STOPANIMINACTIVE, 0);
    cache_int(g.singleWindow, PREF_GENERAL_SINGLEWINDOW, 0);
    cache_int(g.smoothScroll, PREF_GENERAL_SMOOTHSCROLL, 0);

    // The store is read before the lock is taken, so readers wait only for two swaps.
    std::string dir, language;
    Prefs_CopyString(PREF_CACHE_DIR, "PROGDIR:Cache/", dir);
    Prefs_CopyString(PREF_MISC_ACCEPTLANGUAGE, "en, *", language);
    std::lock_guard<std::mutex> hold(text_lock);
    cache_dir.swap(dir);
    accept_language.swap(language);
}

void Prefs_CopyCacheDir(std::string &out)
{
    std::lock_guard<std::mutex> hold(text_lock);
    out = cache_dir;
}

void Prefs_CopyAcceptLanguage(std::string &out)
{
    std::lock_guard<std::mutex> hold(text_lock);
    out = accept_language;
}

// Needs Prefs_CacheGlobals first, as it works on the cached path and size. A later refresh brings
// back the store's spelling, so the "/" added below lasts only until then.
void Prefs_CreateCacheDir()
{
    std::string dir;
    Prefs_CopyCacheDir(dir);
    if (dir.empty() || Prefs_Globals.diskCacheSize.load() == 0)
        return;
    const char last = dir.back();
    if (last == ':')
        return;
    // CreateDir gets the name without its slash, "PROGDIR:Cache" for "PROGDIR:Cache/". The lock it
    // returns is given back at once.
    if (last == '/') {
        UnLock(CreateDir(dir.substr(0, dir.size() - 1).c_str()));
        return;
    }
    UnLock(CreateDir(dir.c_str()));
    dir += '/';
    std::lock_guard<std::mutex> hold(text_lock);
    cache_dir.swap(dir);
}

BOOL CacheDir_MakePath(CONST_STRPTR name, STRPTR buffer, ULONG size)
{
    std::string dir;
    Prefs_CopyCacheDir(dir);
    const std::string joined = Dos_AddPart(dir, name ? name : "");
    // The terminating zero counts too: a 256-byte buffer takes at most 255 characters.
    if (joined.size() + 1 > size)
        return FALSE;
    std::memcpy(buffer, joined.c_str(), joined.size() + 1);
    return TRUE;
}
