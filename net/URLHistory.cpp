#include "net/URLHistory.h"

#include <cstring>
#include <string>

#include "core/DamagedFile.h"
#include "core/ErrorLog.h"
#include "core/Prefs.h"
#include "core/PrefsGlobals.h"
#include "core/Time.h"
#include "include/PrefIds.h"
#include "platform/base/BigEndian.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/exec/Memory.h"
#include "platform/toolkit/BufferedFile.h"

namespace {

constexpr ULONG kRingMask = URLHISTORY_SIZE - 1;
constexpr LONG kHeaderSize = 12;
constexpr LONG kDefaultExpiryDays = 30;
constexpr int64_t kSecondsPerDay = 86400;

static_assert((URLHISTORY_SIZE & kRingMask) == 0, "the ring wraps with a mask");

// Main task only, like every caller.
struct HistoryState {
    HistoryEntry *ring = nullptr;
    ULONG position = 0;  // next write position
    ULONG count = 0;     // used entries: 0 .. count-1
};

HistoryState g_history;

void free_urls()
{
    for (ULONG i = 0; i < g_history.count; i++) {
        FreeVec(g_history.ring[i].he_URL);
        g_history.ring[i] = HistoryEntry{};
    }
    g_history.count = 0;
    g_history.position = 0;
}

HistoryEntry *find(CONST_STRPTR url, ULONG hash)
{
    for (ULONG i = 0; i < g_history.count; i++) {
        HistoryEntry &entry = g_history.ring[i];
        if (entry.he_Hash == hash && strcmp(entry.he_URL, url) == 0)
            return &entry;
    }
    return nullptr;
}

// Takes over url (an allocation of ours) at the write position.
void put(STRPTR url, ULONG hash, int64_t time)
{
    HistoryEntry &entry = g_history.ring[g_history.position];
    FreeVec(entry.he_URL);
    entry.he_Hash = hash;
    entry.he_Time = time;
    entry.he_URL = url;
    g_history.position = (g_history.position + 1) & kRingMask;
    if (g_history.count < URLHISTORY_SIZE)
        g_history.count++;
}

std::string cache_path(CONST_STRPTR name)
{
    std::string drawer;
    Prefs_CopyCacheDir(drawer);
    return Dos_AddPart(drawer, name);
}

// The stored form of a time: unsigned 32-bit seconds, clamped.
ULONG stored_time(int64_t time)
{
    if (time < 0)
        return 0;
    return time > int64_t(0xFFFFFFFFu) ? 0xFFFFFFFFu : ULONG(time);
}

// Reads one record. Returns 1 for a record (url then owns an allocation),
// 0 at the clean end of the file, -1 for damage, -2 when memory is short.
int read_record(BufferedFile *file, int64_t &remaining, ULONG &time, STRPTR &url)
{
    UBYTE header[kHeaderSize];
    LONG got = BufferedFile_Read(file, header, kHeaderSize);
    if (got == 0 && remaining == 0)
        return 0;
    if (got != kHeaderSize)
        return -1;
    remaining -= kHeaderSize;
    time = BE_Read32(header + 4);
    ULONG length = BE_Read32(header + 8);
    // The length is checked against the bound and what the file still
    // holds before any allocation: a lying length costs nothing.
    if (length == 0 || length > URLHISTORY_URL_MAX + 1 || int64_t(length) > remaining)
        return -1;
    url = static_cast<STRPTR>(AllocVec(length, 0));
    if (!url)
        return -2;
    if (BufferedFile_Read(file, url, LONG(length)) != LONG(length) || url[length - 1] != 0 ||
        memchr(url, 0, length - 1) != nullptr) {
        FreeVec(url);
        url = nullptr;
        return -1;
    }
    remaining -= length;
    return 1;
}

bool write_record(BufferedFile *file, const HistoryEntry &entry)
{
    ULONG length = ULONG(strlen(entry.he_URL)) + 1;
    UBYTE header[kHeaderSize];
    BE_Write32(header, entry.he_Hash);
    BE_Write32(header + 4, stored_time(entry.he_Time));
    BE_Write32(header + 8, length);
    return BufferedFile_Write(file, header, kHeaderSize) == kHeaderSize &&
           BufferedFile_Write(file, entry.he_URL, LONG(length)) == LONG(length);
}

}  // namespace

ULONG URLHistory_Hash(CONST_STRPTR url)
{
    ULONG h = 0;
    if (url)
        for (auto *p = reinterpret_cast<const UBYTE *>(url); *p; p++)
            h = ((h << 3) + *p - 32) ^ 0x711D4309u;
    return h;
}

URLHistoryLoadResult URLHistory_Load()
{
    std::string path = cache_path(URLHISTORY_FILE_NAME);
    return URLHistory_LoadFile(path.c_str(), Time_Now(),
                               Prefs_GetInt(PREF_NET_LINKEXPIRY, kDefaultExpiryDays));
}

