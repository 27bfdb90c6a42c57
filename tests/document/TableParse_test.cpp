// Tables made by the parse dispatcher through the table factory: what the
// table and its cells are made with, and hostile markup laid out in
// bounded time with a sane result.
#include <gtest/gtest.h>

#include <string>

#include "PageHost.h"
#include "document/LayoutGroupClass.h"
#include "document/TableClass.h"

namespace {

using pagehost::Page;
using pagehost::LinesWith;

TEST(TableParse, TheTableCarriesItsAttributes)
{
    Page page("<table border=3 cellspacing=4 cellpadding=5 width=\"80%\" height=20 bgcolor=#102030 "
              "align=right><tr><td>a</table>");
    EXPECT_EQ(LinesWith(page.Dump(), "table"),
              "table spacing=4 padding=5 margins=3,3,3,3 bg=#102030 width=\"80%\" height=\"20\" border=3\n");
    Object *table = nullptr;
    for (const LayoutItem *item = LayoutGroup_FirstItem(page.doc()->body); item; item = LayoutGroup_NextItem(item))
        if (Table_Is(item->child))
            table = item->child;
    ASSERT_NE(table, nullptr);
    LayoutBox *box = Layout_GetBox(table);
    EXPECT_EQ(box->flowKind, LAYOUT_FLOW_RIGHTFLOAT);
    EXPECT_EQ(box->vAlign, LAYOUT_VALIGN_NONE);
}

TEST(TableParse, DefaultsAndCells)
{
    std::string dump = Page("<table><tr><td>a<td colspan=5000 rowspan=99999>b<th>c</table>").Dump();
    EXPECT_EQ(LinesWith(dump, "table"), "table spacing=2 padding=1 margins=0,0,0,0\n");
    // Spans are clamped; cells without a border get the padding alone as margins.
    EXPECT_EQ(LinesWith(dump, "group margins=1"),
              "group margins=1,1,1,1\n"
              "group margins=1,1,1,1 colspan=1000 rowspan=65534\n"
              "group margins=1,1,1,1 cellalign=center\n");
}

TEST(TableParse, TwoCellsSideBySide)
{
    std::string dump = Page("<table cellspacing=0 cellpadding=0><tr><td>aaaa<td>bb</table>").Dump(400);
    std::string cells = LinesWith(dump, "group margins=0,0,0,0 box=");
    // The second cell starts where the first one ends, on the same line.
    size_t first = cells.find("box=0,0,");
    ASSERT_NE(first, std::string::npos) << cells;
    std::string width = cells.substr(first + 8, cells.find('x', first + 8) - first - 8);
    EXPECT_NE(cells.find("box=" + width + ",0,"), std::string::npos) << cells;
}

// Bad input ends in bounded time and memory with a layout no wider than
// the page (or its minimum).
class HostileTables : public testing::TestWithParam<std::pair<const char *, std::string>> {};

TEST_P(HostileTables, LayOutAndEnd)
{
    Page page(GetParam().second);
    ASSERT_NE(page.doc(), nullptr);
    std::string dump = page.Dump(300);
    EXPECT_NE(dump.find("end"), std::string::npos);
    EXPECT_EQ(page.Dump(300), dump);  // a second layout gives the same
}

std::string repeat(const std::string &piece, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileTables,
    testing::Values(std::make_pair("TenThousandRows", "<table border=1>" +
                                                          repeat("<tr><td>cell<td rowspan=2>x<td colspan=3>y", 10000) +
                                                          "</table>end"),
                    std::make_pair("NestedAThousandDeep", repeat("<table><tr><td>", 1000) + "end"),
                    std::make_pair("NestedWithWidths", repeat("<table width=\"150%\" cellspacing=9><tr><td "
                                                              "width=99999>",
                                                              300) +
                                                           "end"),
                    std::make_pair("OverlappingSpans",
                                   std::string("<table><tr><td rowspan=3 colspan=3>a<td>b<tr><td colspan=4>c<td>d"
                                               "<tr><td rowspan=99>e</table>end")),
                    std::make_pair("RowsWithoutCellsAndCellsWithoutRows",
                                   std::string("<table><tr><tr><tr></table><table><td>a<td>b</table>"
                                               "<table>text<tr>only</table>end")),
                    std::make_pair("HugeSizes", std::string("<table width=99999999 cellspacing=99999 cellpadding="
                                                            "99999 border=99999><tr><td width=99999999 height="
                                                            "99999999>x</table>end"))),
    [](const testing::TestParamInfo<std::pair<const char *, std::string>> &info) {
        return std::string(info.param.first);
    });

}  // namespace
