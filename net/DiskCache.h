#pragma once
// The disk cache: finished documents in the cache drawer (PREF_CACHE_DIR,
// "PROGDIR:Cache"), one file per URL, served on later visits.
//
// Layout of the drawer:
//   "Global.1"   the index: "$VER: TrevaneGlobalCache 2.0\n", the time of
//                the last prune as "%08lX\n", then six "%08X" counters (no
//                line end); its file comment is the total size as "%08X".
//   "CIX_%02lx"  256 drawers named by the first byte of the URL's digest
//                (Digest_Compute of the URL's bytes), made on first need.
//   one file per URL in them, named by the other 15 digest bytes, each as
//   'A' + high nibble, 'A' + low nibble (30 letters A-P). Contents: the URL,
//   the MIME type, the body, without separators. Comment: 40 characters,
//   "%08X" x 5: check, expiry, body size, URL length, MIME length, where
//   check = body ^ (URL length & 0xFFFF) ^ (MIME length & 0xFFFF) ^ expiry.
//   The file's date (when it was written) is the If-Modified-Since date.
// Drawers are made 0700, files 0600. Every path is absolute: nothing here
// changes a current directory.
//
// Times are program time (core/Time.h); the files keep them as unsigned
// 32-bit numbers.
//
// Threads: the network server reads and stores entries; the pruner task
// ("T's Cache Cutter", net/CachePruner.h) scans the same drawers; the main
// task reads and writes the index at start-up and shut-down. The counters,
// the total size and the prune time are atomics; the drawer locks, the
// verified list and the index file are each under a mutex of this module.
// Every function may be called from any task unless it says otherwise.
//
// How the network server uses it (one connection, URL key `url`):
//   first step of http/https:  DiskCache_Count(DISKCACHE_TOTAL_HITS), then
//       DiskCache_Consult: SERVE -> DiskCache_OpenEntry and deliver the body
//       with DiskCache_ReadBody; REVALIDATE -> keep the hit (its lock in the
//       connection's cache lock, its date for If-Modified-Since) and ask the
//       server; MISS -> ask the server.
//   answer 304 with a hit:  DiskCache_Count(DISKCACHE_VERIFIED_OK),
//       DiskCache_AddVerified, DiskCache_OpenEntry.
//   any other answer with a hit:  DiskCache_Count(DISKCACHE_NOT_VERIFIED),
//       DiskCache_ReleaseHit.
//   transfer complete and cacheable:  DiskCache_StoreEntry.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Types.h"

constexpr const char DISKCACHE_INDEX_NAME[] = "Global.1";
constexpr ULONG DISKCACHE_VERSION = 2;
constexpr ULONG DISKCACHE_DIR_COUNT = 256;
constexpr ULONG DISKCACHE_NAME_LENGTH = 30;     // letters of a cache file's name
constexpr ULONG DISKCACHE_COMMENT_LENGTH = 40;  // characters of a cache file's comment
constexpr ULONG DISKCACHE_MIME_MAX = 127;       // longest MIME type of a valid entry

// The six counters of the index, in file order.
enum DiskCacheCounter : ULONG {
    DISKCACHE_TOTAL_HITS = 0,    // every http, https, gopher and wais request
    DISKCACHE_FROM_CACHE = 1,    // copies served without asking the server
    DISKCACHE_VERIFIED_OK = 2,   // 304 answers
    DISKCACHE_NOT_VERIFIED = 3,  // other answers to requests that had a copy
    DISKCACHE_CARRIED = 4,       // read and written back unchanged
    DISKCACHE_STORED = 5,        // stores after a fetch
    DISKCACHE_COUNTER_COUNT = 6,
};

// The five numbers of a cache file's comment.
struct DiskCacheComment {
    ULONG dcc_Check;
    ULONG dcc_Expiry;      // seconds since 1970, 0 when the answer had no Expires
    ULONG dcc_BodySize;
    ULONG dcc_URLLength;
    ULONG dcc_MimeLength;
};

// A cache file found for a URL. dch_Lock is a shared dos lock on it (the
// connection's "cache lock"), 0 when none; it stays the holder's until
// DiskCache_OpenEntry takes it or DiskCache_ReleaseHit frees it.
struct DiskCacheHit {
    BPTR dch_Lock = 0;
    int64_t dch_Date = 0;    // when the file was written (If-Modified-Since), program time
    int64_t dch_Expiry = 0;  // the answer's Expires, program time; 0 none
};

