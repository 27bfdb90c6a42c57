#pragma once
// Formatted output with the dos conversions. Arguments are an array of
// words (IPTR), one per conversion (two for none: "*" width is not taken).
// Conversions: %s (text, NULL prints nothing), %c/%lc (one byte), %d/%ld,
// %u/%lu, %x/%lx, %X/%lX, %%. Flags "-" (left), "0" (zero fill), width and
// ".precision" (most characters of %s; least digits of a number). Without
// "l" a number is the low 32 bits of its word (signed for %d); with "l" the
// whole word (a LONG passed as a word is sign-extended, as FPrintf does).
// Any thread may call these.

#include <string>
#include <type_traits>

#include "platform/base/Types.h"

// Formats into a file; returns the number of bytes written, -1 on error.
LONG VFPrintf(BPTR file, CONST_STRPTR format, const IPTR *argv);

// Appends the formatted text to out; returns the number of bytes added.
LONG Dos_VFormat(std::string &out, CONST_STRPTR format, const IPTR *argv);

// Formats into buffer (size with the zero); the text is cut at size - 1.
// Returns the full length the text needed (as snprintf does).
LONG Dos_VSNFormat(STRPTR buffer, ULONG size, CONST_STRPTR format, const IPTR *argv);

namespace dos_detail {
template <typename T>
IPTR to_word(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<IPTR>(value);
    else if constexpr (std::is_signed_v<T>)
        return static_cast<IPTR>(static_cast<SIPTR>(value));
    else
        return static_cast<IPTR>(value);
}
}  // namespace dos_detail

// FPrintf(file, "%s=%ld\n", name, value): each argument becomes one word.
template <typename... Args>
LONG FPrintf(BPTR file, CONST_STRPTR format, Args... args)
{
    const IPTR argv[sizeof...(Args) + 1] = {dos_detail::to_word(args)..., 0};
    return VFPrintf(file, format, argv);
}
