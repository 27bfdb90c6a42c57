// NList.mcc: List.mui with title clicks and sorting by column.

#include "platform/mui/NListClass.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/Latin1.h"
#include "platform/display/RawKey.h"
#include "platform/mui/ListFormat.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"

namespace {

// Adds a sort order and clickable column titles to List.mui. A click in the title row passes
// through on_HandleEvent and sets MUIA_NList_TitleClick; it does not sort by itself, so a
// notification on that attribute has to ask for the sort. MUIM_NList_Sort3 and a changed
// MUIA_NList_TitleMark both end in sort_rows, which records the order and has the list rearrange
// its rows through compare_entries. The event handler lives in the instance data and is registered
// with the window from Setup to Cleanup.
struct NListData {
    Hook *display;
    Hook *compare2;
    LONG minColSortable;
    LONG titleClick;
    IPTR sortType;  // the current order; MUIV_NList_SortType_None: unsorted
    BOOL title;
    MUI_EventHandlerNode handler;
    BOOL handlerAdded;
};

IClass *g_class;

NListData *data_of(Object *obj) { return static_cast<NListData *>(INST_DATA(g_class, obj)); }

// Keeps this class's view of the tags at creation and on each set; when a tag is repeated the last
// one counts. The hooks are kept as pointers, so they must outlive their use here.
void note_tags(NListData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MUIA_List_DisplayHook: data->display = reinterpret_cast<Hook *>(tag->ti_Data); break;
        case MUIA_List_Title: data->title = tag->ti_Data ? TRUE : FALSE; break;
        case MUIA_NList_CompareHook2: data->compare2 = reinterpret_cast<Hook *>(tag->ti_Data); break;
        case MUIA_NList_MinColSortable: data->minColSortable = static_cast<LONG>(static_cast<SIPTR>(tag->ti_Data)); break;
        default: break;
        }
    }
}

// Without a display hook the entry itself is the text of column 0 and other columns are empty.
// With one, the hook fills the cells for the whole row and one is picked, so the result may be
// valid only until the hook's next call.
CONST_STRPTR column_text(NListData *data, APTR entry, LONG column)
{
    if (!data->display)
        return column == 0 ? static_cast<CONST_STRPTR>(entry) : "";
    // Starting with nulls lets a cell the hook leaves unset read as an empty text.
    const char *cells[LIST_MAX_COLUMNS] = {};
    CallHookPkt(data->display, cells, entry);
    return column >= 0 && column < LIST_MAX_COLUMNS && cells[column] ? cells[column] : "";
}

int compare_entries(Object *obj, NListData *data, APTR a, APTR b, IPTR sortType)
{
    // The compare hook gets sortType whole, reverse bit included, and its answer is used as it is:
    // the hook must turn the order round itself.
    if (data->compare2) {
        MUIP_NList_CompareHook2 msg{a, b, sortType};
        return static_cast<int>(static_cast<LONG>(CallHookPkt(data->compare2, obj, &msg)));
    }
    LONG column = static_cast<LONG>(sortType & 0xff);
    // Swapping the entries reverses the order but still lets equal texts compare as 0, so a stable
    // sort keeps their order. For example, 0x80000002 compares column 2 with the entries swapped.
    if (sortType & MUIV_NList_SortType_Reverse)
        std::swap(a, b);
    // The display hook may answer a static buffer: copy the first text.
    std::string first = column_text(data, a, column);
    return Stricmp(first.c_str(), column_text(data, b, column));
}

// Carries the arguments of one sort to the callback; it lives on the stack of sort_rows and is
// valid only during that call.
struct SortContext {
    Object *obj;
    NListData *data;
    IPTR sortType;
};

int compare_for_sort(APTR a, APTR b, void *user)
{
    auto *context = static_cast<SortContext *>(user);
    return compare_entries(context->obj, context->data, a, b, context->sortType);
}

// Re-orders the rows in place: no entry is copied or freed, marks and the
// active entry move with their rows.
void sort_rows(Object *obj, NListData *data, IPTR sortType)
{
    data->sortType = sortType;
    // Going back to unsorted only forgets the order; the rows stay where the last sort put them.
    if (sortType == MUIV_NList_SortType_None)
        return;
    SortContext context{obj, data, sortType};
    List_SortRows(obj, compare_for_sort, &context);
}

