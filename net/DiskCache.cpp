// The disk cache: the cache drawer's files, the index and the verified list.

#include "net/DiskCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "core/CatalogStrings.h"
#include "core/Prefs.h"
#include "core/PrefsGlobals.h"
#include "core/Time.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/CachePruner.h"
#include "net/ConnStart.h"
#include "platform/dos/Comment.h"
#include "platform/dos/DosError.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/toolkit/BufferedFile.h"
#include "platform/toolkit/Digest.h"

namespace {

// Owner read and write only; StoreEntry opens entry files with it.
constexpr ULONG kPrivateFile = 0600;
constexpr LONG kIndexBuffer = 1024;
// The largest single transfer, for reading as well as writing. It cuts a ULONG length into pieces
// that fit the LONG count of Read and Write.
constexpr LONG kWritePiece = 1 << 20;

// The drawer locks, taken on first use, for the drawer setting they were
// taken under.
struct SubDir {
    // 0 marks a slot not taken yet; path is meaningful only while this is set.
    BPTR lock = 0;
    std::string path;  // canonical Linux path
};

// Everything the disk cache keeps between calls, in one record: the
// counters and sizes any task updates, the drawer locks, the verified list
// (lookups by set, the listing newest first) and the index writer's lock.
struct DiskCacheState {
    std::atomic<ULONG> counters[DISKCACHE_COUNTER_COUNT];
    // Bytes used by the entries. Each place that sets it clamps, so it does not fall below zero.
    std::atomic<int64_t> totalSize{0};
    std::atomic<int64_t> pruneTime{0};
    std::atomic<bool> startupComplete{false};

    // Guards dirs and dirsBase together, because the locks are valid only for the setting stored
    // in dirsBase.
    std::mutex dirsMutex;
    SubDir dirs[DISKCACHE_DIR_COUNT];
    std::string dirsBase;

    std::mutex verifiedMutex;
    // TRUE from DiskCache_CreatePool until DiskCache_DeletePool; outside that span
    // DiskCache_AddVerified records nothing.
    bool verifiedExists = false;
    std::unordered_set<std::string> verifiedSet;
    // Holds the same URLs as verifiedSet, oldest first; the listing functions walk it backwards.
    std::vector<std::string> verifiedOrder;

