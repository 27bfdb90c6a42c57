// NList.mcc and NListview.mcc: list operations through the List.mui
// methods, sorting by column with reversal, the title mark, the compare
// hook with sort information, the view passing NList extras on.

#include "platform/mui/NListviewClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Latin1.h"
#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/WindowClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"

namespace {

// The list made by make_list stores pointers to these rows, so a test can recognise an entry by
// its address.
struct Row {
    const char *name;
    LONG number;
};

// Shared by all calls of display_row: the number text of one row is valid only until the next row
// is displayed.
char g_numberText[16];

// Display hook: fills the two column texts for an entry.
IPTR display_row(Hook *, APTR array, APTR entry)
{
    auto **cells = static_cast<const char **>(array);
    auto *row = static_cast<Row *>(entry);
    // A null entry asks for the column titles.
    if (!row) {
        cells[0] = "Name";
        cells[1] = "Number";
        return 0;
    }
    snprintf(g_numberText, sizeof g_numberText, "%ld", static_cast<long>(row->number));
    cells[0] = row->name;
    cells[1] = g_numberText;
    return 0;
}

// The sort type of each compare call, in order. Tests clear it first, then see from it whether a
// sort ran and with which type.
std::vector<IPTR> g_sortTypes;

// Column 0 by name (case folded), column 1 by number; bit 31 swaps.
IPTR compare_rows(Hook *, APTR, APTR message)
{
    auto *msg = static_cast<MUIP_NList_CompareHook2 *>(message);
    g_sortTypes.push_back(msg->sortType);
    // With no sort order set, any two rows count as equal.
    if (msg->sortType == MUIV_NList_SortType_None)
        return 0;
    auto *a = static_cast<Row *>(msg->entry1);
    auto *b = static_cast<Row *>(msg->entry2);
    if (msg->sortType & MUIV_NList_SortType_Reverse)
        std::swap(a, b);
    // The low byte is the column. For Alpha (30) against bravo (10), column 1 gives 20, so Alpha
    // comes later; with the reverse bit the rows were swapped above and the result is -20. The
    // plain subtraction relies on the small numbers in g_rows.
    LONG result = (msg->sortType & 0xff) == 0 ? Stricmp(a->name, b->name) : a->number - b->number;
    // Goes through the signed SIPTR so that a negative result keeps its sign when it is widened to
    // IPTR.
    return static_cast<IPTR>(static_cast<SIPTR>(result));
}

Hook g_display{display_row, nullptr};
Hook g_compare{compare_rows, nullptr};

// Chosen so that the orders differ. By name: Alpha bravo charlie delta. By number: charlie delta
// bravo Alpha. By number as text: bravo charlie Alpha delta.
Row g_rows[] = {{"delta", 4}, {"Alpha", 30}, {"charlie", 2}, {"bravo", 10}};

// Joins the entries' names in list order with single spaces, so one string comparison checks the
// whole order.
std::string names(Object *list)
{
    std::string out;
    IPTR count = 0;
    GetAttr(MUIA_List_Entries, list, &count);
    for (IPTR i = 0; i < count; ++i) {
        APTR entry = nullptr;
        DoMethod(list, MUIM_List_GetEntry, i, &entry);
        out += out.empty() ? "" : " ";
        out += static_cast<Row *>(entry)->name;
    }
    return out;
}

IPTR get(Object *obj, Tag attr)
{
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

// Builds a two-column list with a title row and adds g_rows in their given order. Without the hook
// the attribute is null, and sorting falls back on the displayed column texts.
Object *make_list(bool withHook)
{
    Object *list = MUI_NewObject("NList.mcc", MUIA_List_Format, reinterpret_cast<IPTR>("BAR,"), MUIA_List_Title, TRUE,
                                 MUIA_List_DisplayHook, reinterpret_cast<IPTR>(&g_display), MUIA_NList_MinColSortable, 0,
                                 MUIA_NList_CompareHook2, reinterpret_cast<IPTR>(withHook ? &g_compare : nullptr),
                                 TAG_DONE);
    for (Row &row : g_rows)
        DoMethod(list, MUIM_List_InsertSingle, &row, MUIV_List_Insert_Bottom);
    return list;
}

TEST(NList, ListOperationsAsListMui)
{
    Object *list = make_list(true);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(names(list), "delta Alpha charlie bravo");
    DoMethod(list, MUIM_List_Remove, 1);
    EXPECT_EQ(names(list), "delta charlie bravo");
    // With Alpha gone, position 2 is bravo, the entry that Remove_Active then takes out.
    SetAttrs(list, MUIA_List_Active, 2, TAG_DONE);
    DoMethod(list, MUIM_List_Remove, MUIV_List_Remove_Active);
    EXPECT_EQ(names(list), "delta charlie");
    DoMethod(list, MUIM_List_Clear);
    EXPECT_EQ(get(list, MUIA_List_Entries), 0u);
    MUI_DisposeObject(list);
}

// Toggling the column already sorted by flips its direction, while a different column starts
// ascending. The last step returns to column 0 and finds it ascending again, although it was left
// reversed. The mark holds the column number plus the reverse bit.
TEST(NList, SortToggleReversesSameColumnAndKeepsActiveEntry)
{
    struct Step {
        IPTR column;
        const char *expected;
        IPTR mark;
    };
    const Step steps[] = {
        {0, "Alpha bravo charlie delta", 0},
        {0, "delta charlie bravo Alpha", 0 | MUIV_NList_SortType_Reverse},
        {1, "charlie delta bravo Alpha", 1},
        {1, "Alpha bravo delta charlie", 1 | MUIV_NList_SortType_Reverse},
        {0, "Alpha bravo charlie delta", 0},
    };
    Object *list = make_list(true);
    ASSERT_NE(list, nullptr);
    // The active entry is followed by address, not by position: over the five steps charlie sits
    // at 2, 1, 0, 3 and 2.
    SetAttrs(list, MUIA_List_Active, 2, TAG_DONE);  // charlie
    for (const Step &step : steps) {
        SCOPED_TRACE(step.expected);
        DoMethod(list, MUIM_NList_Sort3, step.column, MUIV_NList_Sort3_Toggle);
        EXPECT_EQ(names(list), step.expected);
        EXPECT_EQ(get(list, MUIA_NList_TitleMark), step.mark);
        APTR active = nullptr;
        DoMethod(list, MUIM_List_GetEntry, MUIV_List_GetEntry_Active, &active);
        EXPECT_EQ(active, &g_rows[2]);
        EXPECT_EQ(get(list, MUIA_List_Entries), 4u);
    }
    MUI_DisposeObject(list);
}

TEST(NList, TitleMarkSortsWhenItDiffersFromTheOrder)
{
    Object *list = make_list(true);
    ASSERT_NE(list, nullptr);
    // Leaves in the log only the compare calls caused by setting the mark.
    g_sortTypes.clear();
    // Setting the mark is itself a sort request. Column 1 reversed gives 30, 10, 4, 2.
    SetAttrs(list, MUIA_NList_TitleMark, 1 | MUIV_NList_SortType_Reverse, TAG_DONE);
    EXPECT_EQ(names(list), "Alpha bravo delta charlie");
    ASSERT_FALSE(g_sortTypes.empty());
    // The hook receives the reverse bit along with the column and does the reversing itself.
    EXPECT_EQ(g_sortTypes.front(), 1 | MUIV_NList_SortType_Reverse);
    g_sortTypes.clear();
    SetAttrs(list, MUIA_NList_TitleMark, 1 | MUIV_NList_SortType_Reverse, TAG_DONE);
    EXPECT_TRUE(g_sortTypes.empty());  // already in that order
    MUI_DisposeObject(list);
}

TEST(NList, WithoutCompareHookColumnTextsCompareCaseFolded)
{
    Object *list = make_list(false);
    ASSERT_NE(list, nullptr);
    // Without the toggle flag the sort is ascending.
    DoMethod(list, MUIM_NList_Sort3, 0, 0);
    EXPECT_EQ(names(list), "Alpha bravo charlie delta");
    DoMethod(list, MUIM_NList_Sort3, 1, 0);  // as texts: "10" < "2" < "30" < "4"
    EXPECT_EQ(names(list), "bravo charlie Alpha delta");
    MUI_DisposeObject(list);
}

TEST(NList, CopiedEntriesSurviveSorting)
{
    Object *list = MUI_NewObject("NList.mcc", MUIA_List_ConstructHook, reinterpret_cast<IPTR>(MUI_LIST_CONSTRUCT_STRING),
                                 MUIA_List_DestructHook, reinterpret_cast<IPTR>(MUI_LIST_DESTRUCT_STRING), TAG_DONE);
    ASSERT_NE(list, nullptr);
    // Reused for each word, so the entries can differ only if the list copies the text on
    // insertion. The longest word, "apple", needs six bytes.
    char text[8];
    for (const char *word : {"pear", "apple", "fig"}) {
        strcpy(text, word);
        DoMethod(list, MUIM_List_InsertSingle, text, MUIV_List_Insert_Bottom);
    }
    APTR before = nullptr;
    // Remembers the address of the copy of "apple", which moves from position 1 to 0 in the sort.
    DoMethod(list, MUIM_List_GetEntry, 1, &before);
    DoMethod(list, MUIM_NList_Sort3, 0, 0);
    APTR entries[3] = {};
    for (IPTR i = 0; i < 3; ++i)
        DoMethod(list, MUIM_List_GetEntry, i, &entries[i]);
    EXPECT_STREQ(static_cast<char *>(entries[0]), "apple");
    EXPECT_EQ(entries[0], before);  // the same copy, not a new one
    EXPECT_STREQ(static_cast<char *>(entries[2]), "pear");
    MUI_DisposeObject(list);  // frees the copies once (ASan checks)
}

// Marks and the multi-select mode of List.mui work on NList; a sort moves
// the marks with their rows.
TEST(NList, MarksFollowTheirRowsThroughASort)
{
    Object *list = make_list(true);
    Object *view = MUI_NewObject("NListview.mcc", MUIA_Listview_List, reinterpret_cast<IPTR>(list),
                                 MUIA_Listview_MultiSelect, MUIV_Listview_MultiSelect_Shifted, TAG_DONE);
    ASSERT_NE(view, nullptr);
    // The mode was given to the view, but it is the list that has to know it.
    EXPECT_EQ(get(list, MUIA_Listview_MultiSelect), MUIV_Listview_MultiSelect_Shifted);
    // delta Alpha charlie bravo: mark Alpha and bravo.
    DoMethod(list, MUIM_List_Select, 1, MUIV_List_Select_On, nullptr);
    // Marks through the view this time, which passes the method on to its list.
    DoMethod(view, MUIM_List_Select, 3, MUIV_List_Select_On, nullptr);
    DoMethod(view, MUIM_NList_Sort3, 0, 0);
    EXPECT_EQ(names(list), "Alpha bravo charlie delta");
    std::string marked;
    // The start value asks for the first mark; each call then moves pos to the next one, until the
    // end value appears. The guard stops the loop after ten calls if the end never comes.
    LONG pos = MUIV_List_NextSelected_Start;
    for (int guard = 0; guard < 10; ++guard) {
        DoMethod(list, MUIM_List_NextSelected, &pos);
        if (pos == MUIV_List_NextSelected_End)
            break;
        marked += std::to_string(pos);
    }
    // Alpha moved from 1 to 0 and bravo from 3 to 1, and their marks moved along.
    EXPECT_EQ(marked, "01");
    // The view owns the list, so the list is not disposed separately.
    MUI_DisposeObject(view);
}

TEST(NList, ListviewPassesSortAndMarkToItsList)
{
    Object *list = make_list(true);
    Object *view = MUI_NewObject("NListview.mcc", MUIA_Listview_List, reinterpret_cast<IPTR>(list), TAG_DONE);
    ASSERT_NE(view, nullptr);
    // Nothing was sorted before, so even a toggle starts ascending.
    DoMethod(view, MUIM_NList_Sort3, 0, MUIV_NList_Sort3_Toggle);
    EXPECT_EQ(names(list), "Alpha bravo charlie delta");
    SetAttrs(view, MUIA_NList_TitleMark, 0 | MUIV_NList_SortType_Reverse, TAG_DONE);
    EXPECT_EQ(names(list), "delta charlie bravo Alpha");
    EXPECT_EQ(get(view, MUIA_NList_TitleMark), 0 | MUIV_NList_SortType_Reverse);
    MUI_DisposeObject(view);
}

TEST(NList, TitleClickNotifies)
{
    Object *list = make_list(true);
    ASSERT_NE(list, nullptr);
    // A plain object whose user data stores the reported column, so the notification's value can
    // be read back.
    Object *target = MUI_NewObject("Notify.mui", TAG_DONE);
    DoMethod(list, MUIM_Notify, MUIA_NList_TitleClick, MUIV_EveryTime, target, 3, MUIM_Set, MUIA_UserData,
             MUIV_TriggerValue);
    SetAttrs(list, MUIA_NList_TitleClick, 1, TAG_DONE);
    EXPECT_EQ(get(target, MUIA_UserData), 1u);
    MUI_DisposeObject(target);
    MUI_DisposeObject(list);
}

// Gives a test a headless display with Intuition on top. Tests dispose their application before
// they end, so no window is open when TearDown closes both in reverse order.
struct NListWindow : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
    }
    void TearDown() override
    {
        Intuition_Close();
        Display_Close();
    }
};

