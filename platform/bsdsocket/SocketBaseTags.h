#pragma once
// Queries of the socket library by tag list, and the texts of its error
// numbers.
//
// Threads: any thread may call; the texts are constant (never freed, never
// rewritten), so they may be kept and passed to other threads.

#include "platform/base/TagItem.h"
#include "platform/base/Types.h"

// Tags of SocketBaseTags (values of our own, in 0x80B5xxxx).
// In: ti_Data holds an error number; out: ti_Data holds its text
// (CONST_STRPTR, see Socket_ErrorText).
constexpr Tag SBTQ_ERRNOTEXT = static_cast<Tag>(0x80B50001u);
// Out: ti_Data holds the calling thread's Errno().
constexpr Tag SBTQ_ERRNO = static_cast<Tag>(0x80B50002u);

// Answers every query of the list in place (TAG_IGNORE, TAG_MORE and
// TAG_SKIP as in any tag list). Returns 0 when every tag was known, else
// the position (1 = first user item) of the first unknown tag; the items
// before it are answered, the rest left alone. NULL is an empty list.
LONG SocketBaseTags(TagItem *tags);

// The text of a socket error number (a system errno value), e.g.
// "Connection refused"; "Unknown error" for a number the system does not
// name; "" for 0. Never NULL.
[[nodiscard]] CONST_STRPTR Socket_ErrorText(LONG error);