    std::mutex indexMutex;  // one writer of "Global.1" at a time
};
DiskCacheState cache;

// A configured size of 0 switches the cache off: lookups miss, and nothing is stored or marked
// verified.
bool cache_on() { return Prefs_Globals.diskCacheSize.load(std::memory_order_relaxed) != 0; }

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Up to eight hexadecimal digits at the start of text; -1 without one.
int64_t leading_hex(CONST_STRPTR text)
{
    // Stops at the first character that is no digit: "1F4G" goes through 1 and 31 to 500. Eight
    // digits at most keep the value within 32 bits, so it cannot turn negative and be mistaken for
    // the -1.
    int64_t value = 0;
    int digits = 0;
    for (; digits < 8 && text[digits]; digits++) {
        int v = hex_value(text[digits]);
        if (v < 0)
            break;
        value = value << 4 | v;
    }
    return digits ? value : -1;
}

// Exactly eight hexadecimal digits at text.
bool hex8(CONST_STRPTR text, ULONG *out)
{
    // The terminator counts as a bad digit, so a short text fails without being read past its end.
    // out is untouched on failure.
    ULONG value = 0;
    for (int i = 0; i < 8; i++) {
        int v = text[i] ? hex_value(text[i]) : -1;
        if (v < 0)
            return false;
        value = value << 4 | ULONG(v);
    }
    *out = value;
    return true;
}

// Values outside 32 bits go to the nearer end: -5 becomes 0 and 0x100000000 becomes 0xFFFFFFFF.
ULONG clamp32(int64_t value)
{
    if (value < 0)
        return 0;
    return value > int64_t(0xFFFFFFFF) ? 0xFFFFFFFFu : ULONG(value);
}

int64_t stamp_time(const DateStamp &ds)
{
    // Widened before multiplying so the day count cannot overflow. Day 1, minute 2 and three
    // seconds' worth of ticks give 86400 + 120 + 3 = 86523, to which the epoch offset is added.
    return int64_t(ds.ds_Days) * 86400 + int64_t(ds.ds_Minute) * 60 + ds.ds_Tick / TICKS_PER_SECOND +
           TIME_EPOCH_OFFSET;
}

// A short read is continued where it stopped; only the end of the file or an error before length
// bytes fails. A length of 0 succeeds, as an empty MIME type needs.
bool read_exact(BPTR file, void *buffer, ULONG length)
{
    auto *at = static_cast<char *>(buffer);
    while (length > 0) {
        LONG piece = LONG(std::min<ULONG>(length, kWritePiece));
        LONG got = Read(file, at, piece);
        if (got <= 0)
            return false;
        at += got;
        length -= ULONG(got);
    }
    return true;
}

// Unlike in read_exact, a partial transfer counts as a failure here.
bool write_all(BPTR file, const void *buffer, ULONG length)
{
    auto *at = static_cast<const char *>(buffer);
    while (length > 0) {
        LONG piece = LONG(std::min<ULONG>(length, kWritePiece));
        if (Write(file, at, piece) != piece)
            return false;
        at += piece;
        length -= ULONG(piece);
    }
    return true;
}

// A compare-and-swap loop, because the clamp at zero has to be part of the same atomic step. When
// another task got in between, old is reloaded and the sum made again. A total of 100 with a delta
// of -150 ends at 0.
void add_total(int64_t delta)
{
    int64_t old = cache.totalSize.load();
    while (!cache.totalSize.compare_exchange_weak(old, std::max<int64_t>(0, old + delta))) {
    }
}

// The file of url: its absolute path, or "" when the drawer is missing
// (and create is off) or cannot be made.
std::string entry_path(CONST_STRPTR url, size_t length, BOOL create)
{
    UBYTE digest[DIGEST_SIZE];
    if (!Digest_Compute(url, length, digest))
        return {};
    std::string path;
    // The first digest byte chooses the drawer and the remaining bytes make the file name, so both
    // are needed to find an entry.
    if (!DiskCache_EnterDir(digest[0], create, path))
        return {};
    char name[DISKCACHE_NAME_LENGTH + 1];
    DiskCache_DigestToName(digest, name);
    path += '/';
    path += name;
    return path;
}

std::string index_path()
{
    std::string base;
    Prefs_CopyCacheDir(base);
    return Dos_AddPart(base, DISKCACHE_INDEX_NAME);
}

// The caller holds dirsMutex. dirsBase stays as it is, so the slots fill again under the same
// setting on next use.
void release_dirs_locked()
{
    for (SubDir &dir : cache.dirs) {
        UnLock(dir.lock);
        dir.lock = 0;
        dir.path.clear();
    }
}

}  // namespace

// ---- Pure helpers ----

ULONG DiskCache_CheckNumber(ULONG bodySize, ULONG urlLength, ULONG mimeLength, ULONG expiry)
{
    // Only the low 16 bits of the two lengths take part. Body 0x100, URL length 0x20, MIME length
    // 9 and expiry 0 give 0x129.
    return bodySize ^ (urlLength & 0xFFFF) ^ (mimeLength & 0xFFFF) ^ expiry;
}

void DiskCache_FormatComment(const DiskCacheComment *c, char *out)
{
    // out needs room for DISKCACHE_COMMENT_LENGTH + 1 characters. The check number is worked out
    // here and dcc_Check of c is ignored. The order of the five fields must stay that of
    // DiskCache_ParseComment.
    std::snprintf(out, DISKCACHE_COMMENT_LENGTH + 1, "%08X%08X%08X%08X%08X",
                  DiskCache_CheckNumber(c->dcc_BodySize, c->dcc_URLLength, c->dcc_MimeLength, c->dcc_Expiry),
                  c->dcc_Expiry, c->dcc_BodySize, c->dcc_URLLength, c->dcc_MimeLength);
}

