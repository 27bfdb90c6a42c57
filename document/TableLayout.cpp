// The two layout passes of a table: the grid of its cells, the widths of
// its columns, the heights of its rows and the cells' positions.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/App.h"
#include "document/LayoutGroupClass.h"
#include "document/TableData.h"
#include "platform/exec/Memory.h"

namespace {

constexpr double no_ratio = 999999999.99;
// A column pass that has not settled after this many rounds (beyond one
// a column) gives every column its minimum.
constexpr int max_column_passes = 4096;

// Sums and positions: far beyond any page, far from overflowing.
constexpr int64_t largest_sum = int64_t(1) << 30;

LONG clamp_size(int64_t value)
{
    return LONG(value < -largest_sum ? -largest_sum : value > largest_sum ? largest_sum : value);
}

// Numbers a page gives.
LONG clamp_page(int64_t value)
{
    return LONG(value < -LAYOUT_MAX_PAGE_SIZE ? -LAYOUT_MAX_PAGE_SIZE
                                              : value > LAYOUT_MAX_PAGE_SIZE ? LAYOUT_MAX_PAGE_SIZE : value);
}

// The leading decimal number of a size text (atoi rules), within the page
// range; *percent tells whether the text holds a '%'.
LONG size_number(const char *text, bool *percent)
{
    *percent = text && std::strchr(text, '%');
    if (!text)
        return 0;
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    int64_t number = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (number <= LAYOUT_MAX_PAGE_SIZE)
            number = number * 10 + (*p - '0');
    return clamp_page(negative ? -number : number);
}

void read_sizes(TableCell *cell)
{
    bool percent = false;
    cell->widthPercent = -99999;
    cell->widthPixels = -1;
    cell->heightPercent = cell->heightPixels = -1;
    if (cell->widthText) {
        LONG n = size_number(cell->widthText, &percent);
        if (!percent)
            cell->widthPixels = n;
        else if (n >= 0)
            cell->widthPercent = n;  // a negative percentage counts as none
    }
    if (cell->heightText) {
        LONG n = size_number(cell->heightText, &percent);
        (percent ? cell->heightPercent : cell->heightPixels) = n;
    }
}

// A table's WIDTH against a container width: with '%' max(1, n) percent
// of it, without the number itself. FALSE without a WIDTH.
bool table_width(const char *text, LONG containerWidth, LONG *width)
{
    if (!text)
        return false;
    bool percent = false;
    LONG n = size_number(text, &percent);
    if (percent)
        *width = clamp_page(int64_t(std::max<LONG>(1, n)) * std::max<LONG>(0, containerWidth) / 100);
    else
        *width = std::max<LONG>(0, n);
    return true;
}

// The column and row arrays of one layout, in one zeroed block: the 8-byte
// arrays first, so that every array is aligned.
bool alloc_lines(TableData *data)
{
    const IPTR columns = IPTR(data->columns), rows = IPTR(data->rows);
    const IPTR wide = columns * sizeof(double) + (columns + 1 + rows + 1) * sizeof(int64_t);
    const IPTR size = wide + (2 * columns + rows) * sizeof(LONG);
    auto *block = static_cast<UBYTE *>(AllocVec(size, MEMF_CLEAR));
    if (!block)
        return false;
    data->lines = block;
    data->colPct = reinterpret_cast<double *>(block);
    data->colX = reinterpret_cast<int64_t *>(data->colPct + columns);
    data->rowY = data->colX + columns + 1;
    data->colMax = reinterpret_cast<LONG *>(data->rowY + rows + 1);
    data->colMin = data->colMax + columns;
    data->rowHeight = data->colMin + columns;
    return true;
}

// A slot range taken by a cell of an earlier row that spans down.
struct Busy {
    LONG start, end;  // columns [start, end)
    LONG until;       // the first row it no longer covers
};

// The grid: every cell gets its slot (skipping the slots that rowspans from
// above hold), then the rows and columns in which no cell starts are
// dropped and the spans shrink with them. Without a dense grid, memory
// stays linear in the number of cells whatever the spans say.
bool build_grid(TableData *data, Object *obj, const LayoutMsg *msg)
{
    LONG count = 0, lastRowNumber = 1;
    for (const LayoutItem *item = LayoutGroup_FirstItem(obj); item; item = LayoutGroup_NextItem(item))
        if (item->child) {
            ++count;
            LayoutGroupInfo info = {};
            if (LayoutGroup_GetInfo(item->child, &info))
                lastRowNumber = std::max(lastRowNumber, info.column);
        }
    data->cells = count ? static_cast<TableCell *>(AllocVec(IPTR(count) * sizeof(TableCell), MEMF_CLEAR)) : nullptr;
    if (count && !data->cells)
        return false;

    std::vector<Busy> busy, added;
    LONG cursor = 0, lastRow = -1;
    size_t scan = 0;
    for (const LayoutItem *item = LayoutGroup_FirstItem(obj); item; item = LayoutGroup_NextItem(item)) {
        if (!item->child)
            continue;
        TableCell *cell = &data->cells[data->cellCount++];
        cell->cell = item->child;
        LayoutGroupInfo info = {};
        info.rowSpan = info.colSpan = 1;
        info.column = lastRow < 0 ? 1 : lastRow + 1;
        LayoutGroup_GetInfo(item->child, &info);
        // Row numbers only grow; anything else joins the current row.
        LONG r = std::max<LONG>({info.column - 1, lastRow, 0});
        if (r > lastRow) {
            // A new row: forget the ranges that end above it, take those
            // the rows before it started.
            busy.erase(std::remove_if(busy.begin(), busy.end(), [r](const Busy &b) { return b.until <= r; }),
                       busy.end());
            size_t middle = busy.size();
            busy.insert(busy.end(), added.begin(), added.end());
            std::inplace_merge(busy.begin(), busy.begin() + long(middle), busy.end(),
                               [](const Busy &a, const Busy &b) { return a.start < b.start; });
            added.clear();
            cursor = 0;
            scan = 0;
            lastRow = r;
        }
        for (; scan < busy.size() && busy[scan].start <= cursor; ++scan)
            if (busy[scan].until > r && busy[scan].end > cursor)
                cursor = busy[scan].end;
        cell->row = r;
        cell->column = cursor;
        cell->rowSpan = std::clamp<LONG>(info.rowSpan, 1, std::max<LONG>(1, lastRowNumber - r));
        cell->colSpan = std::max<LONG>(info.colSpan, 1);
        cell->widthText = info.widthText;
        cell->heightText = info.heightText;
        read_sizes(cell);
        cell->box = Layout_MinMax(item->child, LONG(msg->width), LONG(msg->height), 0);
        if (cell->rowSpan > 1)
            added.push_back({cursor, cursor + cell->colSpan, r + cell->rowSpan});
        cursor += cell->colSpan;
    }
    if (!data->cellCount)
        return true;

    // Compaction: rows and columns are renumbered by the starts they hold.
    std::vector<LONG> rows, columns;
    rows.reserve(size_t(data->cellCount));
    columns.reserve(size_t(data->cellCount));
    for (LONG i = 0; i < data->cellCount; ++i) {
        if (rows.empty() || rows.back() != data->cells[i].row)
            rows.push_back(data->cells[i].row);
        columns.push_back(data->cells[i].column);
    }
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    auto index = [](const std::vector<LONG> &starts, LONG value) {
        return LONG(std::lower_bound(starts.begin(), starts.end(), value) - starts.begin());
    };
    for (LONG i = 0; i < data->cellCount; ++i) {
        TableCell *cell = &data->cells[i];
        LONG row = index(rows, cell->row), column = index(columns, cell->column);
        cell->rowSpan = index(rows, cell->row + cell->rowSpan) - row;
        cell->colSpan = index(columns, cell->column + cell->colSpan) - column;
        cell->row = row;
        cell->column = column;
        data->maxRowSpan = std::max(data->maxRowSpan, cell->rowSpan);
        data->maxColSpan = std::max(data->maxColSpan, cell->colSpan);
    }
    data->rows = LONG(rows.size());
    data->columns = LONG(columns.size());
    return true;
}

LONG box_min(const TableCell &cell) { return cell.box ? cell.box->minWidth : 0; }
LONG box_sum(const TableCell &cell) { return cell.box ? cell.box->sumWidth : 0; }

// Step 5: the cells of one column.
void single_columns(TableData *data)
{
    for (LONG i = 0; i < data->cellCount; ++i) {
        const TableCell &cell = data->cells[i];
        if (cell.colSpan != 1)
            continue;
        LONG c = cell.column;
        if (cell.widthPercent != -99999)
            data->colPct[c] = std::max(data->colPct[c], double(cell.widthPercent));
        data->colMin[c] = std::max(data->colMin[c], box_min(cell));
        if (cell.widthPixels > 0) {
            // A fixed width wins over natural widths; the largest fixed one wins.
            if (-cell.widthPixels < data->colMax[c])
                data->colMax[c] = -cell.widthPixels;
        } else if (data->colMax[c] >= 0) {
            data->colMax[c] = std::max(data->colMax[c], box_sum(cell));
        }
    }
}

// Step 6: a cell over several columns spreads its widths over them.
void spread_spanning_cell(TableData *data, const TableCell &cell, std::vector<BYTE> &frozen)
{
    LONG first = cell.column, span = cell.colSpan, minWidth = box_min(cell);
    LONG target = cell.widthPixels > 0 ? cell.widthPixels : box_sum(cell);
    int64_t sumMin = 0, sumAbsMax = 0;
    for (LONG c = first; c < first + span; ++c) {
        sumMin += data->colMin[c];
        sumAbsMax += std::abs(data->colMax[c]);
    }
    if (sumMin == 0) {
        for (LONG c = first; c < first + span; ++c)
            data->colMin[c] = minWidth / span;
    } else if (minWidth > sumMin) {
        // Columns whose share is below their minimum keep it, and the rest
        // of the width is shared again without them.
        int64_t m = minWidth;
        std::fill(frozen.begin() + first, frozen.begin() + first + span, 0);
        for (LONG c = first; c < first + span;) {
            if (frozen[size_t(c)]) {
                ++c;
                continue;
            }
            int64_t share = sumAbsMax ? m * std::abs(data->colMax[c]) / sumAbsMax : m / span;
            if (share < data->colMin[c]) {
                frozen[size_t(c)] = 1;
                m -= data->colMin[c];
                c = first;
                continue;
            }
            data->colMin[c] = LONG(share);
            ++c;
        }
    }
    int64_t after = 0;
    for (LONG c = first; c < first + span; ++c)
        after += data->colMin[c];
    if (after < minWidth)
        data->colMin[first + span - 1] += LONG(minWidth - after);

    if (target == 0)
        return;
    for (LONG c = first; c < first + span; ++c) {
        if (sumAbsMax == 0)
            data->colMax[c] = target / span;
        else if (target > sumAbsMax)
            data->colMax[c] = clamp_size(int64_t(target) * data->colMax[c] / sumAbsMax);
    }
}

bool has_percent(double pct) { return pct != 0.0 && pct != TABLE_NO_PERCENT; }

// Steps 7 to 9: percentages for every column, together at most 100.
void share_percentages(TableData *data)
{
    data->percentLeft = 100.0;
    data->sumMaxAll = data->sumMaxNoPct = 0;
    for (LONG c = 0; c < data->columns; ++c) {
        if (data->colMin[c] > std::abs(data->colMax[c]))
            data->colMax[c] = data->colMin[c];
        if (has_percent(data->colPct[c])) {
            data->percentLeft -= data->colPct[c];
            data->colPct[c] = -data->colPct[c];  // marked: a percentage of its own
        } else {
            data->sumMaxNoPct += std::abs(data->colMax[c]);
        }
        data->sumMaxAll += std::abs(data->colMax[c]);
    }
    if (data->percentLeft > 0) {
        if (data->sumMaxNoPct) {
            for (LONG c = 0; c < data->columns; ++c)
                if (data->colPct[c] >= 0 || data->colPct[c] == TABLE_NO_PERCENT)
                    data->colPct[c] = double(std::abs(data->colMax[c])) / data->sumMaxNoPct * data->percentLeft;
        } else if (data->sumMaxAll) {
            for (LONG c = 0; c < data->columns; ++c) {
                double grow = double(data->colMax[c]) / data->sumMaxAll * data->percentLeft;
                if (data->colPct[c] != TABLE_NO_PERCENT)
                    data->colPct[c] += data->colPct[c] < 0 ? -grow : grow;
            }
        }
    }
    double sum = 0;
    bool capped = false;
    for (LONG c = 0; c < data->columns; ++c) {
        double &pct = data->colPct[c];
        if (pct == TABLE_NO_PERCENT) {
            pct = 0.0;
            continue;
        }
        double magnitude = std::fabs(pct);
        // A sum that reaches 100 only by rounding is not capped.
        if (sum + magnitude > 100.0 + 1e-9) {
            magnitude = std::max(0.0, 100.0 - sum);
            pct = pct < 0 ? -magnitude : magnitude;
            capped = true;
        }
        sum += magnitude;
    }
    if (capped)
        for (LONG c = 0; c < data->columns; ++c)
            data->colMax[c] = std::abs(data->colMax[c]);
    data->percentLeft = 0;
}

// Step 10: the table's widths from its columns, against an offered width.
void table_widths(TableData *data, LayoutBox *box, LONG offered)
{
    int64_t minWidth = 0;
    for (LONG c = 0; c < data->columns; ++c)
        minWidth += data->colMin[c];
    double best = no_ratio;
    LONG column = -1;
    for (LONG c = 0; c < data->columns; ++c) {
        if (data->colMax[c] == 0) {
            column = -1;
            best = no_ratio;
            break;
        }
        double ratio = std::fabs(data->colPct[c]) / std::abs(data->colMax[c]);
        if (ratio < best) {
            best = ratio;
            column = c;
        }
    }
    int64_t sumWidth;
    if (column >= 0 && best > 0 && best < 999999998.0)
        sumWidth = int64_t(100.0 / std::fabs(data->colPct[column]) * std::abs(data->colMax[column]) + 0.9999999);
    else
        sumWidth = std::max<int64_t>(offered, minWidth);
    box->minWidth = clamp_size(minWidth);
    box->sumWidth = clamp_size(std::max(sumWidth, minWidth));
}

struct Margins {
    LONG left, top, right, bottom;
};

Margins margins_of(Object *obj)
{
    LayoutGroupInfo info = {};
    LayoutGroup_GetInfo(obj, &info);
    return {info.margins[0], info.margins[1], info.margins[2], info.margins[3]};
}

const char *width_text(Object *obj)
{
    LayoutGroupInfo info = {};
    LayoutGroup_GetInfo(obj, &info);
    return info.widthText;
}

// Place step 6: the width of every column. Percentages of what is left go
// to the columns in turn; a column that would get less than its minimum
// keeps the minimum and leaves the sharing.
void column_widths(TableData *data, LONG avail)
{
    int64_t minimum = 0;
    for (LONG c = 0; c < data->columns; ++c)
        minimum += data->colMin[c];
    bool settled = false;
    if (minimum <= avail) {
        int64_t remaining = avail;
        double pctLeft = 100.0;
        for (LONG pass = 0; pass < data->columns + max_column_passes && !settled;) {
            int64_t total = 0;
            bool restart = false;
            for (LONG c = 0; c < data->columns; ++c) {
                if (pctLeft > 0 && data->colPct[c] >= 0) {
                    // Rounding noise must not cost a pixel (66.67% of 150 is 100).
                    int64_t width = int64_t(data->colPct[c] * double(remaining) / pctLeft + 1e-6);
                    if (width < data->colMin[c]) {
                        pctLeft -= data->colPct[c];
                        data->colPct[c] = -1.0;
                        remaining -= data->colMin[c];
                        restart = true;
                        break;
                    }
                    data->colMax[c] = clamp_size(width);
                } else {
                    data->colMax[c] = data->colMin[c];
                }
                total += data->colMax[c];
            }
            ++pass;
            if (restart)
                continue;
            if (total > avail) {
                --remaining;
                continue;
            }
            settled = true;
        }
    }
    if (!settled)
        for (LONG c = 0; c < data->columns; ++c)
            data->colMax[c] = data->colMin[c];
}

}  // namespace

