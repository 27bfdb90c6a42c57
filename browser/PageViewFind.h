#pragma once
// Finding text in a page view: the text runs of the document and of every
// layout group inside it (table cells, nested groups), in document order.
// A match is marked in the line piece that holds it (drawn as a pressed
// link) and scrolled into view, about a third down the view.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

// Where the last match was: the run's place in document order and the
// character in it; run -1 before the first search.
struct PageFindPosition {
    LONG run = -1;
    LONG offset = 0;
};

/// Finds text after *at (backward: before it), case ignored (Latin-1)
/// unless caseSensitive, within one text run. TRUE with *at moved to the
/// match; FALSE when there is none further (*at is then reset, so the next
/// search starts at the top or bottom again). The mark of the match before
/// is taken away either way.
BOOL PageView_Find(Object *view, CONST_STRPTR text, BOOL caseSensitive, BOOL backward, PageFindPosition *at);