// Returns how many whole numbers were read, with the rest left at 0: a text of 20 hexadecimal
// digits yields 2. A null text yields 0.
ULONG DiskCache_ParseComment(CONST_STRPTR text, DiskCacheComment *out)
{
    ULONG numbers[5] = {0, 0, 0, 0, 0};
    ULONG count = 0;
    for (; text && count < 5; count++) {
        if (!hex8(text + 8 * count, &numbers[count]))
            break;
    }
    out->dcc_Check = numbers[0];
    out->dcc_Expiry = numbers[1];
    out->dcc_BodySize = numbers[2];
    out->dcc_URLLength = numbers[3];
    out->dcc_MimeLength = numbers[4];
    return count;
}

BOOL DiskCache_CommentValid(CONST_STRPTR text, DiskCacheComment *out)
{
    DiskCacheComment c;
    // The exact length is required too, because the parser alone would accept further text after
    // the fifth number.
    if (!text || std::strlen(text) != DISKCACHE_COMMENT_LENGTH || DiskCache_ParseComment(text, &c) != 5)
        return FALSE;
    // The MIME limit also bounds the string that DiskCache_OpenEntry allocates from this number.
    if (c.dcc_Check != DiskCache_CheckNumber(c.dcc_BodySize, c.dcc_URLLength, c.dcc_MimeLength, c.dcc_Expiry) ||
        c.dcc_MimeLength > DISKCACHE_MIME_MAX)
        return FALSE;
    if (out)
        *out = c;
    return TRUE;
}

void DiskCache_DigestToName(const UBYTE *digest, STRPTR name)
{
    // Starts at 1 because byte 0 is already expressed by the drawer. Each half byte becomes a
    // letter from A to P, so 0x3F turns into "DP".
    for (ULONG i = 1; i < DIGEST_SIZE; i++) {
        *name++ = char('A' + (digest[i] >> 4));
        *name++ = char('A' + (digest[i] & 15));
    }
    *name = 0;
}

void DiskCache_DirName(UBYTE digestByte, STRPTR name)
{
    // Seven bytes hold "CIX_", two lower-case digits and the terminator: byte 10 gives "CIX_0a".
    std::snprintf(name, 7, "CIX_%02lx", (unsigned long)digestByte);
}

// Gives the name relative to the cache drawer by the same rules as entry_path, but without
// touching the disk. A null URL or a failed digest gives an empty string.
std::string DiskCache_EntryName(CONST_STRPTR url)
{
    UBYTE digest[DIGEST_SIZE];
    if (!url || !Digest_Compute(url, std::strlen(url), digest))
        return {};
    char dir[7], name[DISKCACHE_NAME_LENGTH + 1];
    DiskCache_DirName(digest[0], dir);
    DiskCache_DigestToName(digest, name);
    return std::string(dir) + "/" + name;
}

// ---- Life ----

BOOL DiskCache_CreatePool()
{
    std::lock_guard<std::mutex> hold(cache.verifiedMutex);
    cache.verifiedSet.clear();
    cache.verifiedOrder.clear();
    cache.verifiedExists = true;
    return TRUE;
}

void DiskCache_DeletePool()
{
    std::lock_guard<std::mutex> hold(cache.verifiedMutex);
    cache.verifiedExists = false;
    // Swapping with an empty container gives the memory back, which clear() need not do.
    std::unordered_set<std::string>().swap(cache.verifiedSet);
    std::vector<std::string>().swap(cache.verifiedOrder);
}

void DiskCache_SetStartupComplete(BOOL complete) { cache.startupComplete = complete != FALSE; }

void DiskCache_Shutdown()
{
    CachePruner_Stop();
    DiskCache_ReleaseDirs();
    // If startup was not reported complete, the counters may still be at their starting values, so
    // the index on disk is left alone.
    if (cache.startupComplete.load())
        DiskCache_WriteIndex();
}

// ---- The index ----

BOOL DiskCache_ReadIndex() { return DiskCache_ReadIndexFile(index_path().c_str()); }

