/*
 * Calls a hook's entry; a null hook also answers 0.
 */
#include "platform/base/Hook.h"

IPTR CallHookPkt(Hook *hook, APTR object, APTR message)
{
    if (!hook || !hook->h_Entry)
        return 0;
    return hook->h_Entry(hook, object, message);
}