// A click on the second column's title reports column 1 and leaves the
// active row alone; a click on a row still makes it active.
TEST_F(NListWindow, ClickOnTheTitleRowReportsTheColumn)
{
    Object *list = make_list(true);
    ASSERT_NE(list, nullptr);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, list, MUIA_Window_Width, 200,
                                   MUIA_Window_Height, 120, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_NE(app, nullptr);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // Sends a button press and its release at a window position, with an input round after each,
    // so the application handles the press before the release exists.
    auto click = [&](LONG x, LONG y) {
        Window *w = nullptr;
        GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
        for (DisplayEventKind kind : {DisplayEventKind::ButtonDown, DisplayEventKind::ButtonUp}) {
            DisplayEvent event;
            event.kind = kind;
            event.window = Intuition_DisplayWindow(w);
            event.code = kind == DisplayEventKind::ButtonDown ? SELECTDOWN : SELECTUP;
            event.x = x;
            event.y = y;
            Display_InjectEvent(event);
            ULONG signals = 0;
            DoMethod(app, MUIM_Application_NewInput, &signals);
        }
    };
    // Three quarters across lies in the second column, and one pixel down is still inside the
    // title row.
    click(_mleft(list) + _mwidth(list) * 3 / 4, _mtop(list) + 1);
    EXPECT_EQ(get(list, MUIA_NList_TitleClick), 1u);
    EXPECT_EQ(get(list, MUIA_List_Active), MUIV_List_Active_Off);
    // The title takes up one text line, so the first row's middle is one and a half lines down: 12
    // pixels for a line height of 8.
    LONG line = _font(list) ? _font(list)->tf_YSize : 8;
    click(_mleft(list) + 2, _mtop(list) + line + line / 2);  // the first row
    EXPECT_EQ(get(list, MUIA_List_Active), 0u);
    MUI_DisposeObject(app);
}

}  // namespace
