// List.mui: clicks, marks, drag sorting, keys and the wheel.

#include <algorithm>
#include <cstdlib>

#include "platform/display/RawKey.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/ListData.h"

namespace {

// Turns mouse and key messages into selection, scrolling, double clicks and drag sorting.
// ListInput_HandleEvent passes each message by its class to on_button, on_move or on_key. Clicks
// and cursor keys share select_to, which keeps the marks, the active row and the anchor in step.
// On a sortable list a press is remembered in pressed, pressRow, pressX and pressY; on_move turns
// it into a drag that keeps its target in dropMark, and the release lets drop move the row.
constexpr ULONG kDoubleClickMicros = 500000;
constexpr LONG kDragDistance = 4;   // pixels the pointer moves before a press drags
constexpr LONG kWheelRows = 3;

LONG count_of(const ListData *data) { return data->rows->size(); }

bool inside(Object *obj, LONG x, LONG y)
{
    return x >= _mleft(obj) && x <= _mright(obj) && y >= _mtop(obj) && y <= _mbottom(obj);
}

LONG rows_top(Object *obj, ListData *data) { return _mtop(obj) + (data->title ? List_RowHeight(obj) : 0); }

// The row under window y (may be outside 0..count-1).
LONG row_at(Object *obj, ListData *data, LONG y)
{
    LONG offset = y - rows_top(obj, data);
    LONG line = List_RowHeight(obj);
    // Rounds down above the rows as well: with lines of 10, offsets -1 to -10 are one row before
    // first and -11 is two. Plain division would put -1 to -9 on the first row.
    return data->first + (offset >= 0 ? offset / line : -1 - (-offset - 1) / line);
}

bool multi(const ListData *data) { return data->multiSelect != static_cast<LONG>(MUIV_Listview_MultiSelect_None); }

// The list and its Listview: either may be the window's active object.
Object *view_of(Object *obj)
{
    Object *parent = MUI_ParentOf(obj);
    return parent && MUI_IsKindOf(parent, Listview_Class()) ? parent : nullptr;
}

// Keys count as the list's own when the window's active object is the list or its Listview.
bool has_keys(Object *obj)
{
    Object *window = _win(obj);
    IPTR active = 0;
    if (!window || !GetAttr(MUIA_Window_ActiveObject, window, &active) || !active)
        return false;
    auto *object = reinterpret_cast<Object *>(active);
    return object == obj || object == view_of(obj);
}

void take_keys(Object *obj)
{
    if (Object *window = _win(obj)) {
        Object *view = view_of(obj);
        SetAttrs(window, MUIA_Window_ActiveObject, view ? view : obj, TAG_DONE);
    }
}

// The ends may come in either order and may lie outside the rows.
void mark_range(ListData *data, LONG from, LONG to)
{
    if (from > to)
        std::swap(from, to);
    for (LONG row = std::max<LONG>(0, from); row <= to && row < count_of(data); ++row)
        data->rows->set_marked(row, true);
}

// The selection part of a click or a key move onto row.
void select_to(Object *obj, ListData *data, LONG row, UWORD qualifier, bool byKey)
{
    bool shift = (qualifier & IEQUALIFIER_SHIFT) != 0;
    // In the "always" mode a plain click toggles as if a qualifier were held; keys still need the
    // qualifier.
    bool toggle = (qualifier & (IEQUALIFIER_CONTROL | IEQUALIFIER_LCOMMAND | IEQUALIFIER_RCOMMAND)) != 0 ||
                  (!byKey && data->multiSelect == static_cast<LONG>(MUIV_Listview_MultiSelect_Always));
    if (multi(data)) {
        if (shift) {
            // The range starts at the anchor, else at the active row, else at row itself. With
            // anchor 3, a shifted click on 7 marks 3 to 7, and one on 1 after it marks 1 to 3.
            LONG anchor = data->anchor >= 0 ? data->anchor : (data->active >= 0 ? data->active : row);
            if (!toggle)
                data->rows->set_all_marked(false);
            mark_range(data, anchor, row);
            List_SetActive(obj, data, row);
            data->anchor = anchor;  // a range keeps its start
            List_Refresh(obj, data);
            return;
        }
        // With row 2 active and no marks, a toggling click on 5 marks both 2 and 5; on row 2
        // itself it marks just that row.
        if (toggle && !byKey) {
            // What was shown selected stays selected.
            if (data->rows->marked() == 0 && data->active >= 0 && data->active != row)
                data->rows->set_marked(data->active, true);
            data->rows->set_marked(row, !data->rows->is_marked(row));
        } else if (data->rows->marked() > 0 && !(byKey && toggle)) {
            data->rows->set_all_marked(false);
        }
    } else if (data->rows->marked() > 0) {
        // A single-choice list may have marks from the program: the user's
        // choice replaces them, so the walk reports what was chosen.
        data->rows->set_all_marked(false);
    }
    if (row != data->active)
        List_SetActive(obj, data, row);
    // The next shifted click or key counts its range from here.
    data->anchor = row;
    List_Refresh(obj, data);
}

bool double_click(ListData *data, LONG row, const IntuiMessage *imsg)
{
    // Joined in 64 bits, as seconds times a million do not fit in 32.
    uint64_t now = static_cast<uint64_t>(imsg->Seconds) * 1000000 + imsg->Micros;
    uint64_t before = static_cast<uint64_t>(data->lastSeconds) * 1000000 + data->lastMicros;
    // The differences are unsigned, so a clock set back must be ruled out before subtracting.
    bool twice = row == data->lastRow && now >= before && now - before < kDoubleClickMicros;
    data->lastSeconds = imsg->Seconds;
    data->lastMicros = imsg->Micros;
    // A finished pair is forgotten, so a third quick click starts a new pair.
    data->lastRow = twice ? -1 : row;
    return twice;
}

// The gap (0..count) a row dragged to window y would go to.
LONG gap_at(Object *obj, ListData *data, LONG y)
{
    LONG line = List_RowHeight(obj);
    // Half a line is added to find the nearer gap: with lines of 10 and first 0, offset 4 gives
    // gap 0 and offset 5 gives gap 1.
    LONG offset = y - rows_top(obj, data) + line / 2;
    LONG gap = data->first + (offset >= 0 ? offset / line : 0);
    return std::clamp<LONG>(gap, 0, count_of(data));
}

void drag_to(Object *obj, ListData *data, LONG y)
{
    // Above or below the rows the list scrolls a row a move.
    if (y < rows_top(obj, data) && data->first > 0)
        List_SetFirst(obj, data, data->first - 1);
    else if (y > _mbottom(obj))
        List_SetFirst(obj, data, data->first + 1);
    // Held within the rows, so a pointer outside them picks a gap at the edge. It comes after the
    // scrolling, since the gap depends on first.
    LONG gap = gap_at(obj, data, std::clamp<LONG>(y, rows_top(obj, data), _mbottom(obj)));
    if (gap != data->dropMark) {
        data->dropMark = gap;
        List_Refresh(obj, data);
    }
}

void drop(Object *obj, ListData *data)
{
    // Taken before the fields are reset. The reset comes before any redraw, so the drop mark is
    // gone from the picture.
    LONG from = data->pressRow, gap = data->dropMark;
    data->dragging = FALSE;
    data->pressed = FALSE;
    data->dropMark = -1;
    // The gaps just above and just below the row are both its present place, so nothing moves.
    if (from < 0 || from >= count_of(data) || gap < 0 || gap == from || gap == from + 1) {
        List_Refresh(obj, data);
        return;
    }
    // Taking the row out closes the list up by one: row 1 dropped in gap 4 ends at 3, while row 4
    // dropped in gap 1 ends at 1.
    LONG to = gap > from ? gap - 1 : gap;
    List_MoveRow(data, from, to);
    List_SetActive(obj, data, to);
    data->anchor = to;
    List_Refresh(obj, data);
    // Set last, so whoever is notified finds the row already moved and active.
    SetAttrs(obj, MUIA_List_DragSortInsert, static_cast<IPTR>(to), TAG_DONE);
}

IPTR on_button(Object *obj, ListData *data, IntuiMessage *imsg)
{
    // A release counts wherever the pointer is, as a drag may end outside the list. It is eaten
    // just when the press was remembered here.
    if (imsg->Code == SELECTUP) {
        bool was = data->pressed;
        if (data->dragging)
            drop(obj, data);
        data->pressed = FALSE;
        return was ? MUI_EventHandlerRC_Eat : 0;
    }
    if (imsg->Code != SELECTDOWN || !inside(obj, imsg->MouseX, imsg->MouseY))
        return 0;
    take_keys(obj);
    LONG row = row_at(obj, data, imsg->MouseY);
    // A click on the title or below the last row takes the keys but selects nothing. The title
    // needs its own test: once scrolled to first 5, the line above the rows works out as row 4, a
    // valid number.
    if (!data->input || row < 0 || row >= count_of(data) || imsg->MouseY < rows_top(obj, data))
        return MUI_EventHandlerRC_Eat;
    bool twice = double_click(data, row, imsg);
    select_to(obj, data, row, imsg->Qualifier, false);
    if (data->dragSortable) {
        data->pressed = TRUE;
        data->pressRow = row;
        data->pressX = imsg->MouseX;
        data->pressY = imsg->MouseY;
    }
    // Comes after select_to, so the clicked row is already the active one.
    if (twice)
        List_DoubleClick(obj);
    return MUI_EventHandlerRC_Eat;
}

IPTR on_move(Object *obj, ListData *data, IntuiMessage *imsg)
{
    if (!data->pressed)
        return 0;
    if (!(imsg->Qualifier & IEQUALIFIER_LEFTBUTTON)) {
        // The release went elsewhere: the drag ends without a drop.
        bool was = data->dragging;
        data->pressed = data->dragging = FALSE;
        data->dropMark = -1;
        if (was)
            List_Refresh(obj, data);
        return 0;
    }
    if (!data->dragging) {
        // The pointer must move 4 pixels along one axis; 3 both ways is still a click.
        if (std::abs(imsg->MouseY - data->pressY) < kDragDistance && std::abs(imsg->MouseX - data->pressX) < kDragDistance)
            return MUI_EventHandlerRC_Eat;
        data->dragging = TRUE;
        data->lastRow = -1;  // a drag is no first click
    }
    drag_to(obj, data, imsg->MouseY);
    return MUI_EventHandlerRC_Eat;
}

// Moves the active row by key; a read-only list scrolls instead.
void key_move(Object *obj, ListData *data, LONG muikey, UWORD qualifier)
{
    LONG count = count_of(data);
    if (count == 0)
        return;
    // One row less than the view, so a row of the old page stays in sight.
    LONG page = std::max<LONG>(1, List_VisibleRows(obj, data) - 1);
    // Below 0 means no active row: UP then starts at the last row, DOWN and the page keys at the
    // first.
    LONG from = data->input ? data->active : data->first;
    LONG to = from;
    switch (muikey) {
    case MUIKEY_UP: to = from < 0 ? count - 1 : from - 1; break;
    case MUIKEY_DOWN: to = from < 0 ? 0 : from + 1; break;
    case MUIKEY_PAGEUP: to = from < 0 ? 0 : from - page; break;
    case MUIKEY_PAGEDOWN: to = from < 0 ? 0 : from + page; break;
    case MUIKEY_TOP: to = 0; break;
    case MUIKEY_BOTTOM: to = count - 1; break;
    default: return;
    }
    to = std::clamp<LONG>(to, 0, count - 1);
    if (!data->input) {
        List_SetFirst(obj, data, to);
        return;
    }
    // At either end the row stays the same and an unshifted key leaves the marks alone; with shift
    // the range is marked all the same.
    if (to != data->active || (qualifier & IEQUALIFIER_SHIFT))
        select_to(obj, data, to, qualifier, true);
    // Done even when the row did not change, as it may have been scrolled out of view.
    List_ShowRow(obj, data, to);
}

IPTR on_key(Object *obj, ListData *data, IntuiMessage *imsg, LONG muikey)
{
    // The wheel follows the pointer and not the active object, so it is handled before the
    // has_keys test.
    if (imsg->Code == NM_WHEEL_UP || imsg->Code == NM_WHEEL_DOWN) {
        if (!inside(obj, imsg->MouseX, imsg->MouseY))
            return 0;
        List_SetFirst(obj, data, data->first + (imsg->Code == NM_WHEEL_UP ? -kWheelRows : kWheelRows));
        return MUI_EventHandlerRC_Eat;
    }
    if ((imsg->Code & IECODE_UP_PREFIX) || !has_keys(obj))
        return 0;
    // Return acts as a double click on the active row; without one the key is left to others.
    if (imsg->Code == RAWKEY_RETURN || imsg->Code == RAWKEY_KP_ENTER) {
        if (!data->input || data->active < 0)
            return 0;
        List_DoubleClick(obj);
        return MUI_EventHandlerRC_Eat;
    }
    // Toggles the mark of the active row and leaves the other marks and the anchor alone.
    if (muikey == MUIKEY_PRESS) {
        if (!data->input || !multi(data) || data->active < 0)
            return 0;
        data->rows->set_marked(data->active, !data->rows->is_marked(data->active));
        List_Refresh(obj, data);
        return MUI_EventHandlerRC_Eat;
    }
    switch (muikey) {
    case MUIKEY_UP:
    case MUIKEY_DOWN:
    case MUIKEY_PAGEUP:
    case MUIKEY_PAGEDOWN:
    case MUIKEY_TOP:
    case MUIKEY_BOTTOM: key_move(obj, data, muikey, imsg->Qualifier); return MUI_EventHandlerRC_Eat;
    default: return 0;
    }
}

}  // namespace

IPTR ListInput_HandleEvent(Object *obj, ListData *data, MUIP_HandleEvent *msg)
{
    IntuiMessage *imsg = msg->imsg;
    // A hidden or disabled list leaves its messages to others.
    if (!imsg || !(_flags(obj) & MADF_SHOWN) || (_flags(obj) & MADF_DISABLED))
        return 0;
    switch (imsg->Class) {
    case IDCMP_MOUSEBUTTONS: return on_button(obj, data, imsg);
    case IDCMP_MOUSEMOVE: return on_move(obj, data, imsg);
    case IDCMP_RAWKEY: return on_key(obj, data, imsg, static_cast<LONG>(msg->muikey));
    default: return 0;
    }
}
