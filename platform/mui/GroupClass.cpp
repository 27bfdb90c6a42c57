// Group.mui: children, their layout, group changes and method forwarding.

#include "platform/mui/GroupClass.h"

#include <algorithm>
#include <vector>

#include "platform/mui/GroupLayout.h"
#include "platform/mui/MUIClipping.h"

namespace {

// The state of one group. The list order decides layout, drawing and page numbers, and childCount
// must be kept in step with it by hand. Instance data starts as zeros, so without tags a group is
// vertical, with no grid, pages or open change.
struct GroupData {
    MinList children;
    ULONG childCount;
    Hook *layoutHook;
    LONG horizSpacing;
    LONG vertSpacing;
    // 0 means not given; if both are given, columns wins over rows (see grid_shape).
    LONG columns;
    LONG rows;
    // Counts from 0 over the whole list, including children with MUIA_ShowMe off.
    LONG activePage;
    // How many MUIM_Group_InitChange calls are still open. Above 0, layout requests are noted in
    // changed instead of being carried out.
    LONG changeDepth;
    // The box of the last layout. In a virtual group it can be larger than the visible inner box,
    // and a layout hook may set it.
    LONG layoutWidth;
    LONG layoutHeight;
    BOOL horiz;
    BOOL pageMode;
    BOOL sameWidth;
    BOOL sameHeight;
    BOOL changed;  // a change asked for a layout while this group's change was open
    BOOL isVirtual;
    LONG virtualLeft;  // the visible part's offset in the virtual box
    LONG virtualTop;
    LONG shownLeft;    // the offsets the children were last moved to
    LONG shownTop;
    BOOL smooth;       // MUIA_Virtgroup_Smooth
    LONG contentMinWidth;  // the children's need, without our frame
    LONG contentMinHeight;
};

IClass *g_class;

// Objects are main-task only, so the layout depth and the deferred
// relayouts need no lock.
LONG g_layoutDepth = 0;
// Tops of trees that asked for a layout while one was running, each held once. These are bare
// pointers, so on_Dispose takes a dying group out.
std::vector<Object *> g_pending;

// Uses g_class for the offset, so instances of subclasses work, but nothing checks that obj is a
// group: test MUI_ROLE_GROUP first when walking up through parents.
GroupData *data_of(Object *obj) { return static_cast<GroupData *>(INST_DATA(g_class, obj)); }

// TRUE is set beforehand for a child that does not answer the attribute.
bool shows_me(Object *obj)
{
    IPTR show = TRUE;
    GetAttr(MUIA_ShowMe, obj, &show);
    return show != 0;
}

// Children that take part in layout, in order.
void visible_children(GroupData *data, std::vector<Object *> &out)
{
    out.clear();
    out.reserve(data->childCount);
    for (MinNode *node = data->children.mlh_Head; node->mln_Succ; node = node->mln_Succ) {
        Object *child = MUI_LinkObject(node);
        if (shows_me(child))
            out.push_back(child);
    }
}

// Counts the whole list, hidden children too, as show_children does; the two must agree on what a
// page number means. An index outside the list gives null.
Object *page_child(GroupData *data, LONG index)
{
    LONG i = 0;
    for (MinNode *node = data->children.mlh_Head; node->mln_Succ; node = node->mln_Succ, ++i)
        if (i == index)
            return MUI_LinkObject(node);
    return nullptr;
}

// 100 is the weight of a child that does not answer the attribute.
LONG weight_of(Object *obj, bool horizontal)
{
    IPTR weight = 100;
    GetAttr(horizontal ? MUIA_HorizWeight : MUIA_VertWeight, obj, &weight);
    return static_cast<LONG>(weight);
}

// The grid shape: columns and rows for n children (1 x n or n x 1 without
// a grid).
void grid_shape(const GroupData *data, LONG n, LONG &columns, LONG &rows)
{
    // The division rounds up: 5 children in 2 columns need (5 + 1) / 2 = 3 rows. A given number
    // stays even with fewer children, which leaves empty columns. No children give 0 in the other
    // direction, and callers stop on that.
    if (data->columns > 0) {
        columns = data->columns;
        rows = (n + columns - 1) / columns;
    } else if (data->rows > 0) {
        rows = data->rows;
        columns = (n + rows - 1) / rows;
    } else if (data->horiz) {
        columns = n;
        rows = n ? 1 : 0;
    } else {
        rows = n;
        columns = n ? 1 : 0;
    }
}

// One direction of the grid, with both vectors indexed by the same line. The default sizes are
// kept apart because GroupLayoutItem has no place for them.
struct Axis {
    std::vector<GroupLayoutItem> items;  // one per column (or row)
    std::vector<LONG> defs;
};

// Column (horizontal) or row items of the grid from the children's ranges.
void build_axis(const std::vector<Object *> &children, LONG columns, LONG rows, bool horizontal, bool same,
                Axis &axis)
{
    // Here a line is a column when horizontal is set and a row otherwise.
    LONG lines = horizontal ? columns : rows;
    axis.items.assign(lines, GroupLayoutItem{0, 0, 0});
    axis.defs.assign(lines, 0);
    std::vector<GroupLayoutItem> perChild(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        Object *child = children[i];
        perChild[i] = horizontal ? GroupLayoutItem{_minwidth(child), _maxwidth(child), weight_of(child, true)}
                                 : GroupLayoutItem{_minheight(child), _maxheight(child), weight_of(child, false)};
    }
    // Works on the single children, so it has to run before they are merged into lines.
    if (same)
        GroupLayout_SameSize(perChild);
    for (size_t i = 0; i < children.size(); ++i) {
        // The grid fills row by row: in 3 columns, child 4 lies in column 1 and row 1.
        LONG line = horizontal ? static_cast<LONG>(i) % columns : static_cast<LONG>(i) / columns;
        GroupLayoutItem &item = axis.items[line];
        // A line takes the largest value of its children: ranges 10 to 50 and 30 to 40 give 30 to
        // 50. The child that cannot grow to the full line is centred by place_in_cell.
        item.min = std::max(item.min, perChild[i].min);
        item.max = std::max(item.max, perChild[i].max);
        item.weight = std::max(item.weight, perChild[i].weight);
        LONG def = horizontal ? _defwidth(children[i]) : _defheight(children[i]);
        // Uses the range after the same-size step, so that a default size cannot fall outside the
        // limits the child is laid out with.
        axis.defs[line] = std::max(axis.defs[line], std::clamp(def, perChild[i].min, perChild[i].max));
    }
    for (GroupLayoutItem &item : axis.items)
        item.max = std::max(item.max, item.min);
}

void add_axis_range(const Axis &axis, LONG spacing, LONG &min, LONG &def, LONG &max)
{
    // Summed in 64 bits and cut to MUI_MAXMAX, as several children without a limit would add up to
    // far more than a sensible maximum.
    long long sumMin = 0, sumDef = 0, sumMax = 0;
    for (size_t i = 0; i < axis.items.size(); ++i) {
        sumMin += axis.items[i].min;
        sumDef += axis.defs[i];
        sumMax += axis.items[i].max;
    }
    // There is one gap less than there are lines. Columns of at least 20, 30 and 40 with spacing 4
    // need 90 + 8 = 98.
    long long gaps = axis.items.empty() ? 0 : static_cast<long long>(spacing) * (axis.items.size() - 1);
    auto cap = [](long long v) { return static_cast<LONG>(std::min<long long>(v, MUI_MAXMAX)); };
    // Added to what is there, since the superclass has already put in its own part.
    min += cap(sumMin + gaps);
    def += cap(sumDef + gaps);
    max += cap(sumMax + gaps);
}

void page_range(const std::vector<Object *> &children, MUI_MinMax &mm)
{
    // Pages share one box, so the largest need counts and not the sum. Keeping the largest maximum
    // lets one page grow while a smaller one is centred.
    MUI_MinMax pages{};
    for (Object *child : children) {
        pages.MinWidth = std::max(pages.MinWidth, _minwidth(child));
        pages.MinHeight = std::max(pages.MinHeight, _minheight(child));
        pages.DefWidth = std::max(pages.DefWidth, _defwidth(child));
        pages.DefHeight = std::max(pages.DefHeight, _defheight(child));
        pages.MaxWidth = std::max(pages.MaxWidth, _maxwidth(child));
        pages.MaxHeight = std::max(pages.MaxHeight, _maxheight(child));
    }
    mm.MinWidth += pages.MinWidth;
    mm.MinHeight += pages.MinHeight;
    mm.DefWidth += pages.DefWidth;
    mm.DefHeight += pages.DefHeight;
    mm.MaxWidth += pages.MaxWidth;
    mm.MaxHeight += pages.MaxHeight;
}

// Places a child of range [min, max] in a cell, centred.
void place_in_cell(Object *child, LONG x, LONG y, LONG cellWidth, LONG cellHeight)
{
    // In a cell of 100 a child with maximum 60 gets 60 and moves in by 20. A cell below the
    // child's minimum does not shrink it: the child then reaches out on both sides. Positions are
    // relative to the group's inner box.
    LONG width = std::clamp(cellWidth, _minwidth(child), _maxwidth(child));
    LONG height = std::clamp(cellHeight, _minheight(child), _maxheight(child));
    MUI_Layout(child, x + (cellWidth - width) / 2, y + (cellHeight - height) / 2, width, height, 0);
}

// Sizes of the lines of one axis and where each starts; the block is
// centred when the lines cannot fill the length.
void share_axis(const Axis &axis, LONG length, LONG spacing, std::vector<LONG> &sizes, std::vector<LONG> &starts)
{
    // The gaps come off first, so that just the space for the children is shared out.
    LONG gaps = axis.items.empty() ? 0 : spacing * static_cast<LONG>(axis.items.size() - 1);
    GroupLayout_Distribute(axis.items, length - gaps, sizes);
    long long used = gaps;
    for (LONG size : sizes)
        used += size;
    // Two columns of at most 50 with spacing 4 in 200 pixels use 104, so they start at 48 and 102.
    // If the lines need more than there is, they start at 0 and run over the end.
    LONG position = used < length ? static_cast<LONG>((length - used) / 2) : 0;
    starts.resize(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        starts[i] = position;
        position += sizes[i] + spacing;
    }
}

// A virtual group's offsets stay where its visible part lies within the
// virtual box.
void clamp_offsets(Object *obj, GroupData *data)
{
    // A virtual width of 500 seen through 200 pixels allows offsets from 0 to 300. The inner max
    // keeps the upper bound from going below 0 when the inner box is the larger one.
    data->virtualLeft = std::clamp<LONG>(data->virtualLeft, 0, std::max<LONG>(0, data->layoutWidth - _mwidth(obj)));
    data->virtualTop = std::clamp<LONG>(data->virtualTop, 0, std::max<LONG>(0, data->layoutHeight - _mheight(obj)));
}

// Children of a virtual group lie in the virtual box, moved by the offsets.
void shift_children(Object *obj, GroupData *data, LONG dx, LONG dy)
{
    // A positive dx moves the children left, as the visible part moves right. MUI_Layout wants
    // positions relative to the inner box, hence the subtraction of its corner; sizes stay as they
    // are. Hidden children move too.
    for (MinNode *node = data->children.mlh_Head; node->mln_Succ; node = node->mln_Succ) {
        Object *child = MUI_LinkObject(node);
        MUI_Layout(child, _left(child) - _mleft(obj) - dx, _top(child) - _mtop(obj) - dy, _width(child),
                   _height(child), 0);
    }
}

void layout_plain(Object *obj, GroupData *data);

void layout_children(Object *obj, GroupData *data)
{
    // Has to run first: it sets the virtual size that clamp_offsets compares with.
    layout_plain(obj, data);
    if (!data->isVirtual)
        return;
    // Laid out in the virtual box at offset 0; then everything moves by the
    // offsets, kept inside the new virtual box.
    clamp_offsets(obj, data);
    if (data->virtualLeft || data->virtualTop)
        shift_children(obj, data, data->virtualLeft, data->virtualTop);
    // Records where the children now are, so that the next on_Scroll moves them by the difference
    // alone.
    data->shownLeft = data->virtualLeft;
    data->shownTop = data->virtualTop;
}

void layout_plain(Object *obj, GroupData *data)
{
    // A virtual box is at least what the children need (0 for plain groups).
    LONG width = std::max(_mwidth(obj), data->contentMinWidth);
    LONG height = std::max(_mheight(obj), data->contentMinHeight);
    // The hook places the children itself and gets the whole list, so leaving out hidden ones is
    // up to it.
    if (data->layoutHook) {
        MUI_LayoutMsg lm{};
        lm.lm_Type = MUILM_LAYOUT;
        lm.lm_Children = &data->children;
        lm.lm_Layout.Width = width;
        lm.lm_Layout.Height = height;
        CallHookPkt(data->layoutHook, obj, &lm);
        // Read back after the call, because the hook may have changed the size it was given.
        data->layoutWidth = lm.lm_Layout.Width;
        data->layoutHeight = lm.lm_Layout.Height;
        return;
    }
    std::vector<Object *> children;
    visible_children(data, children);
    data->layoutWidth = width;
    data->layoutHeight = height;
    if (data->pageMode) {
        // Inactive pages are laid out as well, which lets set_active_page show one without a new
        // layout.
        for (Object *child : children)
            place_in_cell(child, 0, 0, width, height);
        return;
    }
    LONG columns, rows;
    grid_shape(data, static_cast<LONG>(children.size()), columns, rows);
    // Nothing visible to place; this also keeps the divisions below from dividing by 0.
    if (!columns || !rows)
        return;
    Axis horizontal, vertical;
    // Must use the same steps as children_range, or the sizes shared out here would not match the
    // range the group asked for.
    build_axis(children, columns, rows, true, data->sameWidth, horizontal);
    build_axis(children, columns, rows, false, data->sameHeight, vertical);
    std::vector<LONG> colSizes, colStarts, rowSizes, rowStarts;
    share_axis(horizontal, width, data->horizSpacing, colSizes, colStarts);
    share_axis(vertical, height, data->vertSpacing, rowSizes, rowStarts);
    for (size_t i = 0; i < children.size(); ++i) {
        size_t column = i % columns, row = i / columns;
        place_in_cell(children[i], colStarts[column], rowStarts[row], colSizes[column], rowSizes[row]);
    }
}

// Whether obj's children are shown: in page mode only the active page.
bool child_is_shown(GroupData *data, Object *child, LONG index)
{
    if (data->pageMode && index != data->activePage)
        return false;
    return shows_me(child);
}

void show_children(GroupData *data, MUIP_Show *msg)
{
    LONG index = 0;
    for (MinNode *node = data->children.mlh_Head; node->mln_Succ; node = node->mln_Succ, ++index) {
        Object *child = MUI_LinkObject(node);
        // Skips children that are already shown, so MUIM_Show does not reach them twice in a row.
        if (child_is_shown(data, child, index) && !(_flags(child) & MADF_SHOWN))
            DoMethodA(child, reinterpret_cast<Msg>(msg));
    }
}

void hide_children(GroupData *data)
{
    for (MinNode *node = data->children.mlh_Head; node->mln_Succ; node = node->mln_Succ) {
        Object *child = MUI_LinkObject(node);
        // Inactive pages and children with MUIA_ShowMe off were not shown, so they get no
        // MUIM_Hide.
        if (_flags(child) & MADF_SHOWN)
            DoMethod(child, MUIM_Hide);
    }
}

// Whether a shown child paints over the whole box: filling it first would
// be painted over (a page's group fills the window area it lies in).
bool covered_by_child(Object *obj, GroupData *data)
{
    // A virtual group clips its children to the inner box.
    if (data->isVirtual && (_mleft(obj) != _left(obj) || _mtop(obj) != _top(obj) || _mright(obj) != _right(obj) ||
                            _mbottom(obj) != _bottom(obj)))
        return false;
    // One child has to cover the box alone; several that cover it together do not count.
    for (MinNode *node = data->children.mlh_Head; node->mln_Succ; node = node->mln_Succ) {
        if (MUI_PaintsOver(MUI_LinkObject(node), _left(obj), _top(obj), _right(obj), _bottom(obj)))
            return true;
    }
    return false;
}

Object *top_area(Object *obj)
{
    // Climbs while the parent is an area and so stops below the window. An object without such a
    // parent is its own top.
    Object *top = obj;
    for (Object *up = MUI_ParentOf(obj); up && (MUI_RoleOf(up) & MUI_ROLE_AREA); up = MUI_ParentOf(up))
        top = up;
    return top;
}

// Lays the whole tree of top out again inside its present box.
void relayout_tree(Object *top)
{
    // Without setup there is no render information, which _win below depends on.
    if (!(_flags(top) & MADF_SETUP))
        return;
    // The root of an open window: the window lays out (and may resize).
    Object *window = MUI_ParentOf(top);
    if (window && (MUI_RoleOf(window) & MUI_ROLE_WINDOW) && _win(top) == window) {
        DoMethod(window, MUIM_Window_Relayout);
        return;
    }
    // Outside an open window we do the work here. The tree is hidden while its objects move, and
    // afterwards it is shown again only if it was shown before.
    bool shown = (_flags(top) & MADF_SHOWN) != 0;
    if (shown)
        DoMethod(top, MUIM_Hide);
    // Sizes come before the layout, because layout_plain reads the children's ranges and the
    // content minimum stored by on_AskMinMax.
    MUI_AskMinMax(top, nullptr);
    DoMethod(top, MUIM_Layout);
    if (shown) {
        DoMethod(top, MUIM_Show, nullptr);
        MUI_Redraw(top, MADF_DRAWOBJECT);
    }
}

void request_relayout(Object *obj)
{
    // An open change here or further up takes the layout over.
    for (Object *up = obj; up; up = MUI_ParentOf(up)) {
        // The role is tested first, as other objects have no GroupData. The nearest open change
        // takes the request; when it closes, it asks again and so reaches an open change further
        // up.
        if ((MUI_RoleOf(up) & MUI_ROLE_GROUP) && data_of(up)->changeDepth > 0) {
            data_of(up)->changed = TRUE;
            return;
        }
    }
    // An object that is not set up has no layout to renew.
    if (!(_flags(obj) & MADF_SETUP))
        return;
    Object *top = top_area(obj);
    // A layout is running, perhaps of this very tree. Starting another inside it would move
    // objects the outer one is still placing, so the tree waits for on_Layout to finish.
    if (g_layoutDepth > 0) {
        if (std::find(g_pending.begin(), g_pending.end(), top) == g_pending.end())
            g_pending.push_back(top);
        return;
    }
    relayout_tree(top);
}

void run_pending()
{
    // Bounded: each relayout may defer at most the trees it touches again,
    // and a tree is queued once.
    for (int round = 0; round < 8 && !g_pending.empty(); ++round) {
        // The queue is emptied before the walk, so requests made meanwhile form the next round and
        // do not change the vector being walked.
        std::vector<Object *> pending;
        pending.swap(g_pending);
        for (Object *top : pending)
            relayout_tree(top);
    }
    // Requests still queued after eight rounds are dropped.
    g_pending.clear();
}

// Puts child first, behind pred, or last, then brings it to the group's state: parent, setup, and
// a request for layout. FALSE means nothing was changed, for a null child or one that already has
// a parent.
BOOL link_child(Object *obj, GroupData *data, Object *child, MinNode *pred, bool head)
{
    if (!child || MUI_ParentOf(child))
        return FALSE;
    MinNode *link = MUI_ChildLink(child);
    if (head)
        AddHeadMinList(&data->children, link);
    else if (pred) {
        // The new node takes both neighbours before pred->mln_Succ is overwritten. If pred is
        // last, its successor is the list's tail sentinel, which works the same way.
        link->mln_Succ = pred->mln_Succ;
        link->mln_Pred = pred;
        pred->mln_Succ->mln_Pred = link;
        pred->mln_Succ = link;
    } else
        AddTailMinList(&data->children, link);
    ++data->childCount;
    DoMethod(child, MUIM_ConnectParent, obj);
    // A child that joins a group already set up must catch up; otherwise on_Setup reaches it
    // later. The parent is connected before this.
    if (_flags(obj) & MADF_SETUP) {
        if (!DoMethod(child, MUIM_Setup, muiRenderInfo(obj)))
            DoMethod(child, MUIM_Cleanup);
    }
    request_relayout(obj);
    return TRUE;
}

bool is_child(GroupData *data, Object *child)
{
    for (MinNode *node = data->children.mlh_Head; node->mln_Succ; node = node->mln_Succ)
        if (MUI_LinkObject(node) == child)
            return true;
    return false;
}

BOOL unlink_child(Object *obj, GroupData *data, Object *child)
{
    if (!child || MUI_ParentOf(child) != obj)
        return FALSE;
    // Takes the steps back in reverse order: hide, clean up, unlink, disconnect. The first two
    // need the render information, so they come while the child is still ours. The child is not
    // disposed of and belongs to the caller afterwards.
    if (_flags(child) & MADF_SHOWN)
        DoMethod(child, MUIM_Hide);
    if (_flags(child) & MADF_SETUP)
        DoMethod(child, MUIM_Cleanup);
    RemoveMinNode(MUI_ChildLink(child));
    --data->childCount;
    DoMethod(child, MUIM_DisconnectParent);
    LONG count = static_cast<LONG>(data->childCount);
    // With 3 pages and page 2 active, removing one leaves pages 0 and 1, so the number drops to 1.
    if (data->activePage >= count)
        data->activePage = count ? count - 1 : 0;
    request_relayout(obj);
    return TRUE;
}

// Turns a page value into a number inside the list. With 3 pages and page 2 active, Prev gives 1,
// Next stays at 2 and Advance wraps to 0. Plain numbers are clamped, so 7 becomes 2; without
// children the answer is 0.
LONG resolve_page(GroupData *data, IPTR value)
{
    LONG count = static_cast<LONG>(data->childCount);
    LONG last = count ? count - 1 : 0;
    switch (value) {
    case MUIV_Group_ActivePage_Last: return last;
    case MUIV_Group_ActivePage_Prev: return std::max<LONG>(0, data->activePage - 1);
    case MUIV_Group_ActivePage_Next: return std::min(last, data->activePage + 1);
    case MUIV_Group_ActivePage_Advance: return count ? (data->activePage + 1) % count : 0;
    default: return std::clamp<LONG>(static_cast<LONG>(static_cast<SIPTR>(value)), 0, last);
    }
}

void set_active_page(Object *obj, GroupData *data, LONG page)
{
    if (page == data->activePage)
        return;
    Object *old = page_child(data, data->activePage);
    // Stored before the hide and show, so whatever they set off sees the new page.
    data->activePage = page;
    // While the group is hidden the number is enough; show_children picks the page later.
    if (!(_flags(obj) & MADF_SHOWN))
        return;
    if (old && (_flags(old) & MADF_SHOWN))
        DoMethod(old, MUIM_Hide);
    Object *now = page_child(data, page);
    if (now && shows_me(now)) {
        DoMethod(now, MUIM_Show, nullptr);
        // Redraws the group and not just the new page, so that what the old page left around it is
        // painted over.
        MUI_Redraw(obj, MADF_DRAWOBJECT);
    }
}

// Tags that shape the layout; answers whether one was among them.
bool apply_layout_tag(GroupData *data, const TagItem *tag)
{
    // Cut to a LONG, which suits the numbers and flags here but not a pointer; the layout hook
    // therefore reads ti_Data itself.
    LONG value = static_cast<LONG>(tag->ti_Data);
    switch (tag->ti_Tag) {
    case MUIA_Group_Horiz: data->horiz = value ? TRUE : FALSE; return true;
    case MUIA_Group_Spacing: data->horizSpacing = data->vertSpacing = value; return true;
    case MUIA_Group_HorizSpacing: data->horizSpacing = value; return true;
    case MUIA_Group_VertSpacing: data->vertSpacing = value; return true;
    // Negative numbers become 0, which means not given.
    case MUIA_Group_Columns: data->columns = std::max<LONG>(0, value); return true;
    case MUIA_Group_Rows: data->rows = std::max<LONG>(0, value); return true;
    case MUIA_Group_SameSize: data->sameWidth = data->sameHeight = value ? TRUE : FALSE; return true;
    case MUIA_Group_SameWidth: data->sameWidth = value ? TRUE : FALSE; return true;
    case MUIA_Group_SameHeight: data->sameHeight = value ? TRUE : FALSE; return true;
    case MUIA_Group_PageMode: data->pageMode = value ? TRUE : FALSE; return true;
    case MUIA_Group_LayoutHook: data->layoutHook = reinterpret_cast<Hook *>(tag->ti_Data); return true;
    case MUIA_Group_Virtual: data->isVirtual = value ? TRUE : FALSE; return true;
    default: return false;
    }
}

void dispose_children(GroupData *data)
{
    // Takes the head each time instead of walking, since a node is gone once its child is disposed
    // of. The child is out of the list and without a parent by then.
    while (!IsMinListEmpty(&data->children)) {
        MinNode *node = RemHeadMinList(&data->children);
        Object *child = MUI_LinkObject(node);
        DoMethod(child, MUIM_DisconnectParent);
        DisposeObject(child);
    }
    data->childCount = 0;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    MUI_SetRole(obj, MUI_ROLE_GROUP);
    // Holds just for objects made directly from this class; a subclass may draw in its own way.
    if (OCLASS(obj) == cl)
        MUI_DrawsAsArea(obj);
    GroupData *data = data_of(obj);
    // Needed before the first child is linked, and before the failure path, whose dispose walks
    // the list.
    NewMinList(&data->children);
    // Set ahead of the tags so that they can override it.
    data->horizSpacing = data->vertSpacing = MUI_GROUP_DEFAULT_SPACING;
    bool failed = false;
    IPTR page = 0;
    bool hasPage = false;
    const TagItem *state = msg->ops_AttrList;
    while (TagItem *tag = NextTagItem(&state)) {
        if (apply_layout_tag(data, tag))
            continue;
        if (tag->ti_Tag == MUIA_Virtgroup_Left) {
            data->virtualLeft = static_cast<LONG>(tag->ti_Data);
        } else if (tag->ti_Tag == MUIA_Virtgroup_Top) {
            data->virtualTop = static_cast<LONG>(tag->ti_Data);
        } else if (tag->ti_Tag == MUIA_Virtgroup_Smooth) {
            data->smooth = tag->ti_Data ? TRUE : FALSE;
        } else if (tag->ti_Tag == MUIA_Group_ActivePage) {
            page = tag->ti_Data;
            hasPage = true;
        } else if (tag->ti_Tag == MUIA_Group_Child) {
            auto child = reinterpret_cast<Object *>(tag->ti_Data);
            // A child that could not be made fails the group; the others
            // given are disposed of with it.
            if (failed || !child || !link_child(obj, data, child, nullptr, false))
                failed = true;
        }
    }
    // Children without a parent were never linked, so they are disposed of here. Linked ones have
    // us as parent and go with our own dispose. A child given twice is refused the second time,
    // which fails the group, but it is still disposed of once.
    if (failed) {
        state = msg->ops_AttrList;
        while (TagItem *tag = NextTagItem(&state)) {
            auto child = reinterpret_cast<Object *>(tag->ti_Data);
            if (tag->ti_Tag == MUIA_Group_Child && child && !MUI_ParentOf(child))
                DisposeObject(child);
        }
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    // Waits until the children are in: a page number is checked against childCount, and the tag
    // may stand before the child tags.
    if (hasPage)
        data->activePage = resolve_page(data, page);
    // The children were linked after the superclass had seen this tag, so it is passed on to them
    // here.
    if (GetTagData(MUIA_Disabled, FALSE, msg->ops_AttrList))
        for (MinNode *node = data->children.mlh_Head; node->mln_Succ; node = node->mln_Succ)
            SetAttrs(MUI_LinkObject(node), MUIA_Disabled, TRUE);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    GroupData *data = data_of(obj);
    // Children go while our instance data still exists; the superclass call below ends the object.
    dispose_children(data);
    g_pending.erase(std::remove(g_pending.begin(), g_pending.end(), obj), g_pending.end());
    return DoSuperMethodA(cl, obj, msg);
}

// Moves the visible part of a virtual group; set-up children move along.
void scroll_to(Object *obj, GroupData *data, LONG left, LONG top)
{
    LONG oldLeft = data->virtualLeft, oldTop = data->virtualTop;
    data->virtualLeft = left;
    data->virtualTop = top;
    // Before setup the sizes are unknown, so the offsets are stored as given; layout_children
    // clamps them later.
    if (!(_flags(obj) & MADF_SETUP))
        return;
    clamp_offsets(obj, data);
    // Scrolling past an end changes nothing after the clamp, so no method is sent and nothing is
    // redrawn.
    if (data->virtualLeft == oldLeft && data->virtualTop == oldTop)
        return;
    // Subclasses may move and show their children themselves.
    DoMethod(obj, MUIM_Virtgroup_Scroll, 0);
}

// The group's own answer to the scroll notification: children move by the
// change since the last one (by the offsets themselves with a nonzero word).
IPTR on_Scroll(Object *obj, GroupData *data, IPTR fromZero)
{
    if (!data->isVirtual || !(_flags(obj) & MADF_SETUP))
        return 0;
    // With 20 shown and 50 wanted the children move by 30. A nonzero fromZero moves them by the
    // full 50, for children that lie where a layout at offset 0 put them.
    LONG dx = data->virtualLeft - (fromZero ? 0 : data->shownLeft);
    LONG dy = data->virtualTop - (fromZero ? 0 : data->shownTop);
    data->shownLeft = data->virtualLeft;
    data->shownTop = data->virtualTop;
    if (dx || dy) {
        shift_children(obj, data, dx, dy);
        MUI_Redraw(obj, MADF_DRAWOBJECT);
    }
    return TRUE;
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    GroupData *data = data_of(obj);
    bool relayout = false;
    std::vector<TagItem> rewritten;  // ActivePage resolved, so notifications see the page number
    const TagItem *state = msg->ops_AttrList;
    while (TagItem *tag = NextTagItem(&state)) {
        if (apply_layout_tag(data, tag)) {
            relayout = true;
        } else if (tag->ti_Tag == MUIA_Group_ActivePage) {
            LONG page = resolve_page(data, tag->ti_Data);
            set_active_page(obj, data, page);
            // Values such as Next are relative and would be resolved again from the new page, so
            // the superclass gets a copy with the number. The caller's tags stay untouched, and
            // the copy is made just when it is needed.
            if (rewritten.empty()) {
                for (const TagItem *copy = msg->ops_AttrList; TagItem *item = NextTagItem(&copy);)
                    rewritten.push_back(*item);
                rewritten.push_back({TAG_DONE, 0});
            }
            // If the tag occurs more than once, the copies end up with the last page chosen.
            for (TagItem &item : rewritten)
                if (item.ti_Tag == MUIA_Group_ActivePage)
                    item.ti_Data = static_cast<IPTR>(page);
        } else if (tag->ti_Tag == MUIA_Disabled) {
            for (MinNode *node = data->children.mlh_Head; node->mln_Succ; node = node->mln_Succ)
                SetAttrs(MUI_LinkObject(node), MUIA_Disabled, tag->ti_Data);
        } else if (tag->ti_Tag == MUIA_Virtgroup_Smooth) {
            data->smooth = tag->ti_Data ? TRUE : FALSE;
        } else if (data->isVirtual && (tag->ti_Tag == MUIA_Virtgroup_Left || tag->ti_Tag == MUIA_Virtgroup_Top)) {
            // Sets one offset and passes the other unchanged, so a list with both tags scrolls
            // twice.
            scroll_to(obj, data, tag->ti_Tag == MUIA_Virtgroup_Left ? static_cast<LONG>(tag->ti_Data) : data->virtualLeft,
                      tag->ti_Tag == MUIA_Virtgroup_Top ? static_cast<LONG>(tag->ti_Data) : data->virtualTop);
        }
    }
    // Asked once after the loop, however many layout tags there were.
    if (relayout)
        request_relayout(obj);
    if (rewritten.empty())
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    // The vector must outlive the superclass call, as the message points into it.
    opSet copy{OM_SET, rewritten.data(), msg->ops_GInfo};
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    GroupData *data = data_of(obj);
    IPTR *store = msg->opg_Storage;
    // A group that is not virtual leaves these attributes to the superclass.
    if (data->isVirtual) {
        switch (msg->opg_AttrID) {
        case MUIA_Virtgroup_Left: *store = static_cast<IPTR>(data->virtualLeft); return TRUE;
        case MUIA_Virtgroup_Top: *store = static_cast<IPTR>(data->virtualTop); return TRUE;
        case MUIA_Virtgroup_Smooth: *store = data->smooth; return TRUE;
        case MUIA_Virtgroup_Width: *store = static_cast<IPTR>(data->layoutWidth); return TRUE;
        case MUIA_Virtgroup_Height: *store = static_cast<IPTR>(data->layoutHeight); return TRUE;
        }
    }
    switch (msg->opg_AttrID) {
    // The live list and not a copy: it changes as children come and go.
    case MUIA_Group_ChildList: *store = reinterpret_cast<IPTR>(&data->children); return TRUE;
    case MUIA_Group_ChildCount: *store = data->childCount; return TRUE;
    case MUIA_Group_ActivePage: *store = static_cast<IPTR>(data->activePage); return TRUE;
    case MUIA_Group_Horiz: *store = data->horiz; return TRUE;
    case MUIA_Group_HorizSpacing: *store = static_cast<IPTR>(data->horizSpacing); return TRUE;
    case MUIA_Group_VertSpacing: *store = static_cast<IPTR>(data->vertSpacing); return TRUE;
    // Two values behind one attribute: the one along the group's direction is answered.
    case MUIA_Group_Spacing: *store = static_cast<IPTR>(data->horiz ? data->horizSpacing : data->vertSpacing); return TRUE;
    case MUIA_Group_Columns: *store = static_cast<IPTR>(data->columns); return TRUE;
    case MUIA_Group_Rows: *store = static_cast<IPTR>(data->rows); return TRUE;
    case MUIA_Group_PageMode: *store = data->pageMode; return TRUE;
    case MUIA_Group_LayoutHook: *store = reinterpret_cast<IPTR>(data->layoutHook); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_AddMember(Object *obj, opMember *msg)
{
    return link_child(obj, data_of(obj), msg->opam_Object, nullptr, false);
}

IPTR on_RemMember(Object *obj, opMember *msg) { return unlink_child(obj, data_of(obj), msg->opam_Object); }

IPTR on_AddHead(Object *obj, MUIP_Group_AddHead *msg) { return link_child(obj, data_of(obj), msg->obj, nullptr, true); }

IPTR on_Insert(Object *obj, MUIP_Group_Insert *msg)
{
    GroupData *data = data_of(obj);
    if (!msg->pred)
        return link_child(obj, data, msg->obj, nullptr, true);
    // The new node is linked next to pred's node, so a pred from another group would put the child
    // into that group's list.
    if (!is_child(data, msg->pred))
        return FALSE;
    return link_child(obj, data, msg->obj, MUI_ChildLink(msg->pred), false);
}

// Named children come first in the order given, the others behind them in their old order: A B C D
// sorted by C, A gives C A B D. Objects that are not our children are passed over, and a null
// pointer ends the names.
IPTR on_Sort(Object *obj, MUIP_Group_Sort *msg)
{
    GroupData *data = data_of(obj);
    MinList sorted;
    NewMinList(&sorted);
    for (Object **named = msg->obj; *named; ++named) {
        if (MUI_ParentOf(*named) != obj)
            continue;
        MinNode *link = MUI_ChildLink(*named);
        RemoveMinNode(link);
        AddTailMinList(&sorted, link);
    }
    while (!IsMinListEmpty(&data->children))
        AddTailMinList(&sorted, RemHeadMinList(&data->children));
    // The header of sorted is on the stack, so the nodes must go back before we return. No parent
    // changes, hence no connect methods.
    while (!IsMinListEmpty(&sorted))
        AddTailMinList(&data->children, RemHeadMinList(&sorted));
    request_relayout(obj);
    return TRUE;
}

IPTR on_InitChange(Object *obj)
{
    // Changes nest: each InitChange needs its own ExitChange before layouts run again.
    ++data_of(obj)->changeDepth;
    return TRUE;
}

IPTR on_ExitChange(Object *obj, bool force)
{
    GroupData *data = data_of(obj);
    // An exit without an open change is refused, which keeps the depth from going negative.
    if (data->changeDepth <= 0)
        return FALSE;
    if (--data->changeDepth > 0)
        return TRUE;
    // Cleared before the request, so the next change starts without an old mark. Two nested
    // changes that add children thus end in one layout, at the outer exit.
    bool changed = data->changed;
    data->changed = FALSE;
    if (changed || force)
        request_relayout(obj);
    return TRUE;
}

IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    // We are set up before the children and cleaned up after them (see on_Cleanup).
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    GroupData *data = data_of(obj);
    for (MinNode *node = data->children.mlh_Head; node->mln_Succ; node = node->mln_Succ) {
        if (!DoMethodA(MUI_LinkObject(node), msg)) {
            // Undo the children set up so far, this one included, then us.
            for (MinNode *undo = data->children.mlh_Head; undo != node->mln_Succ; undo = undo->mln_Succ)
                DoMethod(MUI_LinkObject(undo), MUIM_Cleanup);
            // Goes straight to the superclass, because on_Cleanup would walk the children again.
            DoSuperMethod(cl, obj, MUIM_Cleanup);
            return FALSE;
        }
    }
    return TRUE;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    GroupData *data = data_of(obj);
    for (MinNode *node = data->children.mlh_Head; node->mln_Succ; node = node->mln_Succ) {
        Object *child = MUI_LinkObject(node);
        // Tested because a child whose setup failed when it was added stays in the list.
        if (_flags(child) & MADF_SETUP)
            DoMethodA(child, msg);
    }
    return DoSuperMethodA(cl, obj, msg);
}

void children_range(Object *obj, GroupData *data, MUI_MinMax *mm);

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    GroupData *data = data_of(obj);
    if (!data->isVirtual) {
        children_range(obj, data, msg->MinMaxInfo);
        return TRUE;
    }
    // A virtual group shows any part of its children: it needs only its
    // frame and may grow without bound; what the children need becomes the
    // least virtual size.
    MUI_MinMax content{};
    // Starts from zero, so that the sum holds the children's need without our frame. layout_plain
    // uses its minimum as the least virtual size: with 600 needed and 200 visible, the virtual box
    // is 600 wide.
    children_range(obj, data, &content);
    data->contentMinWidth = content.MinWidth;
    data->contentMinHeight = content.MinHeight;
    MUI_MinMax *mm = msg->MinMaxInfo;
    mm->DefWidth += content.DefWidth;
    mm->DefHeight += content.DefHeight;
    // Assigned and not added, unlike the plain case, as this is already the upper limit.
    mm->MaxWidth = MUI_MAXMAX;
    mm->MaxHeight = MUI_MAXMAX;
    return TRUE;
}

void children_range(Object *obj, GroupData *data, MUI_MinMax *mm)
{
    // Children's ranges first: a layout hook reads them too.
    for (MinNode *node = data->children.mlh_Head; node->mln_Succ; node = node->mln_Succ)
        MUI_AskMinMax(MUI_LinkObject(node), nullptr);
    // The hook answers in lm_MinMax, which starts as zeros; its values are added to what mm
    // already holds.
    if (data->layoutHook) {
        MUI_LayoutMsg lm{};
        lm.lm_Type = MUILM_MINMAX;
        lm.lm_Children = &data->children;
        CallHookPkt(data->layoutHook, obj, &lm);
        (void)obj;
        mm->MinWidth += lm.lm_MinMax.MinWidth;
        mm->MinHeight += lm.lm_MinMax.MinHeight;
        mm->DefWidth += lm.lm_MinMax.DefWidth;
        mm->DefHeight += lm.lm_MinMax.DefHeight;
        mm->MaxWidth += lm.lm_MinMax.MaxWidth;
        mm->MaxHeight += lm.lm_MinMax.MaxHeight;
        return;
    }
    std::vector<Object *> children;
    visible_children(data, children);
    if (data->pageMode) {
        page_range(children, *mm);
        return;
    }
    LONG columns, rows;
    grid_shape(data, static_cast<LONG>(children.size()), columns, rows);
    // Without visible children the range stays as the superclass left it.
    if (!columns || !rows)
        return;
    Axis horizontal, vertical;
    build_axis(children, columns, rows, true, data->sameWidth, horizontal);
    build_axis(children, columns, rows, false, data->sameHeight, vertical);
    // Spacing between columns counts towards the width and spacing between rows towards the
    // height.
    add_axis_range(horizontal, data->horizSpacing, mm->MinWidth, mm->DefWidth, mm->MaxWidth);
    add_axis_range(vertical, data->vertSpacing, mm->MinHeight, mm->DefHeight, mm->MaxHeight);
    return;
}

IPTR on_Layout(IClass *cl, Object *obj, Msg msg)
{
    DoSuperMethodA(cl, obj, msg);
    // Counts layouts nested in each other, as a group may hold groups. While it is above 0,
    // request_relayout queues instead of starting a layout.
    ++g_layoutDepth;
    layout_children(obj, data_of(obj));
    // Just the outermost layout works off the queue, when no group is still placing children.
    if (--g_layoutDepth == 0 && !g_pending.empty())
        run_pending();
    return TRUE;
}

IPTR on_Show(IClass *cl, Object *obj, MUIP_Show *msg)
{
    // We are shown before the children; on_Hide goes the other way round.
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    show_children(data_of(obj), msg);
    return TRUE;
}

IPTR on_Hide(IClass *cl, Object *obj, Msg msg)
{
    hide_children(data_of(obj));
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    GroupData *data = data_of(obj);
    // Has to be said before the superclass draws, since its fill is the one meant.
    if ((msg->flags & MADF_DRAWOBJECT) && covered_by_child(obj, data))
        MUI_CoverNextFill(obj);
    // Our frame and background first, so children draw on top of them.
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    // A partial update of the group itself does not concern the children.
    if (!(msg->flags & MADF_DRAWOBJECT))
        return 0;
    // Children of a virtual group reach beyond its inner box.
    APTR clip = data->isVirtual ? MUI_AddClipping(muiRenderInfo(obj), _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj))
                                : nullptr;
    for (MinNode *node = data->children.mlh_Head; node->mln_Succ; node = node->mln_Succ)
        MUI_Redraw(MUI_LinkObject(node), MADF_DRAWOBJECT);
    if (clip)
        MUI_RemoveClipping(muiRenderInfo(obj), clip);
    return 0;
}

IPTR on_FindUData(IClass *cl, Object *obj, Msg msg)
{
    // Our own answer comes first, then the children in order. A child that is a group searches its
    // own children the same way, so the first match in depth is found.
    if (IPTR found = DoSuperMethodA(cl, obj, msg))
        return found;
    GroupData *data = data_of(obj);
    for (MinNode *node = data->children.mlh_Head; node->mln_Succ; node = node->mln_Succ)
        if (IPTR found = DoMethodA(MUI_LinkObject(node), msg))
            return found;
    return 0;
}

// SetUData, Export, Import: us and every child. SetUDataOnce and GetUData
// stop at the first that answers.
IPTR on_ToChildren(IClass *cl, Object *obj, Msg msg, bool stopAtFirst)
{
    // Keeps the first nonzero answer, ours before the children's; later answers do not replace it.
    IPTR answer = DoSuperMethodA(cl, obj, msg);
    if (answer && stopAtFirst)
        return answer;
    GroupData *data = data_of(obj);
    MinNode *node = data->children.mlh_Head;
    // The successor is read before the call, so a child may leave the list while it handles the
    // method.
    while (MinNode *next = node->mln_Succ) {
        IPTR childAnswer = DoMethodA(MUI_LinkObject(node), msg);
        if (childAnswer && !answer)
            answer = childAnswer;
        if (answer && stopAtFirst)
            break;
        node = next;
    }
    return answer;
}

IPTR on_Unknown(IClass *cl, Object *obj, Msg msg)
{
    // Methods the toolkit does not know are an application's own: they go to us and then to the
    // children, so a method sent to a group reaches the objects inside it. Toolkit methods without
    // a case in dispatch stay with the superclass.
    if (MUI_IsToolkitMethod(msg->MethodID))
        return DoSuperMethodA(cl, obj, msg);
    return on_ToChildren(cl, obj, msg, false);
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case OM_ADDMEMBER: return on_AddMember(obj, reinterpret_cast<opMember *>(msg));
    case OM_REMMEMBER: return on_RemMember(obj, reinterpret_cast<opMember *>(msg));
    case MUIM_Group_AddHead: return on_AddHead(obj, reinterpret_cast<MUIP_Group_AddHead *>(msg));
    case MUIM_Group_Insert: return on_Insert(obj, reinterpret_cast<MUIP_Group_Insert *>(msg));
    case MUIM_Group_Sort: return on_Sort(obj, reinterpret_cast<MUIP_Group_Sort *>(msg));
    case MUIM_Group_InitChange: return on_InitChange(obj);
    case MUIM_Group_ExitChange: return on_ExitChange(obj, true);
    // Bit 0 of the flags forces a layout even when nothing asked for one; MUIM_Group_ExitChange
    // does so in any case.
    case MUIM_Group_ExitChange2: return on_ExitChange(obj, reinterpret_cast<MUIP_Group_ExitChange2 *>(msg)->flags & 1);
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Layout: return on_Layout(cl, obj, msg);
    case MUIM_Show: return on_Show(cl, obj, reinterpret_cast<MUIP_Show *>(msg));
    case MUIM_Hide: return on_Hide(cl, obj, msg);
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_FindUData: return on_FindUData(cl, obj, msg);
    // Reads the word behind the method identifier, so senders must supply it, as scroll_to does
    // with its 0.
    case MUIM_Virtgroup_Scroll: return on_Scroll(obj, data_of(obj), reinterpret_cast<IPTR *>(msg)[1]);
    case MUIM_GetUData: return on_ToChildren(cl, obj, msg, true);
    case MUIM_SetUData: return on_ToChildren(cl, obj, msg, false);
    case MUIM_SetUDataOnce: return on_ToChildren(cl, obj, msg, true);
    case MUIM_Export: return on_ToChildren(cl, obj, msg, false);
    case MUIM_Import: return on_ToChildren(cl, obj, msg, false);
    default: return on_Unknown(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

// The size from the last layout, or 0 by 0 before the first. Either pointer may be null, but group
// must be a group object, which is not checked.
void MUI_GroupLayoutSize(Object *group, LONG *width, LONG *height)
{
    GroupData *data = data_of(group);
    if (width)
        *width = data->layoutWidth;
    if (height)
        *height = data->layoutHeight;
}

MUI_CustomClass *GroupClass_Create(void)
{
    // The superclass is looked up by name, so Area.mui has to be registered earlier. g_class is
    // needed by data_of and thus must be set before the first object is made.
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(GroupData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
