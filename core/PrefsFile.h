#pragma once
// The settings file: the store written as one binary, big-endian file
// (default "PROGDIR:Trevane.prefs"), its data bytes scrambled, with a
// version trailer the system's version command finds.
//
//   0   magic 0x5452B200
//   4   N, the number of items
//   8   the scrambler seed
//   12  N items: identifier (4), length L (4, at most 1024), L data bytes,
//       each XOR the low 8 bits of the next scrambler value (one stream
//       over all items' data in file order)
//   then "$VER" and ": Trevane_Prefs 3.3.123 (2.4.2002)", no zero
//
// The file is private (mode 0600). It is written to path + ".new", which
// is synced and replaces the file in one step only when it is complete; the
// file it replaces becomes path + ".bak" (Dos_ReplaceFile).
//
// Thread: main task only.

#include "platform/base/Types.h"

constexpr ULONG PREFS_FILE_MAGIC = 0x5452B200;

/// The default path of the settings file.
constexpr CONST_STRPTR PREFS_FILE_DEFAULT_PATH = "PROGDIR:Trevane.prefs";

/// Results of Prefs_ReadFile.
constexpr LONG PREFS_READ_OK = 0;
constexpr LONG PREFS_READ_CANNOT_OPEN = -1;  // missing or unreadable; the store is unchanged
constexpr LONG PREFS_READ_NOT_PREFS = -2;    // wrong magic; the store is unchanged
constexpr LONG PREFS_READ_DAMAGED = -3;      // cut short, a bad length, no trailer, or out of
                                             // memory: the items before the damage were taken

/// The scrambler: a 31-bit linear congruential generator of our own.
struct PrefsScrambler {
    LONG state;
};
/// Seeds: the state becomes the seed minus the fixed offset.
void PrefsScrambler_Seed(PrefsScrambler *scrambler, ULONG seed);
/// The next value (0..0x7FFFFFFF); the state moves on.
ULONG PrefsScrambler_Next(PrefsScrambler *scrambler);

/// Reads the file into the store: each item replaces the store's item of
/// its identifier, in file order. Items are checked whole before any is
/// stored; reading stops at the first damage and nothing from there on is
/// stored. After a read whose magic was right (also a damaged one) the
/// settings of older versions are upgraded and the User-Agent rebuilt.
/// Returns one of the PREFS_READ_ results. Every call, even a failing one,
/// allows Prefs_WriteFile from then on.
LONG Prefs_ReadFile(CONST_STRPTR path);

/// Writes the store in store order. Returns 0, also when nothing was
/// written because no read was attempted since Prefs_Init (a start that
/// failed early never replaces the user's file with defaults); -1 when the
/// new file could not be written or put in place (the previous file is
/// then still under path).
LONG Prefs_WriteFile(CONST_STRPTR path);

/// Prefs_ReadFile; after a read that stored items, Prefs_CacheGlobals. A
/// damaged file is kept aside as path + ".damaged" (DamagedFile_KeepAside:
/// reported once in the error log and on standard error) and also reported
/// through the hooks, so a later save neither replaces it nor pushes the
/// ".bak" out. In every case then
/// Prefs_CreateCacheDir and the proxy settings are read. Returns 0 when the
/// file was read whole, -1 otherwise.
LONG Prefs_Load(CONST_STRPTR path);

/// Prefs_WriteFile. Returns 0 or -1.
LONG Prefs_Save(CONST_STRPTR path);

/// The points of a write at which the test hook is asked.
enum PrefsWriteStage {
    PREFS_WRITE_ITEM,       // after item `index` went into the new file
    PREFS_WRITE_COMPLETE,   // the new file is complete and closed, not yet in place
};

/// For tests: called at each stage of Prefs_WriteFile; returning FALSE
/// makes the write fail there as a disk error would. NULL removes it.
void Prefs_SetWriteFaultHook(BOOL (*hook)(PrefsWriteStage stage, ULONG index));
