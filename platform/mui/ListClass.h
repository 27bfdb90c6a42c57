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
// with the options of ListFormat.h ("BAR", "W=", "MIW=", "MAW=", "DELTA=",
// "P="); columns are as wide as their widest text over all rows, then
// fitted to the list's width. MUIA_List_CompareHook (hook, entry a, entry
// b; < 0 when a comes first) orders MUIV_List_Insert_Sorted (after equal
// rows), else texts compare. Column texts go through the text engine:
// callers strip the escapes of outside texts.
//
// Rows: MUIA_List_Entries (the number of rows) notifies on every change.
// MUIA_List_Active (MUIV_List_Active_Off: none) notifies; with
// MUIA_List_AutoVisible setting it also scrolls the row into view.
// MUIA_List_First is the first row shown (set to scroll; notifies),
// MUIA_List_Visible how many rows fit. Only the rows in view are drawn.
// MUIA_List_MinLineHeight is the least row height (rows are also as tall
// as the font and the tallest inline image); MUIA_List_AdjustWidth
// makes the list at least as wide as its columns.
//
// Marks (multi-select): every row has a mark besides the active row.
// MUIA_Listview_MultiSelect (on the list or its Listview) says what the
// user may do: with _Shifted or _Default, Shift+click marks the range from
// the last clicked row, Ctrl+click (or a Command key) toggles one row and a
// plain click clears the marks; with _Always every click toggles. The
// program marks rows with MUIM_List_Select and reads them with
// MUIM_List_NextSelected, which reports the active row when no row is
// marked. Marks move with their entries. In a single-choice list a click
// or key move clears any marks the program made.
//
// Input: a click activates the row under the pointer (and makes the list,
// or its Listview, the window's active object); a second click on it soon
// after sets MUIA_Listview_DoubleClick TRUE on the list and its Listview.
// Keys while the list or its Listview is active: Up/Down, Page Up/Down,
// Home/End move the active row (with Shift in a multi-select list the marks
// follow as a range), Return is a double click, Space toggles the active
// row's mark in a multi-select list; the wheel scrolls. With
// MUIA_Listview_Input FALSE (read only) clicks and keys only scroll.
//
// Drag sorting (MUIA_List_DragSortable, on the list or its Listview): a
// press on a row and a move of a few pixels drags it; a line shows where it
// would go (MUIA_List_DropMark, the gap before that row, -1 when no drag
// runs); on release the row moves there, becomes active and
// MUIA_List_DragSortInsert is set to its new place (notify on it). The
// list scrolls while the pointer is above or below it.
//
// Listview.mui: the list (MUIA_Listview_List) with a scroll bar beside it.
// The list's attributes (set, get and notifications: "self" stays the
// Listview) and methods may be given to the Listview; they go to the list.
//
// Inline images: MUIM_List_CreateImage answers a handle that a column text
// names as "\eO[%08lx]" (the handle printed in hexadecimal); a handle of 0
// or one deleted shows nothing.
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
// MUIM_List_CreateImage {obj, flags}: a handle (0 on failure) for
// "\eO[%08lx]" in column texts (the object is set up with the list);
// MUIM_List_DeleteImage {handle} gives it up (the object stays the
// caller's, who disposes of it after the list's MUIM_Cleanup).
struct MUIP_List_CreateImage {
    IPTR MethodID;
    Object *obj;
    IPTR flags;
};
struct MUIP_List_DeleteImage {
    IPTR MethodID;
    APTR listimg;
};

// MUIA_Listview_MultiSelect values.
constexpr IPTR MUIV_Listview_MultiSelect_None = 0;
constexpr IPTR MUIV_Listview_MultiSelect_Default = 1;
constexpr IPTR MUIV_Listview_MultiSelect_Shifted = 2;
constexpr IPTR MUIV_Listview_MultiSelect_Always = 3;

// MUIM_List_Select {pos, seltype, LONG *state}: pos a row,
// MUIV_List_Select_Active or _All; seltype _Off, _On, _Toggle or _Ask.
// *state (when not NULL) gets the row's mark after the call, or for _All
// with _Ask the number of marked rows. Answers TRUE, FALSE for no such row.
constexpr IPTR MUIV_List_Select_Active = static_cast<IPTR>(-1);
constexpr IPTR MUIV_List_Select_All = static_cast<IPTR>(-2);
constexpr IPTR MUIV_List_Select_Off = 0;
constexpr IPTR MUIV_List_Select_On = 1;
constexpr IPTR MUIV_List_Select_Toggle = 2;
constexpr IPTR MUIV_List_Select_Ask = 3;
struct MUIP_List_Select {
    IPTR MethodID;
    IPTR pos;
    IPTR seltype;
    LONG *state;
};
// MUIM_List_NextSelected {LONG *pos}: from *pos (MUIV_List_NextSelected_Start
// to begin) to the next marked row, or MUIV_List_NextSelected_End after the
// last; with no row marked the walk gives the active row once. Answers the
// new *pos as well.
constexpr LONG MUIV_List_NextSelected_Start = -1;
constexpr LONG MUIV_List_NextSelected_End = -1;
struct MUIP_List_NextSelected {
    IPTR MethodID;
    LONG *pos;
};
// MUIM_List_Move {from, to}: the row at from goes to place to;
// MUIM_List_Exchange {pos1, pos2} swaps two rows. Positions are rows or
// MUIV_List_Move_Top/_Active/_Bottom (for Exchange also _Next/_Previous:
// the row after or before the other one). Answer FALSE when a row is missing.
constexpr IPTR MUIV_List_Move_Top = 0;
constexpr IPTR MUIV_List_Move_Active = static_cast<IPTR>(-1);
constexpr IPTR MUIV_List_Move_Bottom = static_cast<IPTR>(-2);
constexpr IPTR MUIV_List_Move_Next = static_cast<IPTR>(-3);
constexpr IPTR MUIV_List_Move_Previous = static_cast<IPTR>(-4);
struct MUIP_List_Move {
    IPTR MethodID;
    IPTR from;
    IPTR to;
};
struct MUIP_List_Exchange {
    IPTR MethodID;
    IPTR pos1;
    IPTR pos2;
};

// For subclasses (NList.mcc). The column under window position x (-1 when
// none or not laid out); the height of a row (and of the title row).
LONG List_ColumnAt(Object *list, LONG x);
LONG List_RowHeight(Object *list);
// Re-orders the rows by compare (< 0: a first; a stable sort) without
// calling any hook but the caller's: entries keep their marks, the active
// row follows its entry. Redraws unless the list is quiet.
void List_SortRows(Object *list, int (*compare)(APTR a, APTR b, void *user), void *user);

// The classes (List.mui, Listview.mui); made by the registry.
MUI_CustomClass *ListClass_Create(void);
MUI_CustomClass *ListviewClass_Create(void);

}  // extern "C"
