#pragma once
// NList.mcc: List.mui with sorting by column. Every List.mui attribute and
// method works unchanged (the program treats both alike): marks and
// MUIM_List_NextSelected, drag sorting, the column formats, keys, inline
// images (see ListClass.h).
//
// MUIA_NList_MinColSortable: columns from this one on take title clicks
// (-1, the default: none). A click on such a column's title (the column
// under the pointer, as the format lays the columns out) sets
// MUIA_NList_TitleClick to the column (notify with MUIV_EveryTime).
// MUIM_NList_Sort3 {sortType, flags}: sorts by the column in the low 8 bits
// of sortType; with MUIV_NList_Sort3_Toggle in flags a second sort of the
// current column reverses the order and a new column starts unreversed.
// MUIA_NList_TitleMark (column, bit 31 reversed; MUIV_NList_SortType_None
// none): the title arrow; setting a mark that differs from the current
// order sorts to it. MUIA_NList_CompareHook2 is called as (hook, list,
// MUIP_NList_CompareHook2 *) and answers < 0 when entry1 comes first;
// without one, the column texts of the display hook compare, case folded.
// Sorting is stable, keeps the active entry and the marks with their
// entries and makes no entry copies.
// Main task only.

#include "platform/mui/ListClass.h"

extern "C" {

constexpr IPTR MUIV_NList_SortType_None = 0xF0000000u;
constexpr IPTR MUIV_NList_SortType_Reverse = 0x80000000u;
constexpr IPTR MUIV_NList_Sort3_Toggle = 0x80000000u;

struct MUIP_NList_CompareHook2 {
    APTR entry1;
    APTR entry2;
    IPTR sortType;  // column in the low 8 bits, bit 31 reversed
};

struct MUIP_NList_Sort3 {
    IPTR MethodID;
    IPTR sortType;
    IPTR flags;
};

// The class (NList.mcc); made by the registry.
MUI_CustomClass *NListClass_Create(void);

}  // extern "C"
