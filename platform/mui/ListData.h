#pragma once
// The instance data of List.mui, shared by the files of the class
// (ListClass.cpp: attributes and methods; ListDraw.cpp: columns and
// drawing; ListInput.cpp: mouse and keys). Not for other classes: they go
// through the methods and the helpers in ListClass.h. Main task only.

#include <vector>

#include "platform/base/Hook.h"
#include "platform/mui/ListFormat.h"
#include "platform/mui/ListRows.h"
#include "platform/mui/WindowClass.h"

struct ListImage {
    Object *obj;
    char handle[17];
};

struct ListData {
    ListRows *rows;
    std::vector<ListImage *> *images;
    std::vector<ListColumn> *columns;
    std::vector<LONG> *natural;  // widest text of each column, title included
    std::vector<LONG> *widest;   // how many rows are that wide, a column
    Hook *construct;
    Hook *destruct;
    Hook *display;
    Hook *compare;
    LONG active;
    LONG first;
    LONG minLineHeight;
    LONG multiSelect;  // MUIV_Listview_MultiSelect_
    LONG anchor;       // where a shifted range starts, or -1
    BOOL naturalDirty; // natural widths need all rows measured again
    BOOL title;
    BOOL quiet;
    BOOL autoVisible;
    BOOL adjustWidth;
    BOOL dragSortable;
    BOOL input;        // FALSE: read only, the user only scrolls
    // Double clicks.
    ULONG lastSeconds;
    ULONG lastMicros;
    LONG lastRow;
    // A press that may become a drag.
    BOOL pressed;
    BOOL dragging;
    LONG pressRow;
    LONG pressX;
    LONG pressY;
    LONG dropMark;     // the gap a dragged row would go to, or -1
    MUI_EventHandlerNode handler;
    BOOL handlerAdded;
    // The scroll bar of the Listview around the list (NULL: none), and what
    // it was last told.
    Object *bar;
    LONG barEntries;
    LONG barVisible;
    LONG barFirst;
};

ListData *List_Data(Object *obj);
IClass *List_Class(void);
IClass *Listview_Class(void);

// Rows that fit below the title (at least 1 once laid out).
LONG List_VisibleRows(Object *obj, ListData *data);
// Makes row visible, scrolling as little as it can; answers whether the
// first row changed.
bool List_ShowRow(Object *obj, ListData *data, LONG row);
// Sets the first shown row (clamped) with notification of MUIA_List_First.
void List_SetFirst(Object *obj, ListData *data, LONG first);
// Sets the active row (-1: none) with notification.
void List_SetActive(Object *obj, ListData *data, LONG row);
// Redraws the list unless it is quiet (and brings the scroll bar up to date).
void List_Refresh(Object *obj, ListData *data);
// Tells the scroll bar the rows, the rows in view and the first row, when
// they changed and the list is not quiet.
void List_SyncBar(Object *obj, ListData *data);
// Moves row from to place to (both rows of the list): the entry keeps its
// mark and the active row follows its entry.
void List_MoveRow(ListData *data, LONG from, LONG to);
// Tells MUIA_Listview_DoubleClick TRUE to the list and its list view.
void List_DoubleClick(Object *obj);

// Column widths and positions for the list's present width (from the
// natural widths, measured again first when needed).
void ListDraw_Columns(Object *obj, ListData *data, std::vector<LONG> &widths, std::vector<LONG> &left);
// Measures the natural widths: all rows when they are out of date, else
// only entry (a row just added). Needs the font (set up). Answers whether
// a column got wider.
bool ListDraw_Measure(Object *obj, ListData *data, APTR entry, bool all);
// Before entry leaves the list: the natural widths are out of date when it
// was the last of the widest rows of a column.
void ListDraw_Forget(Object *obj, ListData *data, APTR entry);
// MUIM_Draw of the rows.
void ListDraw_Rows(Object *obj, ListData *data);

// MUIM_HandleEvent of the list's own handler.
IPTR ListInput_HandleEvent(Object *obj, ListData *data, struct MUIP_HandleEvent *msg);