void Table_FreeLayout(TableData *data)
{
    FreeVec(data->cells);
    FreeVec(data->lines);
    data->cells = nullptr;
    data->lines = nullptr;
    data->colMax = data->colMin = data->rowHeight = nullptr;
    data->colPct = nullptr;
    data->colX = data->rowY = nullptr;
    data->cellCount = data->columns = data->rows = 0;
    data->maxRowSpan = data->maxColSpan = 0;
}

IPTR Table_MinMax(TableData *data, Object *obj, const LayoutMsg *msg)
{
    LayoutBox *box = Layout_GetBox(obj);
    Table_FreeLayout(data);
    if (!build_grid(data, obj, msg)) {
        Table_FreeLayout(data);
        return reinterpret_cast<IPTR>(box);
    }
    if (!data->columns)
        return reinterpret_cast<IPTR>(box);
    if (!alloc_lines(data)) {
        Table_FreeLayout(data);
        return reinterpret_cast<IPTR>(box);
    }
    std::fill(data->colPct, data->colPct + data->columns, TABLE_NO_PERCENT);
    single_columns(data);
    std::vector<BYTE> frozen(size_t(data->columns), 0);
    for (LONG i = 0; i < data->cellCount; ++i)
        if (data->cells[i].colSpan > 1 && box_min(data->cells[i]) != 0)
            spread_spanning_cell(data, data->cells[i], frozen);
    share_percentages(data);
    table_widths(data, box, LONG(msg->width));

    Margins m = margins_of(obj);
    int64_t extra = int64_t(m.left) + m.right + int64_t(data->columns + 1) * data->cellSpacing;
    box->minWidth = clamp_size(box->minWidth + extra);
    box->sumWidth = clamp_size(box->sumWidth + extra);
    LONG w = 0;
    const char *text = width_text(obj);
    bool percent = text && std::strchr(text, '%');
    if ((!percent || msg->containerWidth > 0) && table_width(text, LONG(msg->containerWidth), &w))
        box->minWidth = box->sumWidth = std::max(w, box->minWidth);
    box->maxWidth = box->sumWidth;
    box->minHeight = box->offeredHeight = box->offeredHeight2 = 0;
    return reinterpret_cast<IPTR>(box);
}

