#pragma once
// List.mui: rows of entries, each shown in columns.
//
// Entries are the caller's pointers unless MUIA_List_ConstructHook makes
// copies (MUI_LIST_CONSTRUCT_STRING copies texts; a hook is called as
// (hook, NULL, entry) and answers the stored entry, NULL refusing it);
// MUIA_List_DestructHook frees them (MUI_LIST_DESTRUCT_STRING for copied
// texts; (hook, NULL, entry)). MUIA_List_DisplayHook is called as (hook,
// char *columns[], entry) to fill one text a column (entry NULL: the
// titles, shown when MUIA_List_Title is set); without one an entry is a
// text of its own. MUIA_List_Format has a column per ","-separated part
// ("BAR" draws a line after it). MUIA_List_CompareHook (hook, entry a,
// entry b; < 0 when a comes first) orders MUIV_List_Insert_Sorted, else
// texts compare. Column texts go through the text engine: callers strip
// the escapes of outside texts.
//
// MUIA_List_Active (MUIV_List_Active_Off: none) notifies; a click selects
// the row under the pointer, a second click on it soon after sets
// MUIA_Listview_DoubleClick TRUE (on the list, and on its Listview).
// Main task only.

#include "platform/base/Hook.h"
#include "platform/mui/AreaClass.h"

extern "C" {

#define MUI_LIST_CONSTRUCT_STRING (reinterpret_cast<Hook *>(static_cast<IPTR>(-1)))
#define MUI_LIST_DESTRUCT_STRING (reinterpret_cast<Hook *>(static_cast<IPTR>(-1)))

constexpr IPTR MUIV_List_Active_Off = static_cast<IPTR>(-1);
constexpr IPTR MUIV_List_Insert_Top = 0;
constexpr IPTR MUIV_List_Insert_Active = static_cast<IPTR>(-1);
constexpr IPTR MUIV_List_Insert_Sorted = static_cast<IPTR>(-2);
constexpr IPTR MUIV_List_Insert_Bottom = static_cast<IPTR>(-3);
constexpr IPTR MUIV_List_Remove_First = 0;
constexpr IPTR MUIV_List_Remove_Active = static_cast<IPTR>(-1);
constexpr IPTR MUIV_List_Remove_Last = static_cast<IPTR>(-2);
constexpr IPTR MUIV_List_GetEntry_Active = static_cast<IPTR>(-1);
constexpr IPTR MUIV_List_Redraw_Active = static_cast<IPTR>(-1);
constexpr IPTR MUIV_List_Redraw_All = static_cast<IPTR>(-2);
constexpr IPTR MUIV_List_Jump_Active = static_cast<IPTR>(-1);

// MUIM_List_InsertSingle {entry, pos}: answers the new row's place, or -1.
struct MUIP_List_InsertSingle {
    IPTR MethodID;
    APTR entry;
    IPTR pos;
};
// MUIM_List_Insert {entries, count (-1: up to a NULL), pos}.
struct MUIP_List_Insert {
    IPTR MethodID;
    APTR *entries;
    SIPTR count;
    IPTR pos;
};
// MUIM_List_Remove {pos}, MUIM_List_Redraw {pos}, MUIM_List_Jump {pos}.
struct MUIP_List_Remove {
    IPTR MethodID;
    IPTR pos;
};
using MUIP_List_Redraw = MUIP_List_Remove;
using MUIP_List_Jump = MUIP_List_Remove;
// MUIM_List_GetEntry {pos, APTR *entry}: *entry = the entry or NULL.
struct MUIP_List_GetEntry {
    IPTR MethodID;
    IPTR pos;
    APTR *entry;
};
// MUIM_List_CreateImage {obj, flags}: a handle for "\eO[...]" in column
// texts (the object is set up with the list); MUIM_List_DeleteImage
// {handle} gives it up (the object stays the caller's).
struct MUIP_List_CreateImage {
    IPTR MethodID;
    Object *obj;
    IPTR flags;
};
struct MUIP_List_DeleteImage {
    IPTR MethodID;
    APTR listimg;
};

// The classes (List.mui, Listview.mui); made by the registry.
MUI_CustomClass *ListClass_Create(void);
MUI_CustomClass *ListviewClass_Create(void);

}  // extern "C"
