// Finding text in a page view.

#include "browser/PageViewFind.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "browser/PageViewClass.h"
#include "document/HTMLDoc.h"
#include "document/LayoutGroupClass.h"
#include "platform/base/Latin1.h"
#include "platform/graphics/TextFont.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/VirtgroupClass.h"

namespace {

// One stretch of text and the layout group that holds it. A run's index in the vector is what
// PageFindPosition keeps between searches, so the walk has to yield the runs in the same order
// each time.
struct Run {
    Object *group;
    const LayoutItem *item;
};

// The group and the piece marked by the last match, so the mark can go.
Object *g_markedGroup = nullptr;
const LineFragment *g_marked = nullptr;

void collect(Object *obj, std::vector<Run> &runs, int depth);

void collect_children(Object *group, std::vector<Run> &runs, int depth)
{
    IPTR list = 0;
    if (!GetAttr(MUIA_Group_ChildList, group, &list) || !list)
        return;
    APTR state = reinterpret_cast<MinList *>(list)->mlh_Head;
    while (Object *child = NextObject(&state))
        collect(child, runs, depth + 1);
}

// Nesting is bounded: a page cannot make the walk run away.
void collect(Object *obj, std::vector<Run> &runs, int depth)
{
    if (!obj || depth > 64)
        return;
    // Anything but a layout group has no items of its own, but layout groups may sit among its
    // children.
    if (!LayoutGroup_Is(obj)) {
        collect_children(obj, runs, depth);
        return;
    }
    // Text items and embedded children are taken in item order, so the text of a nested group
    // lands between the runs before and after it.
    for (const LayoutItem *item = LayoutGroup_FirstItem(obj); item; item = LayoutGroup_NextItem(item)) {
        if (item->length > 0)
            runs.push_back({obj, item});
        else if (item->child)
            collect(item->child, runs, depth + 1);
    }
}

ULONG fold(UBYTE c, BOOL caseSensitive) { return caseSensitive ? c : ToLower(c); }

bool matches_at(const LayoutItem *item, LONG at, const std::string &text, BOOL caseSensitive)
{
    // An item of 10 characters and a text of 4 leave 0 to 6 as possible places.
    if (at < 0 || at + LONG(text.size()) > item->length)
        return false;
    for (size_t i = 0; i < text.size(); i++)
        if (fold(item->text[at + LONG(i)], caseSensitive) != fold(UBYTE(text[i]), caseSensitive))
            return false;
    return true;
}

// An item broken over several lines has one fragment per piece, each pointing into the item's
// text. A piece that starts at character 12 with a count of 8 holds the offsets 12 to 19.
const LineFragment *piece_at(const Run &run, LONG offset)
{
    for (const LineFragment *f = LayoutGroup_FirstFragment(run.group); f; f = LayoutGroup_NextFragment(f)) {
        if (f->item != run.item || f->count <= 0)
            continue;
        LONG first = LONG(f->text - run.item->text);
        if (offset >= first && offset < first + f->count)
            return f;
    }
    return nullptr;
}

// Only a group of the document shown now is touched: the one marked may
// have gone with its page.
void unmark(const std::vector<Run> &runs)
{
    if (g_marked && std::any_of(runs.begin(), runs.end(), [](const Run &r) { return r.group == g_markedGroup; }))
        LayoutGroup_MarkFragment(g_markedGroup, g_marked, FALSE);
    g_marked = nullptr;
    g_markedGroup = nullptr;
}

// The piece's line a third down the view (the view clamps the top).
void show(Object *view, Object *group, const LineFragment *piece)
{
    IPTR top = 0;
    GetAttr(MUIA_Virtgroup_Top, view, &top);
    LONG height = piece->item->font ? piece->item->font->tf_YSize : 16;
    // The group's top already reflects the scrolling, so the scroll offset is added back to get a
    // place in the page. With a view top of 20, group top 120, offset 300, piece y 50 and height
    // 16 this gives 434; a view 300 high is then scrolled to 334.
    LONG y = _top(group) - _mtop(view) + LONG(top) + piece->y - height;
    SetAttrs(view, MUIA_Virtgroup_Top, std::max<LONG>(0, y - _mheight(view) / 3), TAG_DONE);
}

}  // namespace

BOOL PageView_Find(Object *view, CONST_STRPTR text, BOOL caseSensitive, BOOL backward, PageFindPosition *at)
{
    HTMLDoc *doc = view ? PageView_GetDocument(view) : nullptr;
    std::vector<Run> runs;
    if (doc)
        collect(doc->body, runs, 0);
    // This comes before the argument checks, so a search for an empty text still takes the old
    // mark away.
    unmark(runs);
    if (!doc || !at || !text || !*text)
        return FALSE;
    const std::string wanted = text;
    const LONG count = LONG(runs.size());
    LONG run = at->run, offset = at->offset;
    // Also catches a position kept from a page with more runs. Without runs the loop below is not
    // entered.
    if (run < 0 || run >= count) {
        run = backward ? count - 1 : 0;
        offset = backward ? (count ? runs[size_t(run)].item->length : 0) : -1;
    }
    for (; run >= 0 && run < count; run += backward ? -1 : 1) {
        const LayoutItem *item = runs[size_t(run)].item;
        // Forward starts one past the last match, so overlapping matches are found: "aa" in "aaa"
        // at 0, then at 1. Backward is cut to the last place where the text fits: length 10, text
        // 3 and offset 10 give 7.
        LONG from = backward ? std::min(offset - 1, item->length - LONG(wanted.size())) : offset + 1;
        for (LONG i = from; i >= 0 && i + LONG(wanted.size()) <= item->length; i += backward ? -1 : 1) {
            if (!matches_at(item, i, wanted, caseSensitive))
                continue;
            *at = {run, i};
            // A match without a piece still counts; it is just neither marked nor scrolled to.
            if (const LineFragment *piece = piece_at(runs[size_t(run)], i)) {
                g_markedGroup = runs[size_t(run)].group;
                g_marked = piece;
                LayoutGroup_MarkFragment(g_markedGroup, piece, TRUE);
                show(view, g_markedGroup, piece);
            }
            return TRUE;
        }
        // The next run is searched whole: the huge offset is cut down by the minimum above, and -1
        // becomes 0.
        offset = backward ? LONG(0x7FFFFFFF) : -1;
    }
    *at = PageFindPosition{};
    return FALSE;
}