URLHistoryLoadResult URLHistory_LoadFile(CONST_STRPTR path, int64_t now, LONG expiryDays)
{
    URLHistory_Free();
    g_history.ring = static_cast<HistoryEntry *>(AllocVec(sizeof(HistoryEntry) * URLHISTORY_SIZE, MEMF_CLEAR));
    if (!g_history.ring)
        return URLHISTORY_LOAD_NO_MEMORY;

    std::string name = path;
    BufferedFile *file = BufferedFile_Open(name.c_str(), BUFFEREDFILE_READ, 0);
    if (!file) {
        // A save stopped between its two renames leaves only the old file.
        name += ".bak";
        file = BufferedFile_Open(name.c_str(), BUFFEREDFILE_READ, 0);
        if (!file)
            return URLHISTORY_LOAD_NO_FILE;
    }
    int64_t remaining = 0;
    if (BufferedFile_Seek(file, 0, BUFFEREDFILE_SEEK_END) >= 0)
        remaining = BufferedFile_Seek(file, 0, BUFFEREDFILE_SEEK_SET);
    if (remaining < 0)
        remaining = 0;

    const int64_t oldest = now - int64_t(expiryDays) * kSecondsPerDay;
    int64_t offset = 0;
    ULONG records = 0;
    URLHistoryLoadResult result = URLHISTORY_LOAD_OK;
    for (;;) {
        ULONG time = 0;
        STRPTR url = nullptr;
        int64_t before = remaining;
        int got = read_record(file, remaining, time, url);
        if (got == 0)
            break;
        if (got < 0) {
            result = got == -2 ? URLHISTORY_LOAD_NO_MEMORY : URLHISTORY_LOAD_DAMAGED;
            break;
        }
        offset += before - remaining;
        records++;
        if (int64_t(time) < oldest) {
            FreeVec(url);
            continue;
        }
        // The hash is made again: a stale one would hide the URL from every
        // look-up.
        put(url, URLHistory_Hash(url), int64_t(time));
    }
    BufferedFile_Close(file);
    // The next save writes only the ring: the file goes aside first, so
    // the records after the damage are not lost with it.
    if (result == URLHISTORY_LOAD_DAMAGED)
        (void)DamagedFile_KeepAside(name.c_str(), ERRORLOG_TYPE_CACHE,
                                    "the records from byte " + std::to_string(offset) + " on were not loaded (" +
                                        std::to_string(records) + " before it were)");
    return result;
}

BOOL URLHistory_Save()
{
    std::string path = cache_path(URLHISTORY_FILE_NAME);
    return URLHistory_SaveFile(path.c_str());
}

BOOL URLHistory_SaveFile(CONST_STRPTR path)
{
    if (!g_history.ring)
        return FALSE;
    std::string fresh = std::string(path) + ".new";
    std::string backup = std::string(path) + ".bak";
    // A left-over file would keep its own mode; a new one is made private.
    DeleteFile(fresh.c_str());
    BufferedFile *file = BufferedFile_Open(fresh.c_str(), BUFFEREDFILE_PRIVATE, 0);
    if (!file)
        return FALSE;
    // Oldest written first: once the ring is full that is the entry at the
    // write position, so a reload goes on replacing the oldest entry.
    ULONG start = g_history.count == URLHISTORY_SIZE ? g_history.position : 0;
    bool ok = true;
    for (ULONG n = 0; ok && n < g_history.count; n++) {
        const HistoryEntry &entry = g_history.ring[(start + n) & kRingMask];
        // A record the reader would refuse is not written.
        if (strlen(entry.he_URL) <= URLHISTORY_URL_MAX)
            ok = write_record(file, entry);
    }
    if (!BufferedFile_Close(file) || !ok) {
        DeleteFile(fresh.c_str());
        return FALSE;
    }
    return Dos_ReplaceFile(fresh.c_str(), path, backup.c_str(), FALSE);
}

BOOL URLHistory_Add(CONST_STRPTR url) { return URLHistory_AddAt(url, Time_Now()); }

BOOL URLHistory_AddAt(CONST_STRPTR url, int64_t time)
{
    if (!g_history.ring || !url)
        return TRUE;
    ULONG hash = URLHistory_Hash(url);
    if (HistoryEntry *entry = find(url, hash)) {
        entry->he_Time = time;
        return TRUE;
    }
    size_t length = strlen(url) + 1;
    auto *copy = static_cast<STRPTR>(AllocVec(length, 0));
    if (!copy)
        return FALSE;
    memcpy(copy, url, length);
    put(copy, hash, time);
    return TRUE;
}

int64_t URLHistory_GetVisitTime(CONST_STRPTR url)
{
    if (!g_history.ring || !url)
        return 0;
    const HistoryEntry *entry = find(url, URLHistory_Hash(url));
    return entry ? entry->he_Time : 0;
}

CONST_STRPTR URLHistory_Complete(CONST_STRPTR typed)
{
    if (!g_history.ring || !typed)
        return nullptr;
    size_t prefix = strlen(typed);
    CONST_STRPTR best = nullptr;
    size_t bestLength = 0;
    for (ULONG i = 0; i < g_history.count; i++) {
        CONST_STRPTR url = g_history.ring[i].he_URL;
        if (strncmp(url, typed, prefix) != 0)
            continue;
        size_t length = strlen(url);
        if (!best || length < bestLength) {
            best = url;
            bestLength = length;
        }
    }
    return best;
}

void URLHistory_Clear()
{
    if (g_history.ring)
        free_urls();
}

void URLHistory_Free()
{
    if (!g_history.ring)
        return;
    free_urls();
    FreeVec(g_history.ring);
    g_history.ring = nullptr;
}

const HistoryEntry *URLHistory_Entries() { return g_history.ring; }

ULONG URLHistory_WritePosition() { return g_history.position; }

ULONG URLHistory_Count() { return g_history.count; }