IPTR on_Sort3(Object *obj, MUIP_NList_Sort3 *msg)
{
    NListData *data = data_of(obj);
    IPTR sortType = msg->sortType;
    if (msg->flags & MUIV_NList_Sort3_Toggle) {
        // With Toggle only the column of the request counts. From unsorted, asking for column 2
        // three times gives 2, then 0x80000002, then 2 again.
        IPTR column = sortType & 0xff;
        // MUIV_NList_SortType_None has 0 in its low 8 bits, so without the first test an unsorted
        // list would pass for one sorted by column 0.
        bool same = data->sortType != MUIV_NList_SortType_None && (data->sortType & 0xff) == column;
        sortType = same ? (data->sortType ^ MUIV_NList_SortType_Reverse) : column;
    }
    sort_rows(obj, data, sortType);
    return TRUE;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    NListData *data = data_of(obj);
    *data = NListData{};
    // -1 means no sortable column and no click yet; 0 would name the first column. These defaults
    // go in before the tags are read, so that a tag can replace them.
    data->minColSortable = -1;
    data->titleClick = -1;
    data->sortType = MUIV_NList_SortType_None;
    note_tags(data, msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    NListData *data = data_of(obj);
    // Comes before the title mark, so a compare hook given in the same call is already used for
    // that sort.
    note_tags(data, msg->ops_AttrList);
    // Setting the mark to the current order does not sort again; after rows change,
    // MUIM_NList_Sort3 without Toggle sorts again by the same order.
    if (const TagItem *tag = FindTagItem(MUIA_NList_TitleMark, msg->ops_AttrList))
        if (tag->ti_Data != data->sortType)
            sort_rows(obj, data, tag->ti_Data);
    if (const TagItem *tag = FindTagItem(MUIA_NList_TitleClick, msg->ops_AttrList))
        data->titleClick = static_cast<LONG>(static_cast<SIPTR>(tag->ti_Data));
    // The superclass comes last, so notifications it runs find the new order and clicked column in
    // place.
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    NListData *data = data_of(obj);
    switch (msg->opg_AttrID) {
    case MUIA_NList_TitleMark: *msg->opg_Storage = data->sortType; return TRUE;
    case MUIA_NList_TitleClick: *msg->opg_Storage = static_cast<IPTR>(data->titleClick); return TRUE;
    case MUIA_NList_MinColSortable: *msg->opg_Storage = static_cast<IPTR>(data->minColSortable); return TRUE;
    case MUIA_NList_CompareHook2: *msg->opg_Storage = reinterpret_cast<IPTR>(data->compare2); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// A click on the title row: the column under the pointer.
IPTR on_HandleEvent(IClass *cl, Object *obj, MUIP_HandleEvent *msg)
{
    NListData *data = data_of(obj);
    IntuiMessage *imsg = msg->imsg;
    if (imsg && imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTDOWN && data->title &&
        data->minColSortable >= 0 && (_flags(obj) & MADF_SHOWN) && !(_flags(obj) & MADF_DISABLED)) {
        // The title takes the first row of the inner area: with a top of 20 and a row height of
        // 10, it covers y 20 to 29.
        LONG line = List_RowHeight(obj);
        if (imsg->MouseX >= _mleft(obj) && imsg->MouseX <= _mright(obj) && imsg->MouseY >= _mtop(obj) &&
            imsg->MouseY < _mtop(obj) + line && _mwidth(obj) > 0) {
            LONG column = List_ColumnAt(obj, imsg->MouseX);
            // Set through SetAttrs, not straight into the field, so that notifications run.
            // Columns below minColSortable set nothing.
            if (column >= 0 && column >= data->minColSortable)
                SetAttrs(obj, MUIA_NList_TitleClick, static_cast<IPTR>(column), TAG_DONE);
            // Eaten even when the column is not sortable, so a click on the title cannot select a
            // row.
            return MUI_EventHandlerRC_Eat;
        }
    }
    (void)cl;
    return 0;
}

// Our own handler goes before the list's (priority 1), so the list never
// sees title clicks; other clicks reach the list through its own handler.
IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    NListData *data = data_of(obj);
    if (Object *window = _win(obj)) {
        // The window is given a pointer to this node inside the instance data, so it must be
        // removed before the object goes away.
        data->handler = MUI_EventHandlerNode{};
        data->handler.ehn_Priority = 1;
        data->handler.ehn_Object = obj;
        // Names this class, so the window's events enter at this dispatcher.
        data->handler.ehn_Class = g_class;
        data->handler.ehn_Events = IDCMP_MOUSEBUTTONS;
        data->handlerAdded = DoMethod(window, MUIM_Window_AddEventHandler, &data->handler) ? TRUE : FALSE;
    }
    return TRUE;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    NListData *data = data_of(obj);
    // Taken out before the superclass cleans up, while the window is still known. Clearing the
    // flag afterwards keeps a later Cleanup from removing a handler that was not added again.
    if (data->handlerAdded && _win(obj))
        DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->handler);
    data->handlerAdded = FALSE;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_NList_Sort3: return on_Sort3(obj, reinterpret_cast<MUIP_NList_Sort3 *>(msg));
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MUIM_HandleEvent: {
        auto *event = reinterpret_cast<MUIP_HandleEvent *>(msg);
        // Button events stop here even when unused: the list gets them through its own handler,
        // and passing them up would treat one click twice.
        if (event->imsg && event->imsg->Class == IDCMP_MOUSEBUTTONS)
            return on_HandleEvent(cl, obj, event);
        return DoSuperMethodA(cl, obj, msg);
    }
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MUI_CustomClass *NListClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("List.mui"), sizeof(NListData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
