// List.mui: column widths and drawing the rows in view.

#include <algorithm>

#include "platform/mui/ListClass.h"
#include "platform/mui/ListData.h"
#include "platform/mui/MUIClipping.h"
#include "platform/mui/TextEngine.h"

namespace {

// Turns list entries into column texts, measures them and paints the rows in view. Measuring keeps
// two figures a column: the widest text in natural, and how many rows are that wide in widest.
// ListDraw_Measure raises them as rows come, ListDraw_Forget lowers the counts before a row goes,
// and naturalDirty asks for a full pass once they can no longer be trusted. ListDraw_Rows first
// has ListDraw_Columns fit the natural widths to the present width, then draws the title, the rows
// and the drop mark inside one clip.
LONG column_count(const ListData *data) { return static_cast<LONG>(data->columns->size()); }

// The column texts of an entry (NULL entry: the titles).
void cells(ListData *data, APTR entry, const char *out[LIST_MAX_COLUMNS])
{
    // Cleared first, so a column the hook does not fill has a null text and not a stray pointer.
    std::fill(out, out + LIST_MAX_COLUMNS, nullptr);
    // Without a hook the entry itself is taken as the string of the first column.
    if (data->display)
        CallHookPkt(data->display, out, entry);
    else
        out[0] = static_cast<const char *>(entry);
}

// Measuring and drawing both go through here, so a width is found with the same escapes and font
// the text is drawn with.
void layout_cell(Object *obj, const ListColumn &column, const char *text, TextLayout &layout)
{
    TextEngineOptions options;
    if (!column.preParse.empty())
        options.preParse = column.preParse.c_str();
    TextEngine_Parse(text, options, layout);
    TextEngine_Measure(layout, _font(obj));
}

// Widens the natural widths to the texts of entry and counts the rows as
// wide as the widest; answers whether any column grew.
bool measure_entry(Object *obj, ListData *data, APTR entry, TextLayout &layout)
{
    const char *texts[LIST_MAX_COLUMNS];
    cells(data, entry, texts);
    bool grew = false;
    for (LONG c = 0; c < column_count(data); ++c) {
        layout_cell(obj, (*data->columns)[static_cast<size_t>(c)], texts[c], layout);
        LONG &width = (*data->natural)[static_cast<size_t>(c)];
        LONG &widest = (*data->widest)[static_cast<size_t>(c)];
        // Rows 40, 55 and 55 wide leave natural at 55 and widest at 2.
        if (layout.width > width) {
            width = layout.width;
            widest = 1;
            grew = true;
        } else if (layout.width == width) {
            ++widest;
        }
    }
    return grew;
}

// RectFill paints both corners too, hence the - 1 on right and bottom edges in the callers.
void fill(RastPort *rp, LONG pen, LONG left, LONG top, LONG right, LONG bottom)
{
    SetAPen(rp, pen);
    SetDrMd(rp, JAM1);
    RectFill(rp, left, top, right, bottom);
}

// What stays the same for all rows of one drawing pass. widths and left are references, so the
// caller's vectors must outlive the painter; layout is reused from cell to cell.
struct RowPainter {
    Object *obj;
    ListData *data;
    RastPort *rp;
    const LONG *pens;
    LONG line;
    const std::vector<LONG> &widths;
    const std::vector<LONG> &left;
    TextLayout layout;

    void draw(APTR entry, LONG y)
    {
        const char *texts[LIST_MAX_COLUMNS];
        cells(data, entry, texts);
        LONG columns = column_count(data);
        for (LONG c = 0; c < columns; ++c) {
            const ListColumn &column = (*data->columns)[static_cast<size_t>(c)];
            LONG x = _mleft(obj) + left[static_cast<size_t>(c)];
            LONG width = widths[static_cast<size_t>(c)];
            layout_cell(obj, column, texts[c], layout);
            // Texts wider than their column are cut at its edge.
            bool cut = layout.width > width;
            // A column may have shrunk to 0 pixels; the clip still gets a width of 1.
            APTR clip = cut ? MUI_AddClipping(muiRenderInfo(obj), x, y, std::max<LONG>(1, width), line) : nullptr;
            TextEngine_Draw(layout, rp, _font(obj), pens[MPEN_TEXT], x, y, width, line, pens);
            if (cut)
                MUI_RemoveClipping(muiRenderInfo(obj), clip);
            if (column.bar && c + 1 < columns) {
                // The line stands in the middle of the gap: x 10, width 50 and delta 6 put it at
                // 63.
                LONG barX = x + width + column.delta / 2;
                fill(rp, pens[MPEN_SHADOW], barX, y, barX, y + line - 1);
            }
        }
    }
};

}  // namespace