// Everything is parsed into locals and copied to the shared state only at the end, so a missing or
// malformed index changes nothing.
BOOL DiskCache_ReadIndexFile(CONST_STRPTR path)
{
    BufferedFile *file = BufferedFile_Open(path, BUFFEREDFILE_READ, kIndexBuffer);
    if (!file)
        return FALSE;
    std::string version, pruned, numbers;
    bool whole = BufferedFile_ReadLineString(file, version) && BufferedFile_ReadLineString(file, pruned) &&
                 BufferedFile_ReadLineString(file, numbers);
    BufferedFile_Close(file);
    if (!whole)
        return FALSE;
    int64_t time = leading_hex(pruned.c_str());
    if (time < 0)
        return FALSE;
    ULONG values[DISKCACHE_COUNTER_COUNT];
    // The length is tested before the pointer is moved, so a short line fails cleanly. Text after
    // the last counter is ignored.
    for (ULONG i = 0; i < DISKCACHE_COUNTER_COUNT; i++)
        if (numbers.size() < 8 * (i + 1) || !hex8(numbers.c_str() + 8 * i, &values[i]))
            return FALSE;
    char comment[DOS_COMMENT_MAX + 1];
    int64_t size = 0;
    // The total size lives in the file's comment, not in its text. A missing or unreadable comment
    // counts as 0 and does not fail the read.
    if (GetComment(path, comment, sizeof comment) > 0)
        size = std::max<int64_t>(0, leading_hex(comment));

    cache.pruneTime = time;
    for (ULONG i = 0; i < DISKCACHE_COUNTER_COUNT; i++)
        cache.counters[i] = values[i];
    cache.totalSize = size;
    return TRUE;
}

BOOL DiskCache_WriteIndex() { return DiskCache_WriteIndexFile(index_path().c_str()); }

BOOL DiskCache_WriteIndexFile(CONST_STRPTR path)
{
    // Two writers would otherwise share the same ".new" file.
    std::lock_guard<std::mutex> hold(cache.indexMutex);
    // Written aside and put in place whole: an interrupted write never
    // leaves a cut index behind.
    const std::string fresh = std::string(path) + ".new", backup = std::string(path) + ".bak";
    BufferedFile *file = BufferedFile_Open(fresh.c_str(), BUFFEREDFILE_PRIVATE, kIndexBuffer);
    if (!file)
        return FALSE;
    char text[128];
    // Version line, prune time and counters, eight digits for each number: the three lines
    // DiskCache_ReadIndexFile expects.
    int length = std::snprintf(text, sizeof text, "VER: TrevaneGlobalCache %ld.0\n%08lX\n",
                               long(DISKCACHE_VERSION), (unsigned long)clamp32(cache.pruneTime.load()));
    for (ULONG i = 0; i < DISKCACHE_COUNTER_COUNT; i++)
        length += std::snprintf(text + length, sizeof text - size_t(length), "%08X", cache.counters[i].load());
    // The "$" goes out on its own so that the version text never stands
    // whole in the program.
    bool ok = BufferedFile_WriteByte(file, '$') == '$' && BufferedFile_Write(file, text, length) == length;
    // Close comes first in the expression so that it also runs after a failed write.
    ok = BufferedFile_Close(file) && ok;
    if (!ok || !Dos_ReplaceFile(fresh.c_str(), path, backup.c_str(), FALSE)) {
        DeleteFile(fresh.c_str());
        return FALSE;
    }
    char comment[9];
    std::snprintf(comment, sizeof comment, "%08X", clamp32(cache.totalSize.load()));
    // Set after the replacement, so it lands on the file now standing at path. When only this step
    // fails the result is FALSE although the new index is in place.
    return SetComment(path, comment);
}

// Updates the size alone, without rewriting the index. StoreEntry calls it after each stored
// entry, so the total on disk keeps up between index writes.
BOOL DiskCache_WriteSizeComment()
{
    std::string path = index_path();
    char comment[9];
    std::snprintf(comment, sizeof comment, "%08X", clamp32(cache.totalSize.load()));
    std::lock_guard<std::mutex> hold(cache.indexMutex);
    return SetComment(path.c_str(), comment);
}

