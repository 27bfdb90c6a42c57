// The Fastlinks page: the fastlinks (label and URL) in a list the user
// sorts by dragging, edited in two fields below it.

#include "ui/PrefsFastlinksPageClass.h"

#include <algorithm>
#include <string>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/PrefsEdit.h"
#include "include/PrefIds.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/PrefsPageClass.h"
#include "ui/URLStringClass.h"

namespace {

// A label is kept to what the bar has room for; a URL is kept whole (the
// store holds up to an item's length).
constexpr size_t LABEL_MAX = 79;
constexpr ULONG URL_FIELD_LENGTH = PREFS_MAX_ITEM_LENGTH;
// The number of rows read when the settings hold no count.
constexpr LONG DEFAULT_COUNT = 8;
// These travel as the second word of the MM_PrefsFastlinks_Edited notification. on_Edited finds
// them in words[1], as words[0] is the method id.
constexpr IPTR EDITED_LABEL = 0;
constexpr IPTR EDITED_URL = 1;

// The list owns one heap copy for each row, made by construct and freed by destruct. A pointer got
// from the list is good only until its row is removed.
struct FastlinkEntry {
    std::string label;
    std::string url;
};

// The list holds the working copy while the page exists. on_New fills it from the settings,
// on_Select shows the active row in the two fields, on_Edited puts a changed field back into the
// row, and on_Dispose writes the rows out.
struct PrefsFastlinksPageData {
    Object *list;
    Object *strip;
    Object *label;
    Object *url;
    Object *remove;
    Object *add;
    // Part of the instance data because the Add button's notification keeps its address for the
    // life of the page; a local hook in on_New would be gone by the first press. Its h_Data is the
    // list.
    Hook addHook;
};

MUI_CustomClass *g_class = nullptr;

PrefsFastlinksPageData *data_of(IClass *cl, Object *obj)
{
    return static_cast<PrefsFastlinksPageData *>(INST_DATA(cl, obj));
}

// A NULL entry comes from add_entry and gives a row with empty texts. When the allocation fails
// the hook returns 0, and the list then inserts nothing.
IPTR construct(Hook *, APTR, APTR entry)
{
    auto given = static_cast<const FastlinkEntry *>(entry);
    return IPTR(given ? new (std::nothrow) FastlinkEntry(*given) : new (std::nothrow) FastlinkEntry);
}

IPTR destruct(Hook *, APTR, APTR entry)
{
    delete static_cast<FastlinkEntry *>(entry);
    return 0;
}

// Labels and URLs may come from pages (dropped links): shown literally.
IPTR display(Hook *, APTR columns, APTR entry)
{
    // The list reads the column pointers after the hook has returned, so the texts need static
    // storage. The next row drawn overwrites them.
    static char label[LABEL_MAX + 1];
    static char url[GUI_STRIP_BUFFER_SIZE];
    auto column = static_cast<CONST_STRPTR *>(columns);
    // The list asks for its title row by passing a NULL entry.
    if (!entry) {
        column[0] = CatalogStrings[332];
        column[1] = CatalogStrings[330];
        return 0;
    }
    auto fastlink = static_cast<const FastlinkEntry *>(entry);
    column[0] = GUI_StripEscapesInto(fastlink->label.c_str(), label, sizeof label);
    column[1] = GUI_StripEscapesInto(fastlink->url.c_str(), url, sizeof url);
    return 0;
}

Hook g_construct = {construct, nullptr};
Hook g_destruct = {destruct, nullptr};
Hook g_display = {display, nullptr};

// "Add new": an empty entry at the bottom, which becomes the active one.
IPTR add_entry(Hook *hook, APTR, APTR)
{
    auto list = static_cast<Object *>(hook->h_Data);
    const IPTR row = DoMethod(list, MUIM_List_InsertSingle, 0, MUIV_List_Insert_Bottom);
    // The result is unsigned, so it is cast to recognise a negative row, which means that nothing
    // was inserted. Activating the new row sets off on_Select, which opens the fields for typing.
    if (SIPTR(row) >= 0)
        SetAttrs(list, MUIA_List_Active, row, TAG_DONE);
    return 0;
}

// Gives the list's own entry, not a copy, so writing through the pointer changes the row. NULL
// when no row is active.
FastlinkEntry *active_entry(PrefsFastlinksPageData *data)
{
    APTR entry = nullptr;
    DoMethod(data->list, MUIM_List_GetEntry, MUIV_List_GetEntry_Active, &entry);
    return static_cast<FastlinkEntry *>(entry);
}

IPTR on_Select(IClass *cl, Object *obj)
{
    PrefsFastlinksPageData *data = data_of(cl, obj);
    const FastlinkEntry *entry = active_entry(data);
    // MUIA_NoNotify keeps these two updates from setting off on_Edited. Otherwise showing a row
    // would write the field's text back into it, cut to what the field can hold.
    SetAttrs(data->label, MUIA_NoNotify, TRUE, MUIA_String_Contents, IPTR(entry ? entry->label.c_str() : ""),
             TAG_DONE);
    SetAttrs(data->url, MUIA_NoNotify, TRUE, MUIA_String_Contents, IPTR(entry ? entry->url.c_str() : ""), TAG_DONE);
    for (Object *gadget : {data->label, data->url, data->remove})
        PrefsPage_Set(gadget, MUIA_Disabled, entry == nullptr);
    return 0;
}

// Only the field that changed goes into the entry, so a URL longer than
// its field could show is not cut by editing the label.
IPTR on_Edited(IClass *cl, Object *obj, const IPTR *words)
{
    PrefsFastlinksPageData *data = data_of(cl, obj);
    FastlinkEntry *entry = active_entry(data);
    if (!entry)
        return 0;
    if (words[1] == EDITED_LABEL)
        entry->label = std::string(GUI_GetString(data->label)).substr(0, LABEL_MAX);
    else
        entry->url = GUI_GetString(data->url);
    // The entry was changed in place, which the list cannot notice by itself.
    DoMethod(data->list, MUIM_List_Redraw, MUIV_List_Redraw_Active);
    return 0;
}

Object *make_list()
{
    Object *list = MUI_NewObject("List.mui", MUIA_Frame, MUIV_Frame_InputList, MUIA_List_Title, TRUE,
                                 MUIA_List_Format, "BAR,", MUIA_List_ConstructHook, &g_construct,
                                 MUIA_List_DestructHook, &g_destruct, MUIA_List_DisplayHook, &g_display, TAG_DONE);
    if (!list)
        return nullptr;
    const LONG count = PrefsEdit_GetInt(PREF_FASTLINK_COUNT, DEFAULT_COUNT);
    for (LONG i = 0; i < count; ++i) {
        FastlinkEntry entry{PrefsEdit_GetString(PREF_FASTLINK_LABEL + ULONG(i), ""),
                            PrefsEdit_GetString(PREF_FASTLINK_URL + ULONG(i), "")};
        // The size is limited by the smaller of the two values, so resize only shortens: a stored
        // label of 100 characters becomes 79, while one of 5 stays as it is.
        entry.label.resize(std::min(entry.label.size(), LABEL_MAX));
        // The construct hook copies the entry, so the local one may go away after each round.
        DoMethod(list, MUIM_List_InsertSingle, &entry, MUIV_List_Insert_Bottom);
    }
    return list;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    PrefsBindings b;
    Object *list = make_list();
    Object *listview = list ? MUI_NewObject("Listview.mui", MUIA_Listview_List, list, MUIA_CycleChain, TRUE,
                                            MUIA_List_DragSortable, TRUE, MUIA_ShortHelp, CatalogStrings[128], TAG_DONE)
                            : nullptr;
    Object *label = MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_String_MaxLen, LABEL_MAX + 1,
                                  MUIA_CycleChain, TRUE, MUIA_ShortHelp, CatalogStrings[129], TAG_DONE);
    Object *url = URLString_GetClass()
                      ? NewObject(URLString_GetClass()->mcc_Class, nullptr, MUIA_String_MaxLen, URL_FIELD_LENGTH,
                                  MUIA_CycleChain, TRUE, MUIA_ShortHelp, CatalogStrings[130], TAG_DONE)
                      : nullptr;
    Object *add = GUI_MakeHelpButton(231, 131);
    Object *remove = GUI_MakeHelpButton(232, 132);
    // The bar shortens labels only when the setting says it may.
    Object *strip = PrefsGadget_Help(PrefsGadget_MakeCheck(b, PREF_GENERAL_STRIPLABELS, 331), 133);
    // The list belongs to the list view only once that exists. If the list view could not be made,
    // the list has to be freed here.
    if (!listview && list)
        MUI_DisposeObject(list);
    Object *content = PrefsPage_Frame(
        327, {listview,
              PrefsPage_Group({PrefsPage_Label(328), label, PrefsPage_Label(329), url}, FALSE, 2),
              PrefsPage_Row({add, remove}), PrefsPage_LabelRow(331, strip)});
    obj = reinterpret_cast<Object *>(PrefsPage_New(cl, obj, msg, content, b));
    if (!obj)
        return 0;
    PrefsFastlinksPageData *data = data_of(cl, obj);
    *data = {list, strip, label, url, remove, add, {add_entry, list}};
    // MUIA_Pressed turning FALSE is the release of the button. The list removes its active row
    // itself, without a method of this page.
    DoMethod(remove, MUIM_Notify, MUIA_Pressed, FALSE, list, 2, MUIM_List_Remove, MUIV_List_Remove_Active);
    DoMethod(add, MUIM_Notify, MUIA_Pressed, FALSE, list, 2, MUIM_CallHook, &data->addHook);
    DoMethod(list, MUIM_Notify, MUIA_List_Active, MUIV_EveryTime, obj, 1, MM_PrefsFastlinks_Select);
    DoMethod(label, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime, obj, 2, MM_PrefsFastlinks_Edited,
             EDITED_LABEL);
    DoMethod(url, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime, obj, 2, MM_PrefsFastlinks_Edited, EDITED_URL);
    // The notifications were added after the list was filled, so this call brings the fields and
    // the Remove button in line with the list's present state.
    on_Select(cl, obj);
    return IPTR(obj);
}