// A cache file open for delivery: positioned at the body.
struct DiskCacheFile {
    BPTR dcf_File = 0;        // owned; DiskCache_CloseEntry closes it
    ULONG dcf_BodySize = 0;   // becomes the connection's expected length
    ULONG dcf_Remaining = 0;  // body bytes not read yet
    std::string dcf_MimeType;
    LONG dcf_Error = 0;       // after a failed open: the dos error (0 when the contents were bad)
};

// A finished document to store. Texts and data stay the caller's.
struct DiskCacheDocument {
    CONST_STRPTR dcd_URL = nullptr;       // the URL key
    CONST_STRPTR dcd_MimeType = nullptr;  // NULL counts as ""
    CONST_APTR dcd_Data = nullptr;        // the memory buffer; NULL: saved only to a file, not stored
    ULONG dcd_Length = 0;                 // bytes received
    LONG dcd_Expected = -1;               // the announced length, -1 unknown
    int64_t dcd_Expires = 0;              // program time, 0 none
    BOOL dcd_PostsForm = FALSE;           // the request posted a form body: not stored
    BOOL dcd_Secure = FALSE;              // https: not stored while PREF_SECURITY_NOSSLCACHE is on
};

// What DiskCache_Consult decided.
enum DiskCacheVerdict : LONG {
    DISKCACHE_MISS = 0,        // no usable copy: fetch normally
    DISKCACHE_REVALIDATE = 1,  // a copy to ask about (If-Modified-Since with the hit's date)
    DISKCACHE_SERVE = 2,       // serve the copy without asking (counted "from cache")
};

// ---- Pure helpers (tables in the tests) ----

/// The check number of a comment.
[[nodiscard]] ULONG DiskCache_CheckNumber(ULONG bodySize, ULONG urlLength, ULONG mimeLength, ULONG expiry);
/// The 40-character comment text (out holds 41 bytes) of the numbers; the
/// check is computed here, dcc_Check is not read.
void DiskCache_FormatComment(const DiskCacheComment *comment, char *out);
/// How many of the five 8-digit hexadecimal numbers the text gives, from its
/// start (0-5); fills out with them.
[[nodiscard]] ULONG DiskCache_ParseComment(CONST_STRPTR text, DiskCacheComment *out);
/// TRUE when the comment makes a valid entry: exactly 40 characters, five
/// numbers, the right check, a MIME length of at most 127.
[[nodiscard]] BOOL DiskCache_CommentValid(CONST_STRPTR text, DiskCacheComment *out);
/// The 30-letter file name (name holds 31 bytes) of a 16-byte digest.
void DiskCache_DigestToName(const UBYTE *digest, STRPTR name);
/// The drawer name "CIX_%02lx" of a digest's first byte (name holds 7 bytes).
void DiskCache_DirName(UBYTE digestByte, STRPTR name);
/// The drawer and file name of a URL, "CIX_xx/<30 letters>". "" when the
/// digest cannot be computed.
[[nodiscard]] std::string DiskCache_EntryName(CONST_STRPTR url);

// ---- Life ----

/// Makes the verified list (start-up). FALSE when memory is short.
/// Main task.
[[nodiscard]] BOOL DiskCache_CreatePool();
/// Forgets the verified list (shut-down). Main task.
void DiskCache_DeletePool();
/// The start-up routine sets this once every step of the start succeeded;
/// only then does DiskCache_Shutdown write the index.
void DiskCache_SetStartupComplete(BOOL complete);
/// Shut-down: stops a running pruner (Ctrl-C every 2 ticks until it let go
/// of its lock), releases the drawer locks, writes the index when the
/// start-up had completed. Main task.
void DiskCache_Shutdown();

// ---- The index ----

/// Reads "Global.1" of the cache drawer: line 2 the prune time, line 3 the
/// six counters, then the size from its comment. The values are taken only
/// when the whole file is well formed; a missing, short or damaged file
/// leaves them as they were (0 at start-up). TRUE when taken. Main task.
BOOL DiskCache_ReadIndex();
BOOL DiskCache_ReadIndexFile(CONST_STRPTR path);
/// Writes "Global.1" (0600) as "Global.1.new", puts it in place whole, then
/// sets its size comment. FALSE when it could not be written whole (the old
/// file then stays). Any task (under the index mutex).
BOOL DiskCache_WriteIndex();
BOOL DiskCache_WriteIndexFile(CONST_STRPTR path);
/// Sets "Global.1"'s comment to the total size. FALSE when it cannot be set
/// (no index file yet).
BOOL DiskCache_WriteSizeComment();

/// The counters, the total size of the cache files in bytes, the time of
/// the last prune (program time).
void DiskCache_Count(DiskCacheCounter counter);
[[nodiscard]] ULONG DiskCache_GetCounter(DiskCacheCounter counter);
void DiskCache_SetCounter(DiskCacheCounter counter, ULONG value);
[[nodiscard]] int64_t DiskCache_TotalSize();
void DiskCache_SetTotalSize(int64_t bytes);
[[nodiscard]] int64_t DiskCache_PruneTime();
void DiskCache_SetPruneTime(int64_t time);

