#pragma once
// Base64 (RFC 4648, alphabet "A"-"Z", "a"-"z", "0"-"9", "+", "/", the last
// group padded with "="), for Basic credentials and the protected lines of
// the credential file. Any thread; no shared state.

#include <cstddef>
#include <string>

#include "platform/base/Types.h"

// The alphabet character of a 6-bit value (only the low 6 bits count).
[[nodiscard]] char Base64_Char(ULONG value);

// Writes the Base64 form of the zero-terminated text and a zero byte to
// output, which holds at least 4 * ((strlen(text) + 2) / 3) + 1 bytes.
// Returns the length written (without the zero). NULL text writes "".
ULONG Base64_Encode(CONST_STRPTR text, STRPTR output);

// The Base64 form of length bytes.
[[nodiscard]] std::string Base64_EncodeBytes(const void *bytes, size_t length);

// Decodes padded Base64 (no blanks or line breaks inside) into out. FALSE,
// out unspecified, for any other character, a bad length or bad padding.
[[nodiscard]] BOOL Base64_Decode(CONST_STRPTR text, std::string &out);
