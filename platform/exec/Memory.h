#pragma once
// Memory: allocation from the C heap with the platform's flags, and the
// figures of free memory. All memory is alike here: the kind flags (PUBLIC,
// CHIP, FAST) are accepted and change nothing. When an allocation fails the
// low-memory handlers (MemHandler.h) run and it is tried again.
// Any thread may call these.

#include "platform/base/Types.h"

// Allocation flags (values of our own).
constexpr ULONG MEMF_ANY = 0;
constexpr ULONG MEMF_PUBLIC = 0x0100;
constexpr ULONG MEMF_CHIP = 0x0200;
constexpr ULONG MEMF_FAST = 0x0400;
constexpr ULONG MEMF_CLEAR = 0x1000;          // zero the memory
constexpr ULONG MEMF_LARGEST = 0x2000;        // AvailMem: the largest block
constexpr ULONG MEMF_TOTAL = 0x4000;          // AvailMem: all memory, free or not
constexpr ULONG MEMF_SEM_PROTECTED = 0x8000;  // CreatePool: the pool locks itself

// size bytes (16-byte aligned), zeroed with MEMF_CLEAR; NULL when size is 0
// or memory is out even after the low-memory handlers ran. Free with FreeVec.
[[nodiscard]] APTR AllocVec(IPTR size, ULONG flags);
// NULL is ignored.
void FreeVec(APTR memory);

// Copies size bytes; the areas may overlap.
void CopyMem(CONST_APTR source, APTR destination, IPTR size);

// Free memory in bytes, from /proc/meminfo: MemAvailable for MEMF_ANY and
// MEMF_LARGEST (the system has no fragmentation figure of its own), MemTotal
// with MEMF_TOTAL. The kind flags are ignored. 0 when the figures cannot be
// read. A word wide, so figures past 4 GB are not cut.
[[nodiscard]] IPTR AvailMem(ULONG flags);

// The kind of memory at address: every non-NULL address is MEMF_PUBLIC |
// MEMF_CHIP | MEMF_FAST (every buffer can be drawn from directly); 0 for NULL.
[[nodiscard]] ULONG TypeOfMem(CONST_APTR address);