void DiskCache_Count(DiskCacheCounter counter)
{
    // Relaxed order is enough, since no other data is published through a counter. A value outside
    // the enumeration's range is ignored.
    if (counter < DISKCACHE_COUNTER_COUNT)
        cache.counters[counter].fetch_add(1, std::memory_order_relaxed);
}

ULONG DiskCache_GetCounter(DiskCacheCounter counter)
{
    return counter < DISKCACHE_COUNTER_COUNT ? cache.counters[counter].load() : 0;
}

void DiskCache_SetCounter(DiskCacheCounter counter, ULONG value)
{
    if (counter < DISKCACHE_COUNTER_COUNT)
        cache.counters[counter] = value;
}

int64_t DiskCache_TotalSize() { return cache.totalSize.load(); }
void DiskCache_SetTotalSize(int64_t bytes) { cache.totalSize = std::max<int64_t>(0, bytes); }
int64_t DiskCache_PruneTime() { return cache.pruneTime.load(); }
void DiskCache_SetPruneTime(int64_t time) { cache.pruneTime = time; }

// ---- Drawers ----

BOOL DiskCache_EnterDir(UBYTE digestByte, BOOL create, std::string &path)
{
    std::string base;
    Prefs_CopyCacheDir(base);
    std::lock_guard<std::mutex> hold(cache.dirsMutex);
    // A changed cache drawer setting makes all held locks point into the old drawer, so they are
    // let go before any slot is used.
    if (base != cache.dirsBase) {
        release_dirs_locked();
        cache.dirsBase = base;
    }
    SubDir &dir = cache.dirs[digestByte];
    if (dir.lock) {
        path = dir.path;
        return TRUE;
    }
    char name[7];
    DiskCache_DirName(digestByte, name);
    std::string native;
    if (base.empty() || !Dos_ResolvePath(Dos_AddPart(base, name).c_str(), native))
        return FALSE;
    BPTR lock = Lock(native.c_str(), SHARED_LOCK);
    // Only a drawer that does not exist is created; any other reason for the failed lock is a
    // plain FALSE.
    if (!lock && create && IoErr() == ERROR_OBJECT_NOT_FOUND) {
        BPTR made = CreateDir(native.c_str());
        if (!made)
            return FALSE;
        // The lock from CreateDir is given back and a shared one taken, the same kind as for a
        // drawer that was already there.
        UnLock(made);
        lock = Lock(native.c_str(), SHARED_LOCK);
    }
    if (!lock)
        return FALSE;
    FileInfoBlock fib;
    // An ordinary file that happens to bear the drawer's name is refused.
    if (!Examine(lock, &fib) || fib.fib_DirEntryType != ST_USERDIR) {
        UnLock(lock);
        return FALSE;
    }
    // The slot is filled only after all checks, so a failed attempt is not remembered and the next
    // call tries again.
    dir.lock = lock;
    dir.path = Dos_LockPath(lock);
    path = dir.path;
    return TRUE;
}

void DiskCache_ReleaseDirs()
{
    std::lock_guard<std::mutex> hold(cache.dirsMutex);
    release_dirs_locked();
}

// ---- The verified list ----

BOOL DiskCache_IsVerified(CONST_STRPTR url)
{
    // Offline, or with the setting at 2, everything counts as verified, even a null URL, because
    // this test comes before the null check.
    if (!Net_IsOnline() || Prefs_Globals.cacheVerify.load() == 2)
        return TRUE;
    if (!url)
        return FALSE;
    std::lock_guard<std::mutex> hold(cache.verifiedMutex);
    return cache.verifiedSet.count(url) ? TRUE : FALSE;
}