// The rows are saved before the superclass runs, since that disposes of the list. They are
// numbered by their present position, which is how an order made by dragging is kept. If 8 rows
// were reduced to 5, the settings of rows 0 to 4 are rewritten and the count becomes 5; those of
// rows 5 to 7 keep their old text, outside the count.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    PrefsFastlinksPageData *data = data_of(cl, obj);
    const LONG count = LONG(GUI_GetAttr(data->list, MUIA_List_Entries));
    for (LONG i = 0; i < count; ++i) {
        APTR entry = nullptr;
        DoMethod(data->list, MUIM_List_GetEntry, i, &entry);
        auto fastlink = static_cast<const FastlinkEntry *>(entry);
        (void)PrefsEdit_SetString(PREF_FASTLINK_LABEL + ULONG(i), fastlink ? fastlink->label.c_str() : "");
        (void)PrefsEdit_SetString(PREF_FASTLINK_URL + ULONG(i), fastlink ? fastlink->url.c_str() : "");
    }
    (void)PrefsEdit_SetInt(PREF_FASTLINK_COUNT, count);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MM_PrefsFastlinks_Select: return on_Select(cl, obj);
    case MM_PrefsFastlinks_Edited: return on_Edited(cl, obj, reinterpret_cast<IPTR *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL PrefsFastlinksPageClass_Create()
{
    return PrefsPage_CreateClass(&g_class, sizeof(PrefsFastlinksPageData), dispatcher);
}

void PrefsFastlinksPageClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *PrefsFastlinksPageClass_Get() { return g_class; }

Object *PrefsFastlinks_Part(Object *page, ULONG part)
{
    // INST_DATA only adds the class's offset to the object's address, so the object must be shown
    // to be of this class before its data is read.
    if (!page || !g_class || OCLASS(page) != g_class->mcc_Class)
        return nullptr;
    PrefsFastlinksPageData *data = data_of(g_class->mcc_Class, page);
    switch (part) {
    case 0: return data->list;
    case 1: return data->label;
    case 2: return data->url;
    case 3: return data->add;
    case 4: return data->remove;
    default: return nullptr;
    }
}
