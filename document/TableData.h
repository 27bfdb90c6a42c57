#pragma once
// The instance data of TableClass and its layout records, shared by the
// class's files (TableClass.cpp: attributes, dispatcher, factory;
// TableLayout.cpp: the two passes). Nothing outside the class reads it.

#include <cstdint>

#include "document/Layout.h"
#include "document/TableClass.h"

// One cell of the current layout (zeroed).
struct TableCell {
    Object *cell;
    LONG rowSpan, colSpan;   // in the grid's rows and columns (after compaction)
    LONG column, row;        // grid position of its top left slot
    const char *widthText;   // the cell's MA_Layout_Width, MA_Layout_Height
    const char *heightText;
    LONG widthPercent;       // a WIDTH with "%": its number; else -99999
    LONG widthPixels;        // a WIDTH without "%": its number; else -1
    LONG heightPercent;      // a HEIGHT with "%": its number; else -1
    LONG heightPixels;       // a HEIGHT without "%": its number; else -1
    LayoutBox *box;          // as the cell's MinMax answered it
    BYTE placed;             // per-Place flags: width given,
    BYTE heightDone;         // row heights taken,
    BYTE vDone;              // vertical position given
};

// The records of one layout live from a MinMax to the end of the Place
// after it, in two blocks of exactly the size they need (a page's many
// small nested tables would each hold a puddle of a pool that long): the
// cells, and the column and row arrays.
struct TableData {
    TableCell *cells;   // in document order, which is row by row, left to right; its own block
    LONG cellCount;
    LONG *colMax;       // natural width of each column; negative while a fixed pixel width
    LONG *colMin;       // minimum width of each column
    double *colPct;     // percentage of each column; TABLE_NO_PERCENT when it has none
    int64_t *colX;      // Place: left edges of the columns (columns + 1)
    int64_t *rowY;      // Place: tops of the rows (rows + 1)
    LONG *rowHeight;    // Place: height of each row
    LONG sumMaxAll;
    LONG sumMaxNoPct;
    double percentLeft;
    LONG columns, rows;
    LONG maxRowSpan, maxColSpan;
    APTR lines;         // the block of colMax ... rowHeight
    LONG cellPadding;
    LONG cellSpacing;
    LONG border;
};

constexpr double TABLE_NO_PERCENT = -99999.0;

/// The two passes (TableLayout.cpp); both answer the table's box.
IPTR Table_MinMax(TableData *data, Object *obj, const LayoutMsg *msg);
IPTR Table_Place(TableData *data, Object *obj, const LayoutMsg *msg);
/// Frees the layout records and forgets them.
void Table_FreeLayout(TableData *data);
