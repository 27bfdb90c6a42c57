#pragma once
// Tag lists: arrays of {tag, data} words ended by TAG_DONE. TAG_IGNORE skips
// one item, TAG_MORE continues in another list (its data), TAG_SKIP skips
// its own item plus the number of items in its data.
// Any thread may call these; they only read the lists.

#include "platform/base/Types.h"

using Tag = IPTR;

struct TagItem {
    Tag ti_Tag;
    IPTR ti_Data;
};

constexpr Tag TAG_DONE = 0;
constexpr Tag TAG_END = TAG_DONE;
constexpr Tag TAG_IGNORE = 0x10;
constexpr Tag TAG_MORE = 0x11;
constexpr Tag TAG_SKIP = 0x12;
// Tags of programs and the toolkit have this bit set; values below are the
// tag list's own control items.
constexpr Tag TAG_USER = static_cast<Tag>(0x80000000u);

// The whole walk of NextTagItem, control items included.
TagItem *TagItem_Next(const TagItem **state);

// Returns the next user item after *state and advances it; NULL at the end.
// Start with *state pointing at the first item of the list (or NULL).
// Inline for the common case, a user item next: every object creation and
// attribute change walks its tag lists through here.
inline TagItem *NextTagItem(const TagItem **state)
{
    const TagItem *item = *state;
    if (item && item->ti_Tag > TAG_SKIP) {
        *state = item + 1;
        return const_cast<TagItem *>(item);
    }
    return TagItem_Next(state);
}

// The first user item with this tag, or NULL.
TagItem *FindTagItem(Tag tag, const TagItem *list);

// The data of the first item with this tag, or def when there is none.
IPTR GetTagData(Tag tag, IPTR def, const TagItem *list);

// Number of user items reachable from list (following TAG_MORE).
ULONG CountTagItems(const TagItem *list);
