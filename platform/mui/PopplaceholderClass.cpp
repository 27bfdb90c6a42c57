// Popplaceholder.mcc: a Popobject.mui with a field and a list of
// "insert|description" rows.

#include "platform/mui/PopplaceholderClass.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/mui/ListClass.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Builds a text field, a pop-up button and a two-column list and hands them to Popobject as its
// string, button and pop-up object. The list keeps each row as one whole text: display_row splits
// it at the bar when it is shown, and insert_row puts the part before the bar into the field. A
// double click closes the pop-up with success, which makes the superclass call obj_str for the
// active row, while MUIM_Popplaceholder_Insert goes to insert_row directly. Contents and length
// queries are answered by the field.
constexpr IPTR kDefaultMaxLen = 256;

struct PopplaceholderData {
    // The field is a child of the group and the list sits inside the pop-up's view, so once
    // creation has succeeded neither is disposed of separately here.
    Object *string;
    Object *list;
    // Both hooks point back to this structure through h_Data, so they are valid only as long as
    // the object.
    Hook objStr;
    Hook display;
    // The list receives bare pointers into these strings, so they must outlive the call to
    // display_row; the next row shown overwrites them.
    std::string *cells;  // the two column texts of the row being shown
};

IClass *g_class;

PopplaceholderData *data_of(Object *obj) { return static_cast<PopplaceholderData *>(INST_DATA(g_class, obj)); }

IPTR display_row(Hook *hook, APTR array, APTR entry)
{
    auto *data = static_cast<PopplaceholderData *>(hook->h_Data);
    auto **cells = static_cast<const char **>(array);
    // A null entry asks for the title row, which stays blank.
    if (!entry) {
        cells[0] = cells[1] = "";
        return 0;
    }
    std::string row = static_cast<const char *>(entry);
    // Only the first bar separates: "a|b|c" gives "a" and "b|c". Without a bar, find returns npos,
    // so the whole row lands in the first column and the second is empty.
    size_t bar = row.find('|');
    data->cells[0] = row.substr(0, bar);
    data->cells[1] = bar == std::string::npos ? "" : row.substr(bar + 1);
    cells[0] = data->cells[0].c_str();
    cells[1] = data->cells[1].c_str();
    return 0;
}

// The text before the bar goes into the field at its cursor.
bool insert_row(PopplaceholderData *data, IPTR row)
{
    APTR entry = nullptr;
    DoMethod(data->list, MUIM_List_GetEntry, row, &entry);
    if (!entry)
        return false;
    const char *text = static_cast<const char *>(entry);
    const char *bar = strchr(text, '|');
    std::string insert(text, bar ? static_cast<size_t>(bar - text) : strlen(text));
    IPTR contents = 0, pos = 0, maxLen = 0;
    GetAttr(MUIA_String_Contents, data->string, &contents);
    GetAttr(MUIA_String_BufferPos, data->string, &pos);
    // A limit of 0 switches the length check off. With 256, a field of 250 characters accepts 5
    // more (255) but refuses 6.
    GetAttr(MUIA_String_MaxLen, data->string, &maxLen);
    // A copy, because the field's own buffer must not be edited behind its back.
    std::string now = contents ? reinterpret_cast<const char *>(contents) : "";
    // Keeps the position within the text, as std::string::insert throws when it lies past the end.
    pos = std::min<IPTR>(pos, now.size());
    // The field holds at most maxLen - 1 characters: a row that does not fit is not cut in half.
    if (maxLen && now.size() + insert.size() >= maxLen)
        return false;
    now.insert(pos, insert);
    // The new position counts in the new text, so it follows the contents. "abcd" with the cursor
    // at 2 and "XY" inserted becomes "abXYcd" with the cursor at 4, behind the insertion.
    SetAttrs(data->string, MUIA_String_Contents, reinterpret_cast<IPTR>(now.c_str()), MUIA_String_BufferPos,
             pos + insert.size(), TAG_DONE);
    return true;
}

