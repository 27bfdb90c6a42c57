/*
 * Answers a list of queries by overwriting each item's ti_Data in place, taking texts from
 * Socket_ErrorText and the thread's error number from Errno.
 */
#include "platform/bsdsocket/SocketBaseTags.h"

#include <cstring>

#include "platform/bsdsocket/Socket.h"

LONG SocketBaseTags(TagItem *tags)
{
    const TagItem *state = tags;
    LONG position = 0;
    while (TagItem *item = NextTagItem(&state)) {
        ++position;
        switch (item->ti_Tag) {
        case SBTQ_ERRNOTEXT:
            // The slot holds the number going in and the pointer coming out, so a list used again
            // needs its number stored anew.
            item->ti_Data = reinterpret_cast<IPTR>(Socket_ErrorText(static_cast<LONG>(item->ti_Data)));
            break;
        case SBTQ_ERRNO:
            item->ti_Data = static_cast<IPTR>(Errno());
            break;
        default:
            return position;
        }
    }
    return 0;
}

CONST_STRPTR Socket_ErrorText(LONG error)
{
    if (error == 0) return "";
    // strerrordesc_np gives the system's constant text (no locale, no
    // buffer), so the pointer may be kept.
    const char *text = strerrordesc_np(error);
    return text ? text : "Unknown error";
}
