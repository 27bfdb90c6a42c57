#pragma once
// The page elements the dispatcher makes itself: layout groups (the body,
// table cells), breaks, DIV markers, rules and links, each with
// MA_Layout_Doc = the document. NULL when the object cannot be made (the
// dispatcher then adds nothing and goes on).
//
// Main task only.

#include "document/HTMLDoc.h"
#include "platform/base/TagItem.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

// A LayoutGroupClass object with the tags.
[[nodiscard]] Object *HTMLElement_NewGroupA(HTMLDoc *doc, const TagItem *tags);
template <typename... Args>
[[nodiscard]] Object *HTMLElement_NewGroup(HTMLDoc *doc, Args... tags)
{
    intuition_detail::TagBuffer<Args...> buffer(tags...);
    return HTMLElement_NewGroupA(doc, buffer.items);
}

// A break of flow kind 3, 4 or 5; height HTMLPARSE_NOHEIGHT (-1) and align
// HTMLPARSE_NOALIGN (-2) leave those attributes out.
[[nodiscard]] Object *HTMLElement_NewBreak(HTMLDoc *doc, LONG kind, LONG height, LONG align, BOOL clearLeft,
                                           BOOL clearRight);
// A DIV marker (block start) with the alignment.
[[nodiscard]] Object *HTMLElement_NewDiv(HTMLDoc *doc, LONG align);
// A rule (HR): width text (pixels or percent, or NULL), size, no-shade,
// first and second colour, and the inner top and bottom spacing.
[[nodiscard]] Object *HTMLElement_NewRule(HTMLDoc *doc, CONST_STRPTR width, LONG size, BOOL noShade, ULONG color1,
                                          ULONG color2, LONG spacing);

// What a link is made with; the texts are copied by the link.
struct HTMLLinkSpec {
    CONST_STRPTR href;    // resolved, or NULL for a named anchor
    CONST_STRPTR name;
    CONST_STRPTR title;
    CONST_STRPTR target;
    ULONG visited;        // visit time, 0 not visited
    CONST_STRPTR accessKey;
};
[[nodiscard]] Object *HTMLElement_NewLink(HTMLDoc *doc, const HTMLLinkSpec *spec);