bool ListDraw_Measure(Object *obj, ListData *data, APTR entry, bool all)
{
    // Without a font nothing can be measured; naturalDirty stays as it is, so a later call still
    // does the work.
    if (!_font(obj))
        return false;
    TextLayout layout;
    if (all || data->naturalDirty || data->natural->size() != data->columns->size()) {
        // all does not force a pass: widths that are up to date are kept.
        if (!data->naturalDirty && data->natural->size() == data->columns->size())
            return false;
        data->natural->assign(data->columns->size(), 0);
        data->widest->assign(data->columns->size(), 0);
        if (data->title)
            measure_entry(obj, data, nullptr, layout);
        data->rows->each(0, data->rows->size(),
                         [&](LONG, const ListRow &row) { measure_entry(obj, data, row.entry, layout); });
        data->naturalDirty = FALSE;
        // A full pass answers true without comparing, as columns may also have become narrower.
        return true;
    }
    return measure_entry(obj, data, entry, layout);
}

void ListDraw_Forget(Object *obj, ListData *data, APTR entry)
{
    // With no valid counts to lower, the next full pass has to settle the widths.
    if (data->naturalDirty || !_font(obj) || data->natural->size() != data->columns->size()) {
        data->naturalDirty = TRUE;
        return;
    }
    const char *texts[LIST_MAX_COLUMNS];
    cells(data, entry, texts);
    TextLayout layout;
    // When two rows share the widest text, the first to go leaves a count of 1 and the width
    // stands; the second brings it to 0.
    for (LONG c = 0; c < column_count(data); ++c) {
        layout_cell(obj, (*data->columns)[static_cast<size_t>(c)], texts[c], layout);
        // The last of the widest rows going: the column may become narrower.
        if (layout.width == (*data->natural)[static_cast<size_t>(c)] && --(*data->widest)[static_cast<size_t>(c)] <= 0)
            data->naturalDirty = TRUE;
    }
}

void ListDraw_Columns(Object *obj, ListData *data, std::vector<LONG> &widths, std::vector<LONG> &left)
{
    if (data->naturalDirty || data->natural->size() != data->columns->size())
        ListDraw_Measure(obj, data, nullptr, true);
    ListFormat_Widths(*data->columns, *data->natural, _mwidth(obj), widths, left);
}

void ListDraw_Rows(Object *obj, ListData *data)
{
    RastPort *rp = _rp(obj);
    const LONG *pens = _pens(obj);
    LONG line = List_RowHeight(obj);
    std::vector<LONG> widths, left;
    // Comes before any drawing, since it may have to measure all rows.
    ListDraw_Columns(obj, data, widths, left);
    APTR clip = MUI_AddClipping(muiRenderInfo(obj), _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj));
    RowPainter painter{obj, data, rp, pens, line, widths, left, {}};
    LONG y = _mtop(obj);
    if (data->title) {
        painter.draw(nullptr, y);
        fill(rp, pens[MPEN_SHADOW], _mleft(obj), y + line - 1, _mright(obj), y + line - 1);
        y += line;
    }
    LONG top = y;
    LONG count = data->rows->size();
    // One row more than fits, for the row cut off at the bottom edge.
    LONG last = std::min(count, data->first + List_VisibleRows(obj, data) + 1);
    // With no marks the active row stands for the selection; with marks it
    // is outlined.
    bool marks = data->rows->marked() > 0;
    data->rows->each(data->first, last, [&](LONG row, const ListRow &entry) {
        LONG rowTop = top + (row - data->first) * line;
        if (rowTop > _mbottom(obj))
            return;
        // The background goes down before the texts, which are drawn over it.
        if (entry.marked || (!marks && row == data->active))
            fill(rp, pens[MPEN_FILL], _mleft(obj), rowTop, _mright(obj), rowTop + line - 1);
        else if (row == data->active)
            fill(rp, pens[MPEN_HALFSHADOW], _mleft(obj), rowTop, _mright(obj), rowTop + line - 1);
        painter.draw(entry.entry, rowTop);
    });
    if (data->dragging && data->dropMark >= 0) {
        // Gap n is the top edge of row n: with first 10, gap 12 lies two lines below top.
        LONG markY = top + (data->dropMark - data->first) * line;
        if (markY >= top - 1 && markY <= _mbottom(obj) + 1)
            fill(rp, pens[MPEN_TEXT], _mleft(obj), std::max(top, markY - 1), _mright(obj),
                 std::min(_mbottom(obj), markY));
    }
    MUI_RemoveClipping(muiRenderInfo(obj), clip);
}