IPTR Table_Place(TableData *data, Object *obj, const LayoutMsg *msg)
{
    LayoutBox *box = Layout_GetBox(obj);
    box->flags &= UBYTE(~LAYOUT_FLAG_NEEDSLAYOUT);
    if (!data->columns || !data->colMax) {
        Table_FreeLayout(data);
        return reinterpret_cast<IPTR>(box);
    }
    const LONG spacing = data->cellSpacing;
    Margins m = margins_of(obj);
    LONG offered = LONG(msg->width);
    LONG tableWidth = std::min(offered, box->sumWidth);
    LONG w = 0;
    if (table_width(width_text(obj), LONG(msg->containerWidth), &w))
        tableWidth = std::min(offered, std::max(w, box->minWidth));
    int64_t avail = int64_t(tableWidth) - int64_t(data->columns + 1) * spacing - m.left - m.right;

    // Fixed columns become percentages of the room there is; what they
    // give up goes to the columns that have neither a fixed width nor a
    // percentage of their own.
    if (avail > 0) {
        double given = 0;
        LONG sharing = 0;
        for (LONG c = 0; c < data->columns; ++c) {
            if (data->colMax[c] < 0) {
                double pct = -double(data->colMax[c]) / double(avail) * 100.0;
                given += std::fabs(data->colPct[c]) - pct;
                data->colPct[c] = -pct;
            } else if (data->colPct[c] >= 0) {
                ++sharing;
            }
        }
        if (given > 0 && sharing)
            for (LONG c = 0; c < data->columns; ++c)
                if (data->colPct[c] >= 0 && data->colMax[c] >= 0)
                    data->colPct[c] += given / sharing;
    }
    for (LONG c = 0; c < data->columns; ++c) {
        data->colPct[c] = std::fabs(data->colPct[c]);
        data->colMax[c] = std::abs(data->colMax[c]);
    }
    LONG room = clamp_size(std::max<int64_t>(avail, 0));
    table_widths(data, box, room);
    column_widths(data, room);

    // Left edges of the columns, and the cells' widths.
    int64_t *colX = data->colX, *rowY = data->rowY;
    LONG *rowHeight = data->rowHeight;
    colX[0] = m.left + spacing;
    for (LONG c = 0; c < data->columns; ++c)
        colX[c + 1] = colX[c] + data->colMax[c] + spacing;
    int64_t widest = colX[0];
    for (LONG i = 0; i < data->cellCount; ++i) {
        TableCell &cell = data->cells[i];
        int64_t right = colX[cell.column + cell.colSpan];
        LONG width = clamp_size(right - spacing - colX[cell.column]);
        cell.box = Layout_Place(cell.cell, width, cell.heightPixels >= 0 ? cell.heightPixels : LONG(msg->height),
                                width);
        if (cell.box)
            cell.box->x = LONG(colX[cell.column]);
        cell.placed = 1;
        widest = std::max(widest, right);
    }

    // Row heights: cells of one row first, then those of two rows, ...;
    // a cell taller than its rows shares the difference over them.
    std::vector<LONG> order(size_t(data->cellCount));
    for (LONG i = 0; i < data->cellCount; ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [data](LONG a, LONG b) { return data->cells[a].rowSpan < data->cells[b].rowSpan; });
    for (LONG i : order) {
        TableCell &cell = data->cells[i];
        LONG s = cell.rowSpan;
        int64_t have = int64_t(s - 1) * spacing;
        for (LONG r = cell.row; r < cell.row + s; ++r)
            have += rowHeight[r];
        int64_t need = cell.box ? cell.box->height : 0;
        if (cell.heightPixels > need)
            need = cell.heightPixels;
        if (have < need) {
            int64_t difference = need - have;
            for (LONG r = cell.row; r < cell.row + s; ++r)
                rowHeight[r] = clamp_size(rowHeight[r] + difference / s);
            rowHeight[cell.row] = clamp_size(rowHeight[cell.row] + difference % s);
        }
        cell.heightDone = 1;
    }

    rowY[0] = m.top + spacing;
    for (LONG r = 0; r < data->rows; ++r)
        rowY[r + 1] = rowY[r] + rowHeight[r] + spacing;
    for (LONG i = 0; i < data->cellCount; ++i) {
        TableCell &cell = data->cells[i];
        if (!cell.box)
            continue;
        LONG height = clamp_size(rowY[cell.row + cell.rowSpan] - spacing - rowY[cell.row]);
        LONG spare = height - cell.box->height;
        LONG offset = cell.box->vAlign == LAYOUT_VALIGN_TOP ? 0
                      : cell.box->vAlign == LAYOUT_VALIGN_MIDDLE ? spare / 2
                                                                  : spare;
        cell.box->y = LONG(rowY[cell.row]);
        LayoutGroup_SetVOffset(cell.cell, offset);
        cell.box->height = height;
        cell.vDone = 1;
    }
    box->width = clamp_size(widest + m.right);
    box->height = clamp_size(rowY[data->rows] + m.bottom);
    Table_FreeLayout(data);
    if (box->width > offered)
        App_InternalError("%ld > %ld!\n", long(box->width), long(offered));
    return reinterpret_cast<IPTR>(box);
}
