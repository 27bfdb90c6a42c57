// The table layout with cells that hold one stand-in element each (a
// minimum width, a natural width and a height of its own): the grid with
// its spans and compaction, column widths from natural, fixed and
// percentage widths, spacing and margins, row heights and vertical
// alignment, and the bounds hostile tables must keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementClasses.h"
#include "document/TableClass.h"
#include "platform/intuition/IClass.h"
#include "platform/mui/AreaClass.h"

namespace {

using element_test::make;

// A layout element that can be laid out from minWidth to sumWidth pixels
// wide and is always `h` high.
struct StandInData {
    // The dispatcher hands out the address of this member, so callers read results that later
    // layout messages overwrite in place.
    LayoutBox box;
    LONG min, sum, h;
};

// Answers the three messages a layout needs and passes the rest to the superclass. MinMax reports
// the figures build() wrote into the instance, and Place clamps the offered width to them.
IPTR stand_in_dispatcher(IClass *cl, Object *obj, Msg msg)
{
    auto *data = static_cast<StandInData *>(INST_DATA(cl, obj));
    switch (msg->MethodID) {
    case OM_GET:
        if (reinterpret_cast<opGet *>(msg)->opg_AttrID == MA_Layout_Box) {
            *reinterpret_cast<opGet *>(msg)->opg_Storage = reinterpret_cast<IPTR>(&data->box);
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    case MM_Layout_MinMax:
        data->box.minWidth = data->min;
        data->box.maxWidth = data->box.sumWidth = data->sum;
        data->box.minHeight = data->h;
        return reinterpret_cast<IPTR>(&data->box);
    case MM_Layout_Place: {
        // Signed, so that it compares with min and sum as they are stored.
        LONG offered = LONG(reinterpret_cast<LayoutMsg *>(msg)->width);
        // With min 10 and sum 40, an offer of 5 gives 10, 25 gives 25 and 100 gives 40.
        data->box.width = offered < data->min ? data->min : offered > data->sum ? data->sum : offered;
        data->box.height = data->h;
        return reinterpret_cast<IPTR>(&data->box);
    }
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// The class is made on the first call and shared by all tests, so INST_DATA in build() uses the
// same class the objects were made with.
MUI_CustomClass *stand_in_class()
{
    static MUI_CustomClass *cl =
        MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(StandInData), stand_in_dispatcher);
    return cl;
}

// The tests fill this by position or by designator, so the order of the fields matters: {10, 50,
// 10, 1, 1, "100"} is min, sum, h, both spans and the width.
struct Cell {
    LONG min = 10, sum = 10, h = 10;
    LONG colSpan = 1, rowSpan = 1;
    const char *width = nullptr;
    const char *height = nullptr;
    UBYTE vAlign = LAYOUT_VALIGN_MIDDLE;
};

// Also filled by position: spacing, margins, width, rows. One margin value serves all four sides.
struct Table {
    LONG spacing = 0;
    LONG margins = 0;
    const char *width = nullptr;
    std::vector<std::vector<Cell>> rows;
};

class TableLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        element_test::make_classes();
        ASSERT_TRUE(TableClass_Create());
    }
    void TearDown() override
    {
        // Only the table of the last build() is disposed of here. A test that builds more than
        // once has to dispose of the earlier ones itself and reset table_.
        if (table_)
            DisposeObject(table_);
    }

    // The table, its cells in document order.
    Object *build(const Table &t)
    {
        // A null width turns its tag into TAG_IGNORE, so the table is made without the attribute
        // instead of with a null one.
        table_ = make(TableClass_Get(), MA_Table_CellSpacing, t.spacing, MA_Layout_LeftMargin, t.margins,
                      MA_Layout_RightMargin, t.margins, MA_Layout_TopMargin, t.margins, MA_Layout_BottomMargin,
                      t.margins, t.width ? IPTR(MA_Layout_Width) : IPTR(TAG_IGNORE), t.width);
        cells_.clear();
        LONG row = 0;
        for (const auto &cells : t.rows) {
            // Rows count from 1, and an empty row still uses up its number. That gap is how the
            // table can have a row in which no cell starts.
            ++row;
            for (const Cell &c : cells) {
                Object *cell = make(LayoutGroupClass_Get(), MA_Layout_Column, row, MA_Layout_ColSpan, c.colSpan,
                                    MA_Layout_RowSpan, c.rowSpan, MA_Layout_VAlign, c.vAlign,
                                    c.width ? IPTR(MA_Layout_Width) : IPTR(TAG_IGNORE), c.width,
                                    c.height ? IPTR(MA_Layout_Height) : IPTR(TAG_IGNORE), c.height);
                Object *content = make(stand_in_class());
                // The figures go straight into the instance data, before the first MinMax can ask
                // for them.
                auto *data = static_cast<StandInData *>(INST_DATA(stand_in_class()->mcc_Class, content));
                data->min = c.min;
                data->sum = c.sum;
                data->h = c.h;
                DoMethod(cell, MM_Layout_AddObject, content);
                DoMethod(table_, MM_Layout_AddObject, cell);
                cells_.push_back(cell);
            }
        }
        return table_;
    }
    // A container of -1 means the same as width. Zero can't be the default, because it is a case
    // of its own for percentage widths.
    LayoutBox *minmax(LONG width, LONG container = -1)
    {
        return Layout_MinMax(table_, width, 0, container < 0 ? width : container);
    }
    LayoutBox *place(LONG width, LONG container = -1)
    {
        return Layout_Place(table_, width, 0, container < 0 ? width : container);
    }
    // Measures, then places at the given width or at the table's minimum if that is larger, so
    // columns are not squeezed below what they reported.
    LayoutBox *layout(LONG width)
    {
        LayoutBox *box = minmax(width);
        return place(box->minWidth > width ? box->minWidth : width);
    }
    // The index counts cells in document order across all rows, not grid slots.
    const LayoutBox &cell(size_t i) { return *Layout_GetBox(cells_.at(i)); }
    // How far the content is moved down inside its cell, as the group itself reports it.
    LONG vOffset(size_t i)
    {
        LayoutGroupInfo info = {};
        LayoutGroup_GetInfo(cells_.at(i), &info);
        return info.vOffset;
    }

    Object *table_ = nullptr;
    std::vector<Object *> cells_;
};

TEST_F(TableLayout, ColumnsSumNaturalWidthsWithSpacingAndMargins)
{
    build({2, 3, nullptr, {{{10, 40, 10}, {20, 60, 15}}, {{30, 30, 5}, {5, 5, 5}}}});
    LayoutBox *box = minmax(1000);
    // Minimum: 30 + 20, natural: 40 + 60; both + 2 * 3 margins + 3 * 2 spacing.
    EXPECT_EQ(box->minWidth, 50 + 12);
    EXPECT_EQ(box->sumWidth, 100 + 12);
    box = place(1000);
    EXPECT_EQ(box->width, 112);
    // Margin 3 plus spacing 2; the next column starts at 5 + 40 + 2 = 47.
    EXPECT_EQ(cell(0).x, 5);
    EXPECT_EQ(cell(0).width, 40);
    EXPECT_EQ(cell(1).x, 47);
    EXPECT_EQ(cell(1).width, 60);
    EXPECT_EQ(cell(2).y, 5 + 15 + 2);
    // Rows: 15 and 5 high, the table 3 + 2 + 15 + 2 + 5 + 2 + 3.
    EXPECT_EQ(cell(0).height, 15);
    EXPECT_EQ(box->height, 32);
}

TEST_F(TableLayout, AColspanPushesTheNextCellRight)
{
    // Cells 0 to 2 are the first row and 3 to 6 the second, whose four plain cells give each
    // column a cell to compare with.
    build({0, 0, nullptr, {{{.colSpan = 2}, {}, {}}, {{}, {}, {}, {}}}});
    layout(500);
    // The third cell of the first row sits in the fourth column.
    EXPECT_EQ(cell(2).x, cell(6).x);
    EXPECT_EQ(cell(0).width, cell(3).width + cell(4).width);
}

TEST_F(TableLayout, RowspansFromAboveTakeTheirSlots)
{
    build({0, 0, nullptr, {{{.rowSpan = 2}, {}}, {{}}}});
    layout(500);
    // The only cell of row 2 goes into the second column.
    EXPECT_EQ(cell(2).x, cell(1).x);
    // Two rows of 10, the second held up by cell 2 alone.
    EXPECT_EQ(cell(0).height, 20);
}

TEST_F(TableLayout, RowsWithoutAStartingCellAreDropped)
{
    // Two TRs whose cells span two rows and a second TR without cells.
    build({0, 0, nullptr, {{{.h = 12, .rowSpan = 2}, {.h = 12, .rowSpan = 2}}, {}}});
    LayoutBox *box = layout(500);
    EXPECT_EQ(box->height, 12);
    EXPECT_EQ(cell(0).height, 12);
}

TEST_F(TableLayout, SpanningCellSpreadsItsMinimumByNaturalWidth)
{
    // A 100-pixel minimum over columns of natural widths 10 and 30.
    build({0, 0, nullptr, {{{.min = 100, .sum = 100, .colSpan = 2}}, {{5, 10, 10}, {5, 30, 10}}}});
    LayoutBox *box = minmax(1000);
    EXPECT_EQ(box->minWidth, 100);
    box = place(box->minWidth);
    // The natural widths add up to 40, so the columns get 100 * 10 / 40 = 25 and 100 * 30 / 40 =
    // 75.
    EXPECT_EQ(cell(1).width, 25);
    EXPECT_EQ(cell(2).width, 75);
}

TEST_F(TableLayout, PercentageWidthOfTheTable)
{
    build({0, 0, "50%", {{{20, 40, 10}}}});
    // Half of the container width, or the minimum when that is larger.
    EXPECT_EQ(minmax(300, 400)->sumWidth, 200);
    // Half of 30 would be 15, below the cell's minimum of 20.
    EXPECT_EQ(minmax(300, 30)->sumWidth, 20);
    // Inside a cell the container width is 0 and the percentage waits for Place.
    EXPECT_EQ(minmax(300, 0)->sumWidth, 40);
    EXPECT_EQ(place(300, 400)->width, 200);
}

// One row of cells in a table without spacing or margins, and the width expected for each column.
struct WidthCase {
    const char *name;
    const char *tableWidth;
    std::vector<Cell> row;
    std::vector<LONG> widths;
};

class ColumnWidths : public TableLayout, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(ColumnWidths, Table)
{
    const WidthCase &c = GetParam();
    build({0, 0, c.tableWidth, {c.row}});
    layout(500);
    for (size_t i = 0; i < c.widths.size(); ++i)
        EXPECT_EQ(cell(i).width, c.widths[i]) << "column " << i;
}

// Worked numbers: beside the fixed 100 of 400 the free column gets 300. 60% of 500 is 300, which
// leaves only 200 for the second 60%. 25% of 400 is 100, and the other 300 are split 30 to 10 by
// natural width into 225 and 75. A fixed 120 beats a natural 80, but a minimum of 150 beats a
// fixed 100.
INSTANTIATE_TEST_SUITE_P(
    Rows, ColumnWidths,
    ::testing::Values(
        WidthCase{"FixedColumnBesideAFreeOne", "400", {{10, 50, 10, 1, 1, "100"}, {10, 50}}, {100, 300}},
        WidthCase{"SixtyAndSixtyPercentCapped", "500", {{.width = "60%"}, {.width = "60%"}}, {300, 200}},
        WidthCase{"PercentagesAndTheRest", "400", {{.width = "25%"}, {10, 30}, {10, 10}}, {100, 225, 75}},
        WidthCase{"FixedWidthAboveTheNaturalOne", nullptr, {{10, 80, 10, 1, 1, "120"}}, {120}},
        WidthCase{"MinimumAboveAFixedWidth", nullptr, {{150, 150, 10, 1, 1, "100"}}, {150}},
        WidthCase{"NaturalWidthsWhenThereIsRoom", nullptr, {{10, 100}, {10, 50}}, {100, 50}},
        WidthCase{"NarrowTableShrinksToMinimums", "30", {{10, 100}, {20, 50}}, {10, 20}}),
    [](const ::testing::TestParamInfo<WidthCase> &info) { return std::string(info.param.name); });

TEST_F(TableLayout, RowspanHeightIsSharedOverItsRows)
{
    struct Row {
        const char *height;
        // Expected row heights. The rows need 50 each, the spanning cell asks for more, and the
        // odd pixel of 201 goes to the first row.
        LONG first, second;
    } rows[] = {{"200", 100, 100}, {"201", 101, 100}};
    for (const Row &r : rows) {
        build({0, 0, nullptr, {{{.h = 10, .rowSpan = 2, .height = r.height}, {.h = 50}}, {{.h = 50}}}});
        layout(500);
        EXPECT_EQ(cell(1).height, r.first) << r.height;
        EXPECT_EQ(cell(2).y, r.first) << r.height;
        EXPECT_EQ(cell(2).height, r.second) << r.height;
        // The next build() overwrites table_, and after the last round a stale pointer would be
        // disposed of again in TearDown.
        DisposeObject(table_);
        table_ = nullptr;
    }
}

TEST_F(TableLayout, VerticalOffsetByAlignment)
{
    const struct {
        UBYTE vAlign;
        // The second cell makes the row 45 high, which leaves 15 pixels beside content of 30: 15 /
        // 2 = 7 in the middle, all 15 at the bottom.
        LONG offset;
    } cases[] = {{LAYOUT_VALIGN_MIDDLE, 7}, {LAYOUT_VALIGN_TOP, 0}, {LAYOUT_VALIGN_BOTTOM, 15}};
    for (const auto &c : cases) {
        build({0, 0, nullptr, {{{.h = 30, .vAlign = c.vAlign}, {.h = 45}}}});
        layout(500);
        // Cast to int because a UBYTE would be printed as a character.
        EXPECT_EQ(vOffset(0), c.offset) << int(c.vAlign);
        // Alignment moves the content only; the cell's box fills the row in each case.
        EXPECT_EQ(cell(0).height, 45);
        DisposeObject(table_);
        table_ = nullptr;
    }
}

TEST_F(TableLayout, ATableWithoutCellsKeepsItsBox)
{
    build({2, 1, nullptr, {}});
    LayoutBox *box = minmax(300);
    // Neither the spacing of 2 nor the margins of 1 count when there are no cells.
    EXPECT_EQ(box->minWidth, 0);
    EXPECT_EQ(place(300)->width, 0);
}

// --- Hostile tables end, in bounded time and memory, with a sane layout.

TEST_F(TableLayout, HugeSpansAreBoundedByTheGrid)
{
    build({0, 0, nullptr,
           {{{.colSpan = 1000, .rowSpan = 65534}, {}}, {{.colSpan = 1000}}, {{}, {.rowSpan = 65534}}}});
    LayoutBox *box = layout(300);
    EXPECT_LE(box->width, 300);
    // Three rows of 10: a rowspan of 65534 adds no rows beyond those in the markup.
    EXPECT_EQ(box->height, 30);
    // However many columns the first cell spans, together they are only as wide as its 10 pixels.
    EXPECT_EQ(cell(1).x, 10);
}

TEST_F(TableLayout, OverlappingSpansStillGetASlotEach)
{
    // The third cell spans over the slot the rowspan from above holds.
    build({0, 0, nullptr, {{{}, {.rowSpan = 2}}, {{.colSpan = 3}, {}}}});
    LayoutBox *box = layout(300);
    EXPECT_GT(box->width, 0);
    EXPECT_EQ(cell(3).x, cell(2).x + cell(2).width);
}

TEST_F(TableLayout, OfferedLessThanItsMinimumTheColumnsKeepTheirMinimum)
{
    build({50, 0, nullptr, {{{40, 100}, {40, 100}}}});
    // Called apart from place() because layout() would raise the 20 to the table's minimum and
    // miss this case.
    minmax(100);
    place(20);  // less than the spacing alone
    EXPECT_EQ(cell(0).width, 40);
    EXPECT_EQ(cell(1).width, 40);
}

TEST_F(TableLayout, PageSizesAreClamped)
{
    build({0, 0, "99999999", {{{.width = "99999999", .height = "99999999"}}}});
    LayoutBox *box = minmax(500);
    EXPECT_EQ(box->sumWidth, LAYOUT_MAX_PAGE_SIZE);
    box = place(LAYOUT_MAX_PAGE_SIZE);
    EXPECT_LE(box->width, LAYOUT_MAX_PAGE_SIZE);
    EXPECT_LE(box->height, LAYOUT_MAX_PAGE_SIZE);
}

TEST_F(TableLayout, TenThousandRows)
{
    Table t;
    // The rowspans push the second cell of the next two rows one column further right each time,
    // then its first slot is free again, so the grid stays four columns wide.
    t.rows.assign(10000, std::vector<Cell>{{}, {.rowSpan = 3}});
    build(t);
    LayoutBox *box = layout(300);
    EXPECT_EQ(cell(0).width, 10);
    // At least 10 pixels for each of the 10000 rows, so the height is not cut to 16 bits.
    EXPECT_GT(box->height, 10000 * 10 - 1);
}

}  // namespace