void DiskCache_AddVerified(CONST_STRPTR url)
{
    // With the setting at 1 nothing new is recorded, so an expired entry stored then is
    // revalidated and not served directly.
    if (!url || Prefs_Globals.cacheVerify.load() == 1 || !cache_on())
        return;
    std::lock_guard<std::mutex> hold(cache.verifiedMutex);
    if (!cache.verifiedExists)
        return;
    // insert reports whether the URL was new; a repeated one keeps its first place in the order.
    if (cache.verifiedSet.insert(url).second)
        cache.verifiedOrder.emplace_back(url);
}

std::string DiskCache_VerifiedList(CONST_STRPTR separator)
{
    std::lock_guard<std::mutex> hold(cache.verifiedMutex);
    std::string out;
    // The separator follows every URL, the last one included: "a" and then "b" added with ";" give
    // "b;a;".
    for (auto it = cache.verifiedOrder.rbegin(); it != cache.verifiedOrder.rend(); ++it) {
        out += *it;
        out += separator ? separator : "";
    }
    return out;
}

std::vector<std::string> DiskCache_VerifiedURLs()
{
    std::lock_guard<std::mutex> hold(cache.verifiedMutex);
    return std::vector<std::string>(cache.verifiedOrder.rbegin(), cache.verifiedOrder.rend());
}

// ---- Entries ----

BOOL DiskCache_Lookup(CONST_STRPTR url, DiskCacheHit *hit)
{
    *hit = DiskCacheHit{};
    if (!url || !cache_on())
        return FALSE;
    const size_t length = std::strlen(url);
    std::string path = entry_path(url, length, FALSE);
    if (path.empty())
        return FALSE;
    // This shared lock is what the hit hands to the caller. While it is held, DiskCache_StoreEntry
    // cannot get its exclusive lock on the same entry.
    BPTR lock = Lock(path.c_str(), SHARED_LOCK);
    if (!lock)
        return FALSE;
    FileInfoBlock fib;
    DiskCacheComment c;
    // The parts run from left to right, so c is filled before its lengths are used. The sum is
    // made in 64 bits to avoid wrapping: URL 20, MIME 9 and body 1000 need a file of at least 1029
    // bytes.
    bool good = Examine(lock, &fib) && fib.fib_DirEntryType == ST_FILE && DiskCache_CommentValid(fib.fib_Comment, &c) &&
                c.dcc_URLLength == length &&
                fib.fib_Size >= int64_t(c.dcc_URLLength) + c.dcc_MimeLength + c.dcc_BodySize;
    if (good) {
        // Only a file that names this very URL is offered (a digest shared
        // by two URLs must not hand out the other one).
        BPTR second = DupLock(lock);
        // OpenFromLock consumes the lock it is given when it succeeds, hence the duplicate: the
        // original must outlive this check. If the opening fails, the duplicate is still ours to
        // release.
        BPTR file = second ? OpenFromLock(second) : 0;
        if (!file)
            UnLock(second);
        std::string stored(length, '\0');
        good = file && read_exact(file, stored.data(), ULONG(length)) && stored == url;
        Close(file);
    }
    if (!good) {
        UnLock(lock);
        return FALSE;
    }
    // From here the hit owns the lock, until DiskCache_ReleaseHit, DiskCache_OpenEntry or
    // DiskCache_StoreEntry takes it back.
    hit->dch_Lock = lock;
    hit->dch_Date = stamp_time(fib.fib_Date);
    hit->dch_Expiry = c.dcc_Expiry;
    return TRUE;
}

void DiskCache_ReleaseHit(DiskCacheHit *hit)
{
    if (!hit)
        return;
    UnLock(hit->dch_Lock);
    hit->dch_Lock = 0;
}

BOOL DiskCache_ServeDirectly(CONST_STRPTR url, int64_t expiry, int64_t now)
{
    // An entry is fresh only strictly before its expiry: with expiry 500 and now 500 the verified
    // list decides.
    return (now < expiry || DiskCache_IsVerified(url)) ? TRUE : FALSE;
}