// ---- Drawers ----

/// The absolute Linux path of drawer "CIX_xx" for the digest byte into
/// path. The drawer is kept locked until shut-down; with create TRUE a
/// missing one is made (0700). FALSE when it does not exist and cannot (or
/// need not) be made, or the cache drawer cannot be resolved.
[[nodiscard]] BOOL DiskCache_EnterDir(UBYTE digestByte, BOOL create, std::string &path);
/// Releases every drawer lock (shut-down; also when the drawer setting
/// changed, the next EnterDir takes new ones).
void DiskCache_ReleaseDirs();

// ---- The verified list ----

/// 1 when the copy of url may be served without asking: offline, verify
/// mode 2 (never), or url verified in this session (same bytes).
[[nodiscard]] BOOL DiskCache_IsVerified(CONST_STRPTR url);
/// Remembers url as verified, unless verify mode is 1 (every time), the disk
/// cache is off or the list does not exist.
void DiskCache_AddVerified(CONST_STRPTR url);
/// The verified URLs, newest first, each followed by separator (NULL: none
/// between them). Returns a copy.
[[nodiscard]] std::string DiskCache_VerifiedList(CONST_STRPTR separator);
/// The verified URLs one by one, newest first (about:verifylist). Returns a
/// copy; empty when none was verified or the list does not exist.
[[nodiscard]] std::vector<std::string> DiskCache_VerifiedURLs();

// ---- Entries (network server) ----

/// Looks up the cache file of url. FALSE when the disk cache is off
/// (PREF_CACHE_DISKSIZE 0), there is none, or it is not a valid entry for
/// this very URL (comment rules, stored URL equal to url): a damaged or
/// foreign file is never offered. TRUE with hit filled (its lock held).
[[nodiscard]] BOOL DiskCache_Lookup(CONST_STRPTR url, DiskCacheHit *hit);
/// Releases a hit's lock (0 is fine).
void DiskCache_ReleaseHit(DiskCacheHit *hit);
/// now < expiry, or DiskCache_IsVerified(url).
[[nodiscard]] BOOL DiskCache_ServeDirectly(CONST_STRPTR url, int64_t expiry, int64_t now);
/// The first step's decision for an http or https request: no look-up for a
/// reload, a posted form, or a secure URL while PREF_SECURITY_NOSSLCACHE is
/// on; otherwise DiskCache_Lookup, and SERVE (counting "from cache") when
/// DiskCache_ServeDirectly allows it. hit is filled for SERVE and
/// REVALIDATE (lock held), cleared for MISS.
[[nodiscard]] DiskCacheVerdict DiskCache_Consult(CONST_STRPTR url, BOOL reload, BOOL postsForm, BOOL secure,
                                                 int64_t now, DiskCacheHit *hit);
/// Opens the hit's file for delivery (the lock passes to the file; hit's
/// lock is 0 afterwards, also on failure). Checks the comment, that the
/// stored URL equals url, and reads the MIME type. FALSE with dcf_Error set
/// when the file cannot be opened or is not valid; the transfer then fails
/// with DiskCache_OpenErrorText.
[[nodiscard]] BOOL DiskCache_OpenEntry(DiskCacheHit *hit, CONST_STRPTR url, DiskCacheFile *file);
/// Reads body bytes: the count (0 once the whole body was read), or -1 on
/// a read error or when the file ends before the body does (the transfer
/// failed).
LONG DiskCache_ReadBody(DiskCacheFile *file, APTR buffer, LONG size);
/// Closes the file (0 is fine).
void DiskCache_CloseEntry(DiskCacheFile *file);
/// "failed to open cache file (%d)" with the error.
[[nodiscard]] std::string DiskCache_OpenErrorText(LONG error);

/// Stores a finished document: nothing without a memory buffer, with the
/// disk cache off, for a posted form, a secure document with NOSSLCACHE on,
/// a MIME type longer than 127, or fewer bytes than announced. An old file
/// of the URL is replaced (emptied first); while another delivery has it
/// open it is kept as it is. held, when not NULL, is the caller's hit for
/// this URL and is released first. Afterwards the total grows, the pruner
/// window hears the new size, "Global.1"'s size comment is rewritten and the
/// URL counts as verified. TRUE when the file was written whole; a failed
/// write removes the file. Network server.
BOOL DiskCache_StoreEntry(const DiskCacheDocument *document, DiskCacheHit *held);
