#pragma once
// Small blocks of the property lists (lists and their nodes) and of the
// script objects from pages of their own: a block takes its size rounded up to 8 bytes and nothing
// besides, where the C library's allocator adds a header and rounds to 16
// (a 34-byte node took 48 bytes, a 64-byte list 80). A freed block goes on
// the free list of its size and is the next block of that size given out;
// pages stay for the program's life. Larger sizes go to the C library.
//
// Main task only (as every script object).

#include <cstddef>

// A block of `size` bytes, uninitialised; NULL when memory is short.
[[nodiscard]] void *JSSlab_Alloc(size_t size);
// Gives back a block of JSSlab_Alloc with the size it was asked with. NULL
// is ignored.
void JSSlab_Free(void *block, size_t size);
// The same for script objects (the object system's allocator of their
// class): sizes rounded to 16 and blocks aligned to 16, from pages of their
// own.
[[nodiscard]] void *JSSlab_AllocObject(size_t size);
void JSSlab_FreeObject(void *block, size_t size);
// Bytes of blocks given out and not given back (for tests).
size_t JSSlab_InUse();
