#pragma once
// TableClass (a LayoutGroupClass): an HTML TABLE. The parse dispatcher adds
// one layout group per TD or TH to it, in document order; each cell carries
// its row number (MA_Layout_Column, counted from 1), its spans, its WIDTH
// and HEIGHT texts and its vertical alignment (its box's vAlign: 6 top, 4
// middle, 3 bottom).
//
// Each MinMax puts the cells in a grid (rowspans from above push later
// cells right), drops the rows and columns in which no cell starts, and
// finds every column's minimum and natural width and its percentage: a
// fixed WIDTH wins over natural widths, spanning cells spread over their
// columns, the percentage no column claims goes to the others by natural
// width, and the percentages are capped at 100. The table asks for the
// width at which its tightest percentage column gets its natural width,
// plus margins and spacing, or for its WIDTH. Place turns fixed widths into
// percentages of the room it has, gives every column its width (none below
// its minimum), places the cells, grows the rows to the cells' heights
// (spanning cells last, their extra height shared over their rows) and
// sets each cell's vertical offset inside its rows. Everything a layout
// needs lives in one pool from a MinMax to the end of the following Place.
//
// Page figures are clamped (COLSPAN 1..1000, ROWSPAN 1..65534 and never
// past the table's last row, sizes 0..32767); every pass ends, also when
// the table is offered less than its minimum (its columns then keep their
// minimum widths); memory and time stay linear in the number of cells.
//
// Attributes (init, OM_SET): MA_Table_CellPadding (kept; the cells carry
// the padding as margins), MA_Table_CellSpacing, MA_Table_Border (kept),
// and everything of LayoutGroupClass. Borders, backgrounds and drawing are
// the layout group's.
//
// Main task only.

#include "document/HTMLParse.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

/// Makes and frees the class (after and before LayoutGroupClass). FALSE
/// when it cannot be made.
[[nodiscard]] BOOL TableClass_Create();
void TableClass_Delete();
[[nodiscard]] MUI_CustomClass *TableClass_Get();

/// TRUE when obj is a table.
[[nodiscard]] BOOL Table_Is(Object *obj);

/// The TABLE factory of the parse dispatcher: a table with the figures of
/// the spec and the WIDTH, HEIGHT, BGCOLOR and BACKGROUND of the current
/// tag (the document's tokenizer). NULL when it cannot be made.
[[nodiscard]] Object *Table_New(const HTMLFactoryCall *call);

/// What a table was made with, for dumps. FALSE for an object that is no
/// table.
struct TableInfo {
    LONG cellPadding;
    LONG cellSpacing;
    LONG border;
};
BOOL Table_GetInfo(Object *table, TableInfo *info);