DiskCacheVerdict DiskCache_Consult(CONST_STRPTR url, BOOL reload, BOOL postsForm, BOOL secure, int64_t now,
                                   DiskCacheHit *hit)
{
    *hit = DiskCacheHit{};
    // These cases return before the lookup, so the hit stays empty and holds no lock.
    if (reload || postsForm)
        return DISKCACHE_MISS;
    if (secure && Prefs_GetInt(PREF_SECURITY_NOSSLCACHE, 0))
        return DISKCACHE_MISS;
    if (!DiskCache_Lookup(url, hit))
        return DISKCACHE_MISS;
    if (DiskCache_ServeDirectly(url, hit->dch_Expiry, now)) {
        DiskCache_Count(DISKCACHE_FROM_CACHE);
        return DISKCACHE_SERVE;
    }
    // The hit keeps its lock here, so the caller can still open the old entry or pass the hit to
    // DiskCache_StoreEntry.
    return DISKCACHE_REVALIDATE;
}

BOOL DiskCache_OpenEntry(DiskCacheHit *hit, CONST_STRPTR url, DiskCacheFile *out)
{
    *out = DiskCacheFile{};
    BPTR lock = hit ? hit->dch_Lock : 0;
    // The lock is taken out of the hit at once, so the hit is used up whether or not the opening
    // succeeds.
    if (hit)
        hit->dch_Lock = 0;
    if (!lock || !url) {
        out->dcf_Error = ERROR_INVALID_LOCK;
        UnLock(lock);
        return FALSE;
    }
    // On success the file handle owns the lock and Close ends both; only the failure path unlocks
    // by itself.
    BPTR file = OpenFromLock(lock);
    if (!file) {
        out->dcf_Error = IoErr();
        UnLock(lock);
        return FALSE;
    }
    FileInfoBlock fib;
    DiskCacheComment c;
    if (!ExamineFH(file, &fib)) {
        // The error is fetched before Close, which could replace it.
        out->dcf_Error = IoErr();
        Close(file);
        return FALSE;
    }
    const size_t length = std::strlen(url);
    std::string stored;
    bool good = DiskCache_CommentValid(fib.fib_Comment, &c) && c.dcc_URLLength == length;
    if (good) {
        stored.resize(length);
        // Reading the URL and then the MIME type also moves the file position, leaving it at the
        // first byte of the body for DiskCache_ReadBody.
        good = read_exact(file, stored.data(), ULONG(length)) && stored == url;
    }
    if (good) {
        out->dcf_MimeType.resize(c.dcc_MimeLength);
        good = read_exact(file, out->dcf_MimeType.data(), c.dcc_MimeLength);
    }
    if (!good) {
        out->dcf_MimeType.clear();
        // An error of 0 with a FALSE result means the file opened but its contents did not fit the
        // URL or the comment.
        out->dcf_Error = 0;
        Close(file);
        return FALSE;
    }
    out->dcf_File = file;
    out->dcf_BodySize = c.dcc_BodySize;
    out->dcf_Remaining = c.dcc_BodySize;
    return TRUE;
}

LONG DiskCache_ReadBody(DiskCacheFile *file, APTR buffer, LONG size)
{
    if (!file || !file->dcf_File || size < 0)
        return -1;
    if (file->dcf_Remaining == 0 || size == 0)
        return 0;
    // Never asks for more than the comment promised, so bytes after the body are not delivered.
    // With 100 left and a buffer of 64, full reads return 64, then 36, then 0.
    LONG want = LONG(std::min<ULONG>(file->dcf_Remaining, ULONG(size)));
    LONG got = Read(file->dcf_File, buffer, want);
    // A file that ends while bytes are still owed is an error, not a normal end.
    if (got <= 0)
        return -1;
    file->dcf_Remaining -= ULONG(got);
    return got;
}

void DiskCache_CloseEntry(DiskCacheFile *file)
{
    if (!file)
        return;
    Close(file->dcf_File);
    file->dcf_File = 0;
}

std::string DiskCache_OpenErrorText(LONG error)
{
    char text[128];
    // The catalog line serves as the format and has to match the single int passed; a longer
    // result is cut to fit the buffer.
    std::snprintf(text, sizeof text, CatalogStrings[MSG_FAILED_TO_OPEN_CACHE], int(error));
    return text;
}