IPTR obj_str(Hook *hook, APTR, APTR)
{
    auto *data = static_cast<PopplaceholderData *>(hook->h_Data);
    // Starts as "no active entry", so a list that gives no answer inserts nothing.
    IPTR active = MUIV_List_Active_Off;
    GetAttr(MUIA_List_Active, data->list, &active);
    if (active != MUIV_List_Active_Off)
        insert_row(data, active);
    return 0;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    const TagItem *attrs = msg->ops_AttrList;
    // Allocated before any object, so that a failure here has nothing to dispose of.
    auto *cells = new (std::nothrow) std::string[2];
    if (!cells)
        return 0;
    Object *string = MUI_NewObject("String.mui", MUIA_Frame, MUIV_Frame_String, MUIA_String_MaxLen,
                                   GetTagData(MUIA_String_MaxLen, kDefaultMaxLen, attrs), MUIA_String_Contents,
                                   GetTagData(MUIA_String_Contents, 0, attrs), MUIA_CycleChain, TRUE, TAG_DONE);
    Object *button = MUI_MakeObject(MUIO_PopButton, MUII_PopUp);
    Object *list = MUI_NewObject("List.mui", MUIA_List_Format, reinterpret_cast<IPTR>("BAR,"),
                                 MUIA_List_ConstructHook, reinterpret_cast<IPTR>(MUI_LIST_CONSTRUCT_STRING),
                                 MUIA_List_DestructHook, reinterpret_cast<IPTR>(MUI_LIST_DESTRUCT_STRING),
                                 MUIA_Frame, MUIV_Frame_InputList, TAG_DONE);
    Object *view = list ? MUI_NewObject("Listview.mui", MUIA_Listview_List, list, TAG_DONE) : nullptr;
    // The view disposes of the list inside it, so the list is disposed of by itself only when no
    // view was made.
    if (!string || !button || !view) {
        MUI_DisposeObject(string);
        MUI_DisposeObject(button);
        if (view)
            MUI_DisposeObject(view);
        else
            MUI_DisposeObject(list);
        delete[] cells;
        return 0;
    }
    // Placed before the caller's tags: the superclasses take the first string, button and object
    // they find, so these cannot be replaced from outside.
    TagItem tags[] = {{MUIA_Popstring_String, reinterpret_cast<IPTR>(string)},
                      {MUIA_Popstring_Button, reinterpret_cast<IPTR>(button)},
                      {MUIA_Popobject_Object, reinterpret_cast<IPTR>(view)},
                      {TAG_MORE, reinterpret_cast<IPTR>(attrs)}};
    opSet copy{OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj) {
        delete[] cells;
        return 0;  // a failing group disposes of the children it was given
    }
    PopplaceholderData *data = data_of(obj);
    *data = PopplaceholderData{};
    data->string = string;
    data->list = list;
    data->cells = cells;
    data->objStr = Hook{obj_str, data};
    data->display = Hook{display_row, data};
    // The hook needs the address of the instance data, which exists only after the superclass has
    // made the object. It is set before the rows go in, so they are never shown unsplit.
    SetAttrs(list, MUIA_List_DisplayHook, reinterpret_cast<IPTR>(&data->display), TAG_DONE);
    // A count of -1 inserts up to the NULL that ends the array.
    if (auto *rows = reinterpret_cast<CONST_STRPTR *>(GetTagData(MUIA_Popplaceholder_Array, 0, attrs)))
        DoMethod(list, MUIM_List_Insert, rows, static_cast<SIPTR>(-1), MUIV_List_Insert_Bottom);
    // Set after creation, so it replaces any hook from the caller's tags; MUIA_NoNotify keeps the
    // change from triggering notifications.
    SetAttrs(obj, MUIA_NoNotify, TRUE, MUIA_Popobject_ObjStrHook, reinterpret_cast<IPTR>(&data->objStr), TAG_DONE);
    DoMethod(list, MUIM_Notify, MUIA_Listview_DoubleClick, TRUE, obj, 2, MUIM_Popstring_Close, TRUE);
    return reinterpret_cast<IPTR>(obj);
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE:
        delete[] data_of(obj)->cells;
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET: {
        auto *set = reinterpret_cast<opSet *>(msg);
        // The field takes the new text, and the whole message still goes on to the superclass for
        // its other tags.
        if (const TagItem *tag = FindTagItem(MUIA_String_Contents, set->ops_AttrList))
            SetAttrs(data_of(obj)->string, MUIA_String_Contents, tag->ti_Data, TAG_DONE);
        return DoSuperMethodA(cl, obj, msg);
    }
    case OM_GET: {
        auto *get = reinterpret_cast<opGet *>(msg);
        PopplaceholderData *data = data_of(obj);
        if (get->opg_AttrID == MUIA_Popplaceholder_StringObject) {
            *get->opg_Storage = reinterpret_cast<IPTR>(data->string);
            return TRUE;
        }
        // The same message is passed on, so the field writes straight into the caller's storage.
        if (get->opg_AttrID == MUIA_String_Contents || get->opg_AttrID == MUIA_String_MaxLen)
            return DoMethodA(data->string, msg);
        return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Popplaceholder_Insert:
        // FALSE also covers a row that exists but does not fit into the field.
        return insert_row(data_of(obj), reinterpret_cast<IPTR *>(msg)[1]) ? TRUE : FALSE;
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MUI_CustomClass *PopplaceholderClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Popobject.mui"), sizeof(PopplaceholderData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
