#pragma once
// WaitSelect: waits for sockets and for the calling task's signals at once.
//
// Descriptor sets are a type of our own, bsdsocket::fd_set, that holds any
// descriptor number (there is no FD_SETSIZE). FD_ZERO, FD_SET, FD_CLR and
// FD_ISSET work on it; this header replaces the C library's macros of those
// names, so a file that includes it cannot use the C library's select.
//
// Threads: any thread may call; a set belongs to its caller. WaitSelect
// waits for the signals of the calling task (platform/exec).

#include <cstdint>
#include <sys/time.h>
#include <vector>

#include "platform/base/Types.h"

namespace bsdsocket {

// A set of descriptor numbers. Starts empty; grows as numbers are added.
// Copying copies the set.
struct fd_set {
    std::vector<uint64_t> words;  // bit n % 64 of word n / 64 is descriptor n
};

}  // namespace bsdsocket

#undef FD_ZERO
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET

// Empties the set (its storage is kept for the next use).
inline void FD_ZERO(bsdsocket::fd_set *set)
{
    set->words.clear();
}

// Adds descriptor fd; a negative fd is ignored.
inline void FD_SET(LONG fd, bsdsocket::fd_set *set)
{
    if (fd < 0) return;
    size_t word = static_cast<size_t>(fd) / 64;
    if (word >= set->words.size()) set->words.resize(word + 1, 0);
    set->words[word] |= uint64_t(1) << (fd % 64);
}

// Removes descriptor fd.
inline void FD_CLR(LONG fd, bsdsocket::fd_set *set)
{
    if (fd < 0) return;
    size_t word = static_cast<size_t>(fd) / 64;
    if (word < set->words.size()) set->words[word] &= ~(uint64_t(1) << (fd % 64));
}

// TRUE when descriptor fd is in the set.
inline BOOL FD_ISSET(LONG fd, const bsdsocket::fd_set *set)
{
    if (fd < 0) return FALSE;
    size_t word = static_cast<size_t>(fd) / 64;
    return word < set->words.size() && (set->words[word] >> (fd % 64) & 1) ? TRUE : FALSE;
}

// Waits until a descriptor below nfds in readfds is readable, one in
// writefds writable, one in exceptfds has urgent (out-of-band) data, a
// signal of *signals arrives for the calling task, or the time-out passes.
// Any set may be NULL; timeout NULL waits without limit, {0, 0} only looks.
// signals may be NULL (no signals).
//
// Returns the number of descriptors ready, counted once per set they are in
// (0 after a time-out or when only signals came), and leaves in each set
// only the descriptors that are ready. A descriptor whose link failed or
// was closed by the peer counts as readable; one whose connect failed as
// writable. On return *signals holds the signals of its mask that arrived
// (they are cleared in the task).
//
// -1 on an error, with Errno: EBADF when a descriptor in a set is not open
// (the sets are then left as they were), EINVAL for a negative time-out or
// nfds, or the system's poll error. Signals that arrived are still reported
// in *signals. An interrupted wait (EINTR) is resumed for the time left.
LONG WaitSelect(LONG nfds, bsdsocket::fd_set *readfds, bsdsocket::fd_set *writefds, bsdsocket::fd_set *exceptfds,
                struct timeval *timeout, ULONG *signals);
