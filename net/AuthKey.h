#pragma once
// The key that protects stored passwords: 32 random bytes made on first
// use and kept in a private file (mode 0600) beside the settings file,
// never built into the program. A protected text is
//   "{AES256GCM}" Base64(nonce (12 bytes) | ciphertext | tag (16 bytes))
// sealed with AES-256-GCM and bound to associated data (the entry it
// belongs to), so a line moved to another entry does not open.
//
// Threads: any task, one at a time per key record (callers hold the
// credential cache lock).

#include <string>

#include "platform/base/Types.h"

constexpr ULONG AUTHKEY_SIZE = 32;

// The tag that starts a protected text.
constexpr CONST_STRPTR AUTHKEY_TAG = "{AES256GCM}";

// The default key file name, in the drawer of the settings file.
constexpr CONST_STRPTR AUTHKEY_FILE_NAME = "Trevane.key";

// The key file beside a settings file path ("PROGDIR:Trevane.prefs" gives
// "PROGDIR:Trevane.key"). Any task.
[[nodiscard]] std::string AuthKey_PathBeside(CONST_STRPTR settingsPath);

// Reads the key of keyPath (a dos name) into key. When the file does not
// exist and create is TRUE a new random key is made and written (mode
// 0600). An existing file readable by others is made private again. FALSE
// when there is no key (missing and not created, or the file is not a key:
// wrong size) or the system's random source, the disk or the loading of
// the crypto library (platform/tls) failed.
[[nodiscard]] BOOL AuthKey_Load(CONST_STRPTR keyPath, BOOL create, UBYTE key[AUTHKEY_SIZE]);

// The protected form of plain (bound to associated). FALSE when the cipher
// failed or the crypto library cannot be loaded.
[[nodiscard]] BOOL AuthKey_Seal(const UBYTE key[AUTHKEY_SIZE], const std::string &plain,
                                const std::string &associated, std::string &sealed);

// TRUE when text starts with AUTHKEY_TAG.
[[nodiscard]] BOOL AuthKey_IsSealed(CONST_STRPTR text);

// Opens a protected text into plain. FALSE when it is not well formed, or
// the key or associated data do not match (damaged or moved), or the crypto
// library cannot be loaded.
[[nodiscard]] BOOL AuthKey_Open(const UBYTE key[AUTHKEY_SIZE], CONST_STRPTR sealed, const std::string &associated,
                                std::string &plain);
