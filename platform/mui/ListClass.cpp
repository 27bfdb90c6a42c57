// List.mui: rows in columns (Listview.mui is in ListviewClass.cpp).

#include "platform/mui/ListClass.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/mui/GroupClass.h"
#include "platform/mui/ListData.h"
#include "platform/mui/TextEngine.h"

namespace {

// Keeps entries in data->rows and shows them as rows in columns. dispatch sends the list methods
// to on_ functions, which change the rows, put active, anchor and first right, and then redraw and
// update the scroll bar; a quiet list puts both off. List_SetActive and List_SetFirst work through
// SetAttrs, so that on_Set stores the value and notifications run. Entries pass through construct
// on the way in and destruct on the way out. Column widths are cached, with naturalDirty marking
// them as out of date, and image objects follow the list through setup, show, hide and cleanup.
IClass *g_class;

LONG count_of(const ListData *data) { return data->rows->size(); }

// Turns the caller's entry into the one the list keeps: a copied string, whatever the hook
// returns, or the same pointer. Null for a non-null entry means failure, and insert_one then adds
// no row. A hook gets the entry as its message, with no object.
APTR construct(ListData *data, APTR entry)
{
    if (data->construct == MUI_LIST_CONSTRUCT_STRING)
        return entry ? strdup(static_cast<const char *>(entry)) : nullptr;
    if (data->construct)
        return reinterpret_cast<APTR>(CallHookPkt(data->construct, nullptr, entry));
    return entry;
}

// Must undo what construct did: the string setting frees what strdup made, and without a hook the
// list leaves the entry to its owner. A null string is no problem, as free ignores it.
void destruct(ListData *data, APTR entry)
{
    if (data->destruct == MUI_LIST_DESTRUCT_STRING)
        std::free(entry);
    else if (data->destruct)
        CallHookPkt(data->destruct, nullptr, entry);
}

// Negative, zero or positive for a before, equal to or after b. A hook gets a as the object and b
// as the message, and its result passes through SIPTR so that a negative value keeps its sign.
// Without a hook the entries are read as C strings, null counting as empty.
int compare(ListData *data, APTR a, APTR b)
{
    if (data->compare)
        return static_cast<int>(static_cast<SIPTR>(CallHookPkt(data->compare, a, b)));
    return std::strcmp(a ? static_cast<const char *>(a) : "", b ? static_cast<const char *>(b) : "");
}

bool is_set_up(Object *obj) { return (_flags(obj) & MADF_SETUP) && _font(obj); }

// A position word: a row, or activeValue for the active row.
LONG resolve_pos(const ListData *data, IPTR pos, IPTR activeValue)
{
    if (pos == activeValue)
        return data->active;
    return static_cast<LONG>(static_cast<SIPTR>(pos));
}

bool valid_row(const ListData *data, LONG row) { return row >= 0 && row < count_of(data); }

// Redraws only when the change can be seen: a row at or above the last one
// shown, or columns that got wider.
void refresh_after_insert(Object *obj, ListData *data, LONG at, bool widened)
{
    // Rows above the view count too, because an insert there shifts what is shown. The + 1 covers
    // a row that is partly in view: from first 10 with 5 visible, an insert at 15 still redraws
    // and one at 16 just updates the bar.
    if (widened || at < data->first + List_VisibleRows(obj, data) + 1)
        List_Refresh(obj, data);
    else
        List_SyncBar(obj, data);
}

// The number of rows changed: notifications on MUIA_List_Entries run.
void entries_changed(Object *obj, ListData *data)
{
    SetAttrs(obj, MUIA_List_Entries, static_cast<IPTR>(count_of(data)), TAG_DONE);
}

// Inserts one entry; answers its row or -1. widened tells whether the
// natural column widths grew.
LONG insert_one(Object *obj, ListData *data, APTR entry, IPTR pos, bool *widened)
{
    APTR stored = construct(data, entry);
    if (!stored && entry)
        return -1;
    LONG at;
    if (pos == MUIV_List_Insert_Bottom) {
        at = count_of(data);
    } else if (pos == MUIV_List_Insert_Active) {
        // Goes before the active row and pushes it down, or to the end when no row is active.
        at = data->active >= 0 ? data->active : count_of(data);
    } else if (pos == MUIV_List_Insert_Sorted) {
        // Finds the first row that sorts after the new entry, so equal entries keep the order they
        // came in. This works only while the rows are already in compare order.
        at = data->rows->upper_bound(stored, [data](APTR a, APTR b) { return compare(data, a, b) < 0; });
    } else {
        at = std::clamp<LONG>(static_cast<LONG>(static_cast<SIPTR>(pos)), 0, count_of(data));
    }
    data->rows->insert(at, ListRow{stored, false});
    // Keeps active and anchor on the entries they stood for, now one row further down. at is 0 or
    // more, so -1 for none is left alone. No notification runs, as the active entry is the same.
    if (data->active >= at)
        ++data->active;
    if (data->anchor >= at)
        ++data->anchor;
    // Valid widths are updated from the new entry alone; while they are already out of date, or
    // there is no font to measure with, the flag leaves the work for later.
    if (!data->naturalDirty && is_set_up(obj)) {
        if (ListDraw_Measure(obj, data, stored, false) && widened)
            *widened = true;
    } else {
        data->naturalDirty = TRUE;
    }
    return at;
}

void apply_tags(ListData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        IPTR value = tag->ti_Data;
        switch (tag->ti_Tag) {
        case MUIA_List_ConstructHook: data->construct = reinterpret_cast<Hook *>(value); break;
        case MUIA_List_DestructHook: data->destruct = reinterpret_cast<Hook *>(value); break;
        case MUIA_List_DisplayHook:
            data->display = reinterpret_cast<Hook *>(value);
            data->naturalDirty = TRUE;
            break;
        case MUIA_List_CompareHook: data->compare = reinterpret_cast<Hook *>(value); break;
        case MUIA_List_Format:
            ListFormat_Parse(reinterpret_cast<CONST_STRPTR>(value), *data->columns);
            data->naturalDirty = TRUE;
            break;
        case MUIA_List_Title:
            data->title = value ? TRUE : FALSE;
            data->naturalDirty = TRUE;
            break;
        case MUIA_List_MinLineHeight: data->minLineHeight = static_cast<LONG>(value); break;
        case MUIA_List_Quiet: data->quiet = value ? TRUE : FALSE; break;
        case MUIA_List_AutoVisible: data->autoVisible = value ? TRUE : FALSE; break;
        case MUIA_List_AdjustWidth: data->adjustWidth = value ? TRUE : FALSE; break;
        case MUIA_List_DragSortable: data->dragSortable = value ? TRUE : FALSE; break;
        case MUIA_Listview_MultiSelect: data->multiSelect = static_cast<LONG>(value); break;
        case MUIA_Listview_Input: data->input = value ? TRUE : FALSE; break;
        default: break;
        }
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    TagItem defaults[] = {{MUIA_Frame, MUIV_Frame_ReadList},
                          {MUIA_Background, MUII_ListBack},
                          {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet copy{OM_NEW, defaults, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj)
        return 0;
    ListData *data = List_Data(obj);
    data->rows = new (std::nothrow) ListRows;
    data->images = new (std::nothrow) std::vector<ListImage *>;
    data->columns = new (std::nothrow) std::vector<ListColumn>;
    data->natural = new (std::nothrow) std::vector<LONG>;
    data->widest = new (std::nothrow) std::vector<LONG>;
    // CoerceMethod enters at this class, as a subclass has not finished its own OM_NEW. on_Dispose
    // tests rows and images for null, so it copes when some of the allocations are missing.
    if (!data->rows || !data->images || !data->columns || !data->natural || !data->widest) {
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    // Set before the tags are read. -1 stands for no row in these fields, since 0 is a valid row.
    // Fields not named here, such as the hooks, are expected to start as zero.
    data->active = -1;
    data->anchor = -1;
    data->lastRow = -1;
    data->pressRow = -1;
    data->dropMark = -1;
    data->input = TRUE;
    data->naturalDirty = TRUE;
    ListFormat_Parse(nullptr, *data->columns);
    apply_tags(data, msg->ops_AttrList);
    // Read after the other tags, so MUIA_List_ConstructHook applies to these entries wherever it
    // stands in the list. The array ends with a null pointer; entries that cannot be constructed
    // are left out.
    auto source = reinterpret_cast<APTR *>(GetTagData(MUIA_List_SourceArray, 0, msg->ops_AttrList));
    for (size_t i = 0; source && source[i]; ++i)
        insert_one(obj, data, source[i], MUIV_List_Insert_Bottom, nullptr);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    ListData *data = List_Data(obj);
    // Entries are destructed while data->rows and the hook are still there, and before the
    // superclass frees the object that holds data.
    if (data->rows)
        data->rows->each(0, count_of(data), [data](LONG, const ListRow &row) { destruct(data, row.entry); });
    if (data->images)
        for (ListImage *image : *data->images) {
            MUI_ForgetTextObject(image->obj);
            delete image;
        }
    delete data->rows;
    delete data->images;
    delete data->columns;
    delete data->natural;
    delete data->widest;
    data->widest = nullptr;
    data->rows = nullptr;
    data->images = nullptr;
    data->columns = nullptr;
    data->natural = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    ListData *data = List_Data(obj);
    // The old values are kept so that leaving quiet mode or a new line height can be noticed after
    // apply_tags has overwritten them. Changes made while quiet were not drawn, so the end of
    // quiet needs a full refresh.
    bool wasQuiet = data->quiet;
    LONG oldLineHeight = data->minLineHeight;
    apply_tags(data, msg->ops_AttrList);
    bool redraw = (wasQuiet && !data->quiet) || oldLineHeight != data->minLineHeight ||
                  FindTagItem(MUIA_List_Format, msg->ops_AttrList) || FindTagItem(MUIA_List_Title, msg->ops_AttrList);
    if (const TagItem *tag = FindTagItem(MUIA_List_Active, msg->ops_AttrList)) {
        LONG row = tag->ti_Data == MUIV_List_Active_Off ? -1 : static_cast<LONG>(static_cast<SIPTR>(tag->ti_Data));
        // A row outside the list counts as none. The anchor follows to the new active row, and
        // stays where it was when the active row is switched off.
        data->active = valid_row(data, row) ? row : -1;
        if (data->active >= 0)
            data->anchor = data->active;
        // May enter on_Set again through List_SetFirst; active is already stored by then. A
        // MUIA_List_First in the same list is handled afterwards and so has the last word.
        if (data->autoVisible && data->active >= 0)
            List_ShowRow(obj, data, data->active);
        redraw = true;
    }
    if (const TagItem *tag = FindTagItem(MUIA_List_First, msg->ops_AttrList)) {
        // The largest first row that still fills the view: 20 rows with 5 visible give 15, and a
        // list shorter than the view gives 0.
        LONG most = std::max<LONG>(0, count_of(data) - List_VisibleRows(obj, data));
        LONG first = std::clamp<LONG>(static_cast<LONG>(static_cast<SIPTR>(tag->ti_Data)), 0, most);
        if (first != data->first) {
            data->first = first;
            redraw = true;
        }
    }
    if (redraw)
        List_Refresh(obj, data);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    ListData *data = List_Data(obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MUIA_List_Entries: *store = static_cast<IPTR>(count_of(data)); return TRUE;
    case MUIA_List_Active: *store = data->active < 0 ? MUIV_List_Active_Off : static_cast<IPTR>(data->active); return TRUE;
    case MUIA_List_Quiet: *store = data->quiet; return TRUE;
    case MUIA_List_Title: *store = data->title; return TRUE;
    case MUIA_List_First: *store = static_cast<IPTR>(data->first); return TRUE;
    case MUIA_List_Visible: *store = static_cast<IPTR>(List_VisibleRows(obj, data)); return TRUE;
    case MUIA_List_DropMark: *store = static_cast<IPTR>(static_cast<SIPTR>(data->dropMark)); return TRUE;
    case MUIA_List_AutoVisible: *store = data->autoVisible; return TRUE;
    case MUIA_List_AdjustWidth: *store = data->adjustWidth; return TRUE;
    case MUIA_List_DragSortable: *store = data->dragSortable; return TRUE;
    case MUIA_List_MinLineHeight: *store = static_cast<IPTR>(data->minLineHeight); return TRUE;
    case MUIA_Listview_MultiSelect: *store = static_cast<IPTR>(data->multiSelect); return TRUE;
    case MUIA_Listview_Input: *store = data->input; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_InsertSingle(Object *obj, MUIP_List_InsertSingle *msg)
{
    ListData *data = List_Data(obj);
    bool widened = false;
    LONG at = insert_one(obj, data, msg->entry, msg->pos, &widened);
    if (at >= 0) {
        refresh_after_insert(obj, data, at, widened);
        entries_changed(obj, data);
    }
    return static_cast<IPTR>(static_cast<SIPTR>(at));
}

IPTR on_Insert(Object *obj, MUIP_List_Insert *msg)
{
    ListData *data = List_Data(obj);
    IPTR pos = msg->pos;
    bool widened = false;
    LONG lowest = count_of(data);
    // A count below 0 means the array ends with a null pointer; otherwise exactly count entries
    // are read, and a null among them is passed on as an entry.
    for (SIPTR i = 0; msg->entries && (msg->count < 0 ? msg->entries[i] != nullptr : i < msg->count); ++i) {
        // MUIV_List_Insert_Active holds for the first entry that gets in; from then on pos is a
        // plain row. A, B and C inserted at 2 land at 2, 3 and 4, and an entry that is refused
        // leaves no gap.
        LONG at = insert_one(obj, data, msg->entries[i], pos, &widened);
        if (at >= 0)
            lowest = std::min(lowest, at);
        // The next one goes after it, unless the list keeps its order.
        if (at >= 0 && pos != MUIV_List_Insert_Sorted && pos != MUIV_List_Insert_Bottom)
            pos = static_cast<IPTR>(at + 1);
    }
    refresh_after_insert(obj, data, lowest, widened);
    entries_changed(obj, data);
    return TRUE;
}

// The rows after a removal: active, anchor and first shift up.
void forget_row(Object *obj, ListData *data, LONG row)
{
    if (data->anchor == row)
        data->anchor = -1;
    else if (data->anchor > row)
        --data->anchor;
    if (data->first > 0 && data->first >= count_of(data))
        data->first = std::max<LONG>(0, count_of(data) - 1);
    // The row moving up into the gap becomes active, or the new last row if there was none below;
    // for an emptied list min gives -1, no row. This goes through SetAttrs because the active
    // entry is another one, whereas the plain decrement keeps the same entry.
    if (data->active == row)
        List_SetActive(obj, data, std::min(row, count_of(data) - 1));
    else if (data->active > row)
        --data->active;
}

IPTR on_Remove(Object *obj, MUIP_List_Remove *msg)
{
    ListData *data = List_Data(obj);
    LONG row = msg->pos == MUIV_List_Remove_Last ? count_of(data) - 1 : resolve_pos(data, msg->pos, MUIV_List_Remove_Active);
    if (!valid_row(data, row))
        return FALSE;
    // The order matters: ListDraw_Forget gets the entry while it still exists, the row leaves the
    // list before destruct frees the entry, and forget_row counts the rows that remain.
    ListDraw_Forget(obj, data, data->rows->entry(row));
    ListRow gone = data->rows->erase(row);
    destruct(data, gone.entry);
    forget_row(obj, data, row);
    List_Refresh(obj, data);
    entries_changed(obj, data);
    return TRUE;
}

IPTR on_Clear(Object *obj)
{
    ListData *data = List_Data(obj);
    // Until clear has run, the rows point at destructed entries, so nothing that draws or compares
    // may come in between. Listeners are told further down, when the list is already empty.
    data->rows->each(0, count_of(data), [data](LONG, const ListRow &row) { destruct(data, row.entry); });
    data->rows->clear();
    data->naturalDirty = TRUE;
    data->first = 0;
    data->anchor = -1;
    data->pressed = data->dragging = FALSE;
    data->dropMark = -1;
    if (data->active >= 0)
        List_SetActive(obj, data, -1);
    List_Refresh(obj, data);
    entries_changed(obj, data);
    return TRUE;
}

IPTR on_GetEntry(Object *obj, MUIP_List_GetEntry *msg)
{
    ListData *data = List_Data(obj);
    LONG row = resolve_pos(data, msg->pos, MUIV_List_GetEntry_Active);
    APTR entry = valid_row(data, row) ? data->rows->entry(row) : nullptr;
    if (msg->entry)
        *msg->entry = entry;
    return reinterpret_cast<IPTR>(entry);
}

IPTR on_Jump(Object *obj, MUIP_List_Jump *msg)
{
    ListData *data = List_Data(obj);
    LONG row = resolve_pos(data, msg->pos, MUIV_List_Jump_Active);
    if (!valid_row(data, row))
        return FALSE;
    List_ShowRow(obj, data, row);
    return TRUE;
}

IPTR on_Redraw(Object *obj, MUIP_List_Redraw *msg)
{
    ListData *data = List_Data(obj);
    // A changed entry may have changed its texts' widths.
    if (msg->pos == MUIV_List_Redraw_All || valid_row(data, resolve_pos(data, msg->pos, MUIV_List_Redraw_Active)))
        data->naturalDirty = TRUE;
    List_Refresh(obj, data);
    return TRUE;
}

// Applies seltype to one row; answers its mark afterwards.
bool select_row(ListData *data, LONG row, IPTR seltype)
{
    bool marked = data->rows->is_marked(row);
    if (seltype == MUIV_List_Select_On || seltype == MUIV_List_Select_Off)
        data->rows->set_marked(row, seltype == MUIV_List_Select_On);
    else if (seltype == MUIV_List_Select_Toggle)
        data->rows->set_marked(row, !marked);
    return data->rows->is_marked(row);
}

IPTR on_Select(Object *obj, MUIP_List_Select *msg)
{
    ListData *data = List_Data(obj);
    if (msg->pos == MUIV_List_Select_All) {
        if (msg->seltype == MUIV_List_Select_On || msg->seltype == MUIV_List_Select_Off) {
            data->rows->set_all_marked(msg->seltype == MUIV_List_Select_On);
        } else if (msg->seltype == MUIV_List_Select_Toggle) {
            for (LONG row = 0; row < count_of(data); ++row)
                select_row(data, row, MUIV_List_Select_Toggle);
        }
        // For all rows together state receives the number of marked ones; for a single row,
        // further down, it receives On or Off.
        if (msg->state)
            *msg->state = data->rows->marked();
        if (msg->seltype != MUIV_List_Select_Ask)
            List_Refresh(obj, data);
        return TRUE;
    }
    LONG row = resolve_pos(data, msg->pos, MUIV_List_Select_Active);
    if (!valid_row(data, row))
        return FALSE;
    bool marked = select_row(data, row, msg->seltype);
    if (msg->state)
        *msg->state = marked ? MUIV_List_Select_On : MUIV_List_Select_Off;
    if (msg->seltype != MUIV_List_Select_Ask)
        List_Refresh(obj, data);
    return TRUE;
}

IPTR on_NextSelected(Object *obj, MUIP_List_NextSelected *msg)
{
    ListData *data = List_Data(obj);
    if (!msg->pos)
        return static_cast<IPTR>(static_cast<SIPTR>(MUIV_List_NextSelected_End));
    // The variable behind pos is both the place to go on from and the answer, so the caller passes
    // it back until it holds MUIV_List_NextSelected_End. With rows 2 and 5 marked, the calls give
    // 2, 5 and then the end.
    LONG from = *msg->pos;
    LONG next = MUIV_List_NextSelected_End;
    if (data->rows->marked() == 0) {
        // No marks: the active row stands for the selection, once.
        if (from == MUIV_List_NextSelected_Start && data->active >= 0)
            next = data->active;
    } else {
        LONG start = from < 0 ? 0 : from + 1;
        for (LONG row = std::max<LONG>(0, start); row < count_of(data); ++row)
            if (data->rows->is_marked(row)) {
                next = row;
                break;
            }
    }
    *msg->pos = next;
    (void)obj;
    return static_cast<IPTR>(static_cast<SIPTR>(next));
}

// A Move/Exchange position word; other is the row the _Next/_Previous
// words count from.
LONG move_pos(const ListData *data, IPTR pos, LONG other)
{
    if (pos == MUIV_List_Move_Active)
        return data->active;
    if (pos == MUIV_List_Move_Bottom)
        return count_of(data) - 1;
    if (pos == MUIV_List_Move_Next)
        return other >= 0 ? other + 1 : -1;
    if (pos == MUIV_List_Move_Previous)
        return other >= 0 ? other - 1 : -1;
    return static_cast<LONG>(static_cast<SIPTR>(pos));
}

IPTR on_Move(Object *obj, MUIP_List_Move *msg)
{
    ListData *data = List_Data(obj);
    // from has no row to count from, so _Next or _Previous here gives -1 and the move is refused.
    // to counts from the row just found, and a step past either end fails valid_row as well.
    LONG from = move_pos(data, msg->from, -1);
    LONG to = move_pos(data, msg->to, from);
    if (!valid_row(data, from) || !valid_row(data, to))
        return FALSE;
    List_MoveRow(data, from, to);
    List_Refresh(obj, data);
    return TRUE;
}

IPTR on_Exchange(Object *obj, MUIP_List_Exchange *msg)
{
    ListData *data = List_Data(obj);
    LONG a = move_pos(data, msg->pos1, -1);
    LONG b = move_pos(data, msg->pos2, a);
    if (!valid_row(data, a) || !valid_row(data, b))
        return FALSE;
    if (a != b) {
        // Two moves make a swap. In A B C D E with rows 1 and 3, the first gives A D B C E and
        // leaves B at low + 1 = 2; the second takes it to 3, giving A D C B E. Neighbours need
        // just the first, as low + 1 then equals high.
        LONG low = std::min(a, b), high = std::max(a, b);
        List_MoveRow(data, high, low);
        List_MoveRow(data, low + 1, high);
    }
    List_Refresh(obj, data);
    return TRUE;
}

IPTR on_CreateImage(Object *obj, MUIP_List_CreateImage *msg)
{
    ListData *data = List_Data(obj);
    if (!msg->obj)
        return 0;
    auto image = new (std::nothrow) ListImage{msg->obj, {}};
    if (!image)
        return 0;
    MUI_TextObjectHandle(msg->obj, image->handle);
    data->images->push_back(image);
    // An image that joins late is brought to the state the list is in, because on_Setup and
    // on_Show have already passed.
    if (_flags(obj) & MADF_SETUP && DoMethod(msg->obj, MUIM_Setup, muiRenderInfo(obj)))
        MUI_AskMinMax(msg->obj, nullptr);
    if (_flags(obj) & MADF_SHOWN)
        DoMethod(msg->obj, MUIM_Show, nullptr);
    data->naturalDirty = TRUE;
    // The handle's hexadecimal form is the text engine's name of the object.
    return reinterpret_cast<IPTR>(msg->obj);
}

IPTR on_DeleteImage(Object *obj, MUIP_List_DeleteImage *msg)
{
    ListData *data = List_Data(obj);
    auto &images = *data->images;
    for (auto it = images.begin(); it != images.end(); ++it) {
        if (reinterpret_cast<APTR>((*it)->obj) != msg->listimg)
            continue;
        // Kept in a local because erase invalidates the iterator; the return at the end leaves the
        // loop before it could be used again.
        ListImage *image = *it;
        if (_flags(image->obj) & MADF_SHOWN)
            DoMethod(image->obj, MUIM_Hide);
        if (_flags(image->obj) & MADF_SETUP)
            DoMethod(image->obj, MUIM_Cleanup);
        MUI_ForgetTextObject(image->obj);
        images.erase(it);
        delete image;
        data->naturalDirty = TRUE;
        return TRUE;
    }
    return FALSE;
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    ListData *data = List_Data(obj);
    LONG line = List_RowHeight(obj);
    LONG wide = 40;
    if (data->adjustWidth && _font(obj)) {
        ListDraw_Measure(obj, data, nullptr, true);
        LONG columns = 0;
        // The gap after the last column is left out: natural widths 30 and 50 with a delta of 4
        // give 84.
        for (size_t c = 0; c < data->natural->size(); ++c)
            columns += (*data->natural)[c] + (c + 1 < data->natural->size() ? (*data->columns)[c].delta : 0);
        wide = std::max(wide, columns);
    }
    MUI_MinMax *mm = msg->MinMaxInfo;
    mm->MinWidth += wide;
    mm->DefWidth += std::max<LONG>(wide, 200);
    mm->MaxWidth += MUI_MAXMAX;
    mm->MinHeight += 3 * line;
    mm->DefHeight += 8 * line;
    mm->MaxHeight += MUI_MAXMAX;
    return TRUE;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    if ((msg->flags & MADF_DRAWOBJECT) && _rp(obj) && _font(obj)) {
        ListDraw_Rows(obj, List_Data(obj));
        List_SyncBar(obj, List_Data(obj));  // the rows in view may be others after a new layout
    }
    return 0;
}

IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    ListData *data = List_Data(obj);
    data->naturalDirty = TRUE;  // the font may be another one
    // No real count or row is -1, so the next List_SyncBar sees a difference and sends the values
    // to the bar.
    data->barEntries = data->barVisible = data->barFirst = -1;
    // Image sizes are asked for at once, because List_RowHeight reads _minheight of images that
    // are set up.
    for (ListImage *image : *data->images)
        if (DoMethod(image->obj, MUIM_Setup, muiRenderInfo(obj)))
            MUI_AskMinMax(image->obj, nullptr);
    if (Object *window = _win(obj)) {
        // The window gets the address of this node, which therefore has to stay valid until
        // on_Cleanup removes it.
        data->handler = MUI_EventHandlerNode{};
        data->handler.ehn_Object = obj;
        data->handler.ehn_Class = g_class;
        data->handler.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE | IDCMP_RAWKEY;
        data->handlerAdded = DoMethod(window, MUIM_Window_AddEventHandler, &data->handler) ? TRUE : FALSE;
    }
    return TRUE;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    ListData *data = List_Data(obj);
    if (data->handlerAdded && _win(obj))
        DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->handler);
    data->handlerAdded = FALSE;
    data->pressed = data->dragging = FALSE;
    data->dropMark = -1;
    for (ListImage *image : *data->images) {
        if (_flags(image->obj) & MADF_SHOWN)
            DoMethod(image->obj, MUIM_Hide);
        if (_flags(image->obj) & MADF_SETUP)
            DoMethod(image->obj, MUIM_Cleanup);
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Show(IClass *cl, Object *obj, Msg msg)
{
    // The list is shown first and its images after it; on_Hide goes the other way round. An image
    // whose setup failed is left out.
    DoSuperMethodA(cl, obj, msg);
    for (ListImage *image : *List_Data(obj)->images)
        if ((_flags(image->obj) & MADF_SETUP) && !(_flags(image->obj) & MADF_SHOWN))
            DoMethod(image->obj, MUIM_Show, nullptr);
    return TRUE;
}

IPTR on_Hide(IClass *cl, Object *obj, Msg msg)
{
    for (ListImage *image : *List_Data(obj)->images)
        if (_flags(image->obj) & MADF_SHOWN)
            DoMethod(image->obj, MUIM_Hide);
    return DoSuperMethodA(cl, obj, msg);
}

// A list taken out of its list view (whose owner keeps the list) no longer
// has that view's bar, which goes with the view.
IPTR on_DisconnectParent(IClass *cl, Object *obj, Msg msg)
{
    List_Data(obj)->bar = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_List_InsertSingle: return on_InsertSingle(obj, reinterpret_cast<MUIP_List_InsertSingle *>(msg));
    case MUIM_List_Insert: return on_Insert(obj, reinterpret_cast<MUIP_List_Insert *>(msg));
    case MUIM_List_Remove: return on_Remove(obj, reinterpret_cast<MUIP_List_Remove *>(msg));
    case MUIM_List_Clear: return on_Clear(obj);
    case MUIM_DisconnectParent: return on_DisconnectParent(cl, obj, msg);
    case MUIM_List_GetEntry: return on_GetEntry(obj, reinterpret_cast<MUIP_List_GetEntry *>(msg));
    case MUIM_List_Jump: return on_Jump(obj, reinterpret_cast<MUIP_List_Jump *>(msg));
    case MUIM_List_Redraw: return on_Redraw(obj, reinterpret_cast<MUIP_List_Redraw *>(msg));
    case MUIM_List_Select: return on_Select(obj, reinterpret_cast<MUIP_List_Select *>(msg));
    case MUIM_List_NextSelected: return on_NextSelected(obj, reinterpret_cast<MUIP_List_NextSelected *>(msg));
    case MUIM_List_Move: return on_Move(obj, reinterpret_cast<MUIP_List_Move *>(msg));
    case MUIM_List_Exchange: return on_Exchange(obj, reinterpret_cast<MUIP_List_Exchange *>(msg));
    case MUIM_List_CreateImage: return on_CreateImage(obj, reinterpret_cast<MUIP_List_CreateImage *>(msg));
    case MUIM_List_DeleteImage: return on_DeleteImage(obj, reinterpret_cast<MUIP_List_DeleteImage *>(msg));
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_HandleEvent: return ListInput_HandleEvent(obj, List_Data(obj), reinterpret_cast<MUIP_HandleEvent *>(msg));
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MUIM_Show: return on_Show(cl, obj, msg);
    case MUIM_Hide: return on_Hide(cl, obj, msg);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

ListData *List_Data(Object *obj) { return static_cast<ListData *>(INST_DATA(g_class, obj)); }
IClass *List_Class(void) { return g_class; }

// How many rows fit whole, but at least 1, so a view too low for a row still counts one. 100
// pixels at 10 per row give 10, or 9 with a title, which takes up one row. Before setup there is
// no layout to measure, so it answers 1.
LONG List_VisibleRows(Object *obj, ListData *data)
{
    if (!(_flags(obj) & MADF_SETUP) || _mheight(obj) <= 0)
        return 1;
    LONG line = List_RowHeight(obj);
    return std::max<LONG>(1, _mheight(obj) / line - (data->title ? 1 : 0));
}

// Clamps before sending, so that notifications carry the row that on_Set will store. data->first
// is written by on_Set, not here.
void List_SetFirst(Object *obj, ListData *data, LONG first)
{
    LONG most = std::max<LONG>(0, count_of(data) - List_VisibleRows(obj, data));
    first = std::clamp<LONG>(first, 0, most);
    if (first != data->first)
        SetAttrs(obj, MUIA_List_First, static_cast<IPTR>(first), TAG_DONE);
}

// Scrolls as little as needed and answers whether the view had to move. With 5 rows shown from 0,
// row 7 gives 7 - 5 + 1 = 3; a row in view keeps first and is just redrawn. When the view moves,
// on_Set does the redraw.
bool List_ShowRow(Object *obj, ListData *data, LONG row)
{
    LONG visible = List_VisibleRows(obj, data);
    LONG first = data->first;
    if (row < first)
        first = row;
    else if (row >= first + visible)
        first = row - visible + 1;
    if (first == data->first) {
        List_Refresh(obj, data);
        return false;
    }
    List_SetFirst(obj, data, first);
    return true;
}

void List_SetActive(Object *obj, ListData *data, LONG row)
{
    if (!valid_row(data, row))
        row = -1;
    SetAttrs(obj, MUIA_List_Active, row < 0 ? MUIV_List_Active_Off : static_cast<IPTR>(row), TAG_DONE);
}

void List_Refresh(Object *obj, ListData *data)
{
    if (data->quiet)
        return;
    MUI_Redraw(obj, MADF_DRAWOBJECT);
    List_SyncBar(obj, data);
}

void List_SyncBar(Object *obj, ListData *data)
{
    if (!data->bar || data->quiet)
        return;
    LONG entries = count_of(data), visible = List_VisibleRows(obj, data), first = data->first;
    if (entries == data->barEntries && visible == data->barVisible && first == data->barFirst)
        return;
    data->barEntries = entries;
    data->barVisible = visible;
    data->barFirst = first;
    // MUIA_NoNotify keeps the bar from reporting this change as if the user had moved it, which
    // could lead back into the list.
    SetAttrs(data->bar, MUIA_NoNotify, TRUE, MUIA_Prop_Entries, static_cast<IPTR>(entries), MUIA_Prop_Visible,
             static_cast<IPTR>(visible), MUIA_Prop_First, static_cast<IPTR>(first), TAG_DONE);
}

// to is the row's place after the move. Taking row 0 of A B C D to 2 leaves B C D and inserts at
// 2, giving B C A D; rows 1 and 2 shift to 0 and 1. Moving from 3 to 1 shifts rows 1 and 2 down
// instead. follow applies this to active and anchor, and leaves -1 alone. Both rows must be valid,
// and redrawing is left to the caller.
void List_MoveRow(ListData *data, LONG from, LONG to)
{
    if (from == to)
        return;
    ListRow row = data->rows->erase(from);
    data->rows->insert(to, row);
    auto follow = [from, to](LONG &index) {
        if (index == from)
            index = to;
        else if (from < to && index > from && index <= to)
            --index;
        else if (from > to && index >= to && index < from)
            ++index;
    };
    follow(data->active);
    follow(data->anchor);
}

void List_DoubleClick(Object *obj)
{
    SetAttrs(obj, MUIA_Listview_DoubleClick, TRUE, TAG_DONE);
    Object *parent = MUI_ParentOf(obj);
    if (parent && MUI_IsKindOf(parent, Listview_Class()))
        SetAttrs(parent, MUIA_Listview_DoubleClick, TRUE, TAG_DONE);
}

extern "C" {

LONG List_RowHeight(Object *list)
{
    ListData *data = List_Data(list);
    // At least 1, so List_VisibleRows can divide by it; without a font, 8 stands in for its
    // height.
    LONG height = std::max<LONG>({1, data->minLineHeight, _font(list) ? _font(list)->tf_YSize : 8});
    // Rows are as tall as the tallest inline image, so images never reach into the next row.
    if (data->images)
        for (const ListImage *image : *data->images)
            if (_flags(image->obj) & MADF_SETUP)
                height = std::max<LONG>(height, _minheight(image->obj));
    return height;
}

LONG List_ColumnAt(Object *list, LONG x)
{
    if (!(_flags(list) & MADF_SETUP) || x < _mleft(list) || x > _mright(list))
        return -1;
    std::vector<LONG> widths, left;
    ListDraw_Columns(list, List_Data(list), widths, left);
    LONG offset = x - _mleft(list);
    // Searches from the right for the first column that starts at or before offset, so a gap
    // belongs to the column on its left. With starts 0, 34 and 90, offset 50 gives column 1.
    for (size_t c = left.size(); c-- > 0;)
        if (offset >= left[c])
            return static_cast<LONG>(c);
    return -1;
}

void List_SortRows(Object *list, int (*compare)(APTR a, APTR b, void *user), void *user)
{
    ListData *data = List_Data(list);
    APTR active = valid_row(data, data->active) ? data->rows->entry(data->active) : nullptr;
    std::vector<ListRow> rows = data->rows->take_all();
    // Rows that compare equal keep their order. compare has to be a consistent ordering, as
    // std::stable_sort requires, and it gets the caller's user pointer unchanged.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const ListRow &a, const ListRow &b) { return compare(a.entry, b.entry, user) < 0; });
    if (active)
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].entry == active) {
                data->active = static_cast<LONG>(i);
                break;
            }
    // The old anchor number could now name another entry, so the anchor joins the active row.
    data->anchor = data->active;
    data->rows->assign(std::move(rows));
    List_Refresh(list, data);
}

MUI_CustomClass *ListClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(ListData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
