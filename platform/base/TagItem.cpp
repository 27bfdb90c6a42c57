/*
 * Walks tag lists for the lookups below, which see user items and never control items. The
 * position is kept in the caller's state, which becomes null at the end, so further calls keep
 * answering null.
 */
#include "platform/base/TagItem.h"

TagItem *TagItem_Next(const TagItem **state)
{
    const TagItem *item = *state;
    while (item) {
        switch (item->ti_Tag) {
        case TAG_DONE:
            *state = nullptr;
            return nullptr;
        case TAG_IGNORE:
            ++item;
            break;
        case TAG_MORE:
            // A null continuation ends the loop like TAG_DONE.
            item = reinterpret_cast<const TagItem *>(item->ti_Data);
            break;
        case TAG_SKIP:
            // With data 2 this moves 3 items on: itself and two more.
            item += 1 + item->ti_Data;
            break;
        default:
            *state = item + 1;
            return const_cast<TagItem *>(item);
        }
    }
    *state = nullptr;
    return nullptr;
}

TagItem *FindTagItem(Tag tag, const TagItem *list)
{
    const TagItem *state = list;
    while (TagItem *item = NextTagItem(&state))
        if (item->ti_Tag == tag)
            return item;
    return nullptr;
}

IPTR GetTagData(Tag tag, IPTR def, const TagItem *list)
{
    TagItem *item = FindTagItem(tag, list);
    // An item whose data is 0 answers 0, not def.
    return item ? item->ti_Data : def;
}

ULONG CountTagItems(const TagItem *list)
{
    ULONG n = 0;
    const TagItem *state = list;
    while (NextTagItem(&state))
        ++n;
    return n;
}
