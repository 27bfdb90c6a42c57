#pragma once
// The support library's 16-byte digest: MD5 of the bytes. It depends only on
// the bytes, so it stays the same between runs (the disk cache names its
// files by it). Not used for anything secret.
// Any thread may call it.

#include <cstddef>

#include "platform/base/Types.h"

constexpr size_t DIGEST_SIZE = 16;

// Writes the digest of length bytes at buffer into result (16 bytes).
// A NULL buffer is allowed with length 0. Returns 1, or 0 when result is
// NULL or the digest could not be computed (result then unchanged).
[[nodiscard]] LONG Digest_Compute(CONST_APTR buffer, size_t length, UBYTE *result);