BOOL DiskCache_StoreEntry(const DiskCacheDocument *doc, DiskCacheHit *held)
{
    // Must come first: the caller's own shared lock would make the exclusive lock below fail. The
    // hit is released even when nothing is stored afterwards.
    DiskCache_ReleaseHit(held);
    if (!doc || !doc->dcd_URL || !doc->dcd_Data || !cache_on() || doc->dcd_PostsForm)
        return FALSE;
    if (doc->dcd_Secure && Prefs_GetInt(PREF_SECURITY_NOSSLCACHE, 0))
        return FALSE;
    CONST_STRPTR mime = doc->dcd_MimeType ? doc->dcd_MimeType : "";
    const size_t urlLength = std::strlen(doc->dcd_URL);
    const size_t mimeLength = std::strlen(mime);
    // A cut transfer is a failed one, never a cache entry; the comment's
    // 32-bit sizes bound what fits.
    if (mimeLength > DISKCACHE_MIME_MAX || uint64_t(urlLength) + mimeLength + doc->dcd_Length > 0xFFFFFFFFu ||
        (doc->dcd_Expected >= 0 && doc->dcd_Length < ULONG(doc->dcd_Expected)))
        return FALSE;
    // Counts each document that passed the checks, including one whose file cannot be written
    // afterwards.
    DiskCache_Count(DISKCACHE_STORED);

    std::string path = entry_path(doc->dcd_URL, urlLength, TRUE);
    if (path.empty())
        return FALSE;
    // The check number is passed as 0 because DiskCache_FormatComment works it out.
    DiskCacheComment numbers{0, clamp32(doc->dcd_Expires), doc->dcd_Length, ULONG(urlLength), ULONG(mimeLength)};
    char comment[DISKCACHE_COMMENT_LENGTH + 1];
    DiskCache_FormatComment(&numbers, comment);

    // An exclusive lock fails while a delivery holds the file: its reader
    // keeps the old entry whole.
    int64_t oldSize = 0;
    BPTR old = Lock(path.c_str(), EXCLUSIVE_LOCK);
    if (old) {
        FileInfoBlock fib;
        bool isFile = Examine(old, &fib) && fib.fib_DirEntryType == ST_FILE;
        oldSize = isFile ? fib.fib_Size : 0;
        // Let go before the file is opened for writing, since our own exclusive lock would stand
        // in the way.
        UnLock(old);
        if (!isFile)
            return FALSE;
    } else if (IoErr() != ERROR_OBJECT_NOT_FOUND) {
        return FALSE;
    }
    // Emptied first, so nothing of a longer old entry stays behind.
    BPTR file = Dos_OpenWithPermissions(path.c_str(), MODE_NEWFILE, kPrivateFile);
    if (!file)
        return FALSE;
    // The old entry is gone once the file has been emptied, so its size leaves the total now and a
    // later failure needs no correction. Replacing 1029 bytes by 2029 takes a total of 10000 to
    // 8971 and then to 11000.
    add_total(-oldSize);
    bool ok = write_all(file, doc->dcd_URL, ULONG(urlLength)) && write_all(file, mime, ULONG(mimeLength)) &&
              write_all(file, doc->dcd_Data, doc->dcd_Length);
    ok = Close(file) && ok;
    // The comment goes on only after everything is written and closed, because a valid comment is
    // what makes DiskCache_Lookup accept the file.
    ok = ok && SetComment(path.c_str(), comment);
    if (!ok) {
        DeleteFile(path.c_str());
        return FALSE;
    }
    add_total(int64_t(urlLength) + int64_t(mimeLength) + doc->dcd_Length);

    // The pruner's window gets the new total in units of 1024 bytes.
    CachePruner_TellWindow(3, MM_Pruner_Progress, IPTR(DiskCache_TotalSize() / 1024), 0);
    DiskCache_WriteSizeComment();
    // The document has just been stored, so it counts as verified and can be served past its
    // expiry.
    DiskCache_AddVerified(doc->dcd_URL);
    return TRUE;
}
