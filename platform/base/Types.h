#pragma once
// The basic integer, pointer and text types the whole program is written in.
// A "word" of a method message or tag list is IPTR: an unsigned integer as
// wide as a pointer, so pointers and numbers travel in the same slot.

#include <cstddef>
#include <cstdint>

using IPTR = uintptr_t;
using SIPTR = intptr_t;
using ULONG = uint32_t;
using LONG = int32_t;
using UWORD = uint16_t;
using WORD = int16_t;
using UBYTE = uint8_t;
using BYTE = int8_t;
using BOOL = int32_t;
using APTR = void *;
using CONST_APTR = const void *;
using STRPTR = char *;
using CONST_STRPTR = const char *;
using TEXT = char;
using BPTR = IPTR;  // a file or lock handle; 0 is none

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Builds an attribute or method identifier from a 32-bit number as the
// program writes them (0x851bc766), kept as a word.
constexpr IPTR MakeId(uint32_t value) { return static_cast<IPTR>(value); }
