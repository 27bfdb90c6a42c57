// List.mui and Listview.mui: row operations, sorted inserts, marks and
// their walk, moves; and in a headless window: clicks with Shift and Ctrl,
// drag sorting, keys, scrolling, column positions and inline images.

#include "platform/mui/ListClass.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/graphics/Text.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/WindowClass.h"

namespace {

IPTR get(Object *obj, Tag attr)
{
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

LONG active_of(Object *list) { return static_cast<LONG>(static_cast<SIPTR>(get(list, MUIA_List_Active))); }

// The rows as one text, "a b c".
std::string rows(Object *list)
{
    std::string out;
    for (IPTR i = 0; i < get(list, MUIA_List_Entries); ++i) {
        APTR entry = nullptr;
        DoMethod(list, MUIM_List_GetEntry, i, &entry);
        out += (out.empty() ? "" : " ") + std::string(entry ? static_cast<const char *>(entry) : "-");
    }
    return out;
}

// The walk of MUIM_List_NextSelected from the start, "1 3".
std::string walk(Object *list)
{
    std::string out;
    LONG pos = MUIV_List_NextSelected_Start;
    for (int guard = 0; guard < 1000; ++guard) {
        DoMethod(list, MUIM_List_NextSelected, &pos);
        if (pos == MUIV_List_NextSelected_End)
            break;
        out += (out.empty() ? "" : " ") + std::to_string(pos);
    }
    return out;
}

Object *string_list(std::initializer_list<const char *> words, Tag tag = TAG_IGNORE, IPTR value = 0)
{
    Object *list = MUI_NewObject("List.mui", MUIA_List_ConstructHook, MUI_LIST_CONSTRUCT_STRING, MUIA_List_DestructHook,
                                 MUI_LIST_DESTRUCT_STRING, tag, value, TAG_DONE);
    for (const char *word : words)
        DoMethod(list, MUIM_List_InsertSingle, word, MUIV_List_Insert_Bottom);
    return list;
}

// Each step runs one method on the list "a b c d e" (active row 2) and
// shows the rows and the active row after it.
TEST(ListClass, OperationsTable)
{
    struct Step {
        const char *what;
        std::vector<IPTR> message;
        const char *rows;
        LONG active;
    };
    static char x[] = "x";
    const Step steps[] = {
        {"insert top", {MUIM_List_InsertSingle, reinterpret_cast<IPTR>(x), MUIV_List_Insert_Top}, "x a b c d e", 3},
        {"insert at active", {MUIM_List_InsertSingle, reinterpret_cast<IPTR>(x), MUIV_List_Insert_Active}, "a b x c d e", 3},
        {"insert far beyond", {MUIM_List_InsertSingle, reinterpret_cast<IPTR>(x), 99}, "a b c d e x", 2},
        {"insert sorted", {MUIM_List_InsertSingle, reinterpret_cast<IPTR>(x), MUIV_List_Insert_Sorted}, "a b c d e x", 2},
        {"remove first", {MUIM_List_Remove, MUIV_List_Remove_First}, "b c d e", 1},
        {"remove active", {MUIM_List_Remove, MUIV_List_Remove_Active}, "a b d e", 2},
        {"remove last", {MUIM_List_Remove, MUIV_List_Remove_Last}, "a b c d", 2},
        {"remove missing", {MUIM_List_Remove, 7}, "a b c d e", 2},
        {"move down", {MUIM_List_Move, 0, 3}, "b c d a e", 1},
        {"move active to bottom", {MUIM_List_Move, MUIV_List_Move_Active, MUIV_List_Move_Bottom}, "a b d e c", 4},
        {"move up over active", {MUIM_List_Move, 4, 1}, "a e b c d", 3},
        {"move missing", {MUIM_List_Move, 9, 0}, "a b c d e", 2},
        {"exchange", {MUIM_List_Exchange, 0, 4}, "e b c d a", 2},
        {"exchange active with next", {MUIM_List_Exchange, MUIV_List_Move_Active, MUIV_List_Move_Next}, "a b d c e", 3},
        {"exchange first with previous", {MUIM_List_Exchange, 0, MUIV_List_Move_Previous}, "a b c d e", 2},
        {"clear", {MUIM_List_Clear}, "", -1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        Object *list = string_list({"a", "b", "c", "d", "e"});
        ASSERT_NE(list, nullptr);
        SetAttrs(list, MUIA_List_Active, 2, TAG_DONE);
        // Every change of the number of rows notifies.
        LONG entries = 5;
        DoMethod(list, MUIM_Notify, MUIA_List_Entries, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_WriteLong,
                 MUIV_TriggerValue, &entries);
        std::vector<IPTR> message = step.message;
        message.resize(4, 0);
        DoMethodA(list, reinterpret_cast<Msg>(message.data()));
        EXPECT_EQ(rows(list), step.rows);
        EXPECT_EQ(active_of(list), step.active);
        EXPECT_EQ(entries, static_cast<LONG>(get(list, MUIA_List_Entries)));
        MUI_DisposeObject(list);
    }
}

// Sorted inserts go after equal rows and use the compare hook; an array
// insert keeps its order at a place and sorts with _Sorted.
IPTR compare_length(Hook *, APTR a, APTR b)
{
    return static_cast<IPTR>(static_cast<SIPTR>(std::strlen(static_cast<char *>(a))) -
                             static_cast<SIPTR>(std::strlen(static_cast<char *>(b))));
}

TEST(ListClass, SortedInsertsAndArrays)
{
    Hook byLength{compare_length, nullptr};
    Object *list = string_list({}, MUIA_List_CompareHook, reinterpret_cast<IPTR>(&byLength));
    for (const char *word : {"ccc", "a", "bb", "dd", "e", "ffff"})
        DoMethod(list, MUIM_List_InsertSingle, word, MUIV_List_Insert_Sorted);
    EXPECT_EQ(rows(list), "a e bb dd ccc ffff");
    MUI_DisposeObject(list);

    list = string_list({"m", "n"});
    const char *words[] = {"z", "y", nullptr};
    DoMethod(list, MUIM_List_Insert, words, static_cast<SIPTR>(-1), 1);
    EXPECT_EQ(rows(list), "m z y n");
    MUI_DisposeObject(list);

    list = string_list({"b", "d"});
    const char *more[] = {"c", "a", "e", "c", "f"};
    DoMethod(list, MUIM_List_Insert, more, static_cast<SIPTR>(4), MUIV_List_Insert_Sorted);
    EXPECT_EQ(rows(list), "a b c c d e");
    MUI_DisposeObject(list);
}

// Marks: Select on/off/toggle/ask on rows, the active row and all rows;
// the walk reports the active row when nothing is marked; marks move with
// their entries.
TEST(ListClass, MarksAndTheirWalk)
{
    Object *list = string_list({"a", "b", "c", "d"});
    EXPECT_EQ(walk(list), "");
    SetAttrs(list, MUIA_List_Active, 2, TAG_DONE);
    EXPECT_EQ(walk(list), "2");  // no marks: the active row

    LONG state = -1;
    DoMethod(list, MUIM_List_Select, 1, MUIV_List_Select_On, &state);
    EXPECT_EQ(state, static_cast<LONG>(MUIV_List_Select_On));
    DoMethod(list, MUIM_List_Select, 3, MUIV_List_Select_Toggle, nullptr);
    EXPECT_EQ(walk(list), "1 3");  // marks replace the active row
    DoMethod(list, MUIM_List_Select, 3, MUIV_List_Select_Ask, &state);
    EXPECT_EQ(state, static_cast<LONG>(MUIV_List_Select_On));
    DoMethod(list, MUIM_List_Select, MUIV_List_Select_Active, MUIV_List_Select_On, nullptr);
    EXPECT_EQ(walk(list), "1 2 3");
    DoMethod(list, MUIM_List_Select, MUIV_List_Select_All, MUIV_List_Select_Ask, &state);
    EXPECT_EQ(state, 3);
    EXPECT_FALSE(DoMethod(list, MUIM_List_Select, 9, MUIV_List_Select_On, nullptr));

    // Marks stay with their entries.
    DoMethod(list, MUIM_List_Remove, 0);  // b c d, marks on all
    DoMethod(list, MUIM_List_Select, 1, MUIV_List_Select_Off, nullptr);
    DoMethod(list, MUIM_List_InsertSingle, "z", MUIV_List_Insert_Top);  // z b c d
    EXPECT_EQ(walk(list), "1 3");
    DoMethod(list, MUIM_List_Move, 3, 0);  // d z b c
    EXPECT_EQ(walk(list), "0 2");

    DoMethod(list, MUIM_List_Select, MUIV_List_Select_All, MUIV_List_Select_Toggle, nullptr);
    EXPECT_EQ(walk(list), "1 3");
    DoMethod(list, MUIM_List_Select, MUIV_List_Select_All, MUIV_List_Select_Off, nullptr);
    EXPECT_EQ(walk(list), std::to_string(active_of(list)));
    DoMethod(list, MUIM_List_Select, MUIV_List_Select_All, MUIV_List_Select_On, nullptr);
    EXPECT_EQ(walk(list), "0 1 2 3");
    MUI_DisposeObject(list);
}

TEST(ListClass, ListviewPassesSelectionSettingsOn)
{
    Object *list = string_list({"a"});
    Object *view = MUI_NewObject("Listview.mui", MUIA_Listview_List, list, MUIA_Listview_MultiSelect,
                                 MUIV_Listview_MultiSelect_Shifted, MUIA_Listview_Input, FALSE, TAG_DONE);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(get(list, MUIA_Listview_MultiSelect), MUIV_Listview_MultiSelect_Shifted);
    EXPECT_EQ(get(list, MUIA_Listview_Input), 0u);
    SetAttrs(view, MUIA_List_DragSortable, TRUE, TAG_DONE);
    EXPECT_EQ(get(list, MUIA_List_DragSortable), 1u);
    EXPECT_EQ(get(view, MUIA_List_DragSortable), 1u);
    MUI_DisposeObject(view);
}

// The list's methods, attributes and notifications given to the Listview
// reach the list; "self" in a notification is still the Listview.
// A list its owner keeps beyond its list view (a window's history pop-up):
// taken out and the view gone, the list goes on without the view's bar.
TEST(ListClass, AListTakenOutOfItsViewOutlivesIt)
{
    Object *list = string_list({"a", "b"});
    Object *view = MUI_NewObject("Listview.mui", MUIA_Listview_List, list, TAG_DONE);
    ASSERT_NE(view, nullptr);
    DoMethod(view, OM_REMMEMBER, list);
    MUI_DisposeObject(view);
    EXPECT_EQ(DoMethod(list, MUIM_List_InsertSingle, "c", MUIV_List_Insert_Bottom), 2u);
    DoMethod(list, MUIM_List_Clear);
    EXPECT_EQ(rows(list), "");
    MUI_DisposeObject(list);
}

TEST(ListClass, ListviewForwardsToItsList)
{
    Object *list = string_list({"a", "b"});
    Object *view = MUI_NewObject("Listview.mui", MUIA_Listview_List, list, TAG_DONE);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(DoMethod(view, MUIM_List_InsertSingle, "c", MUIV_List_Insert_Bottom), 2u);
    EXPECT_EQ(rows(list), "a b c");
    EXPECT_EQ(get(view, MUIA_List_Entries), 3u);
    Object *seen = nullptr;
    LONG value = -5;
    DoMethod(view, MUIM_Notify, MUIA_List_Active, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_WriteLong,
             MUIV_TriggerValue, &value);
    DoMethod(view, MUIM_Notify, MUIA_List_Active, 2, MUIV_Notify_Self, 3, MUIM_WriteLong, 1, &seen);
    SetAttrs(view, MUIA_List_Active, 1, TAG_DONE);
    EXPECT_EQ(active_of(list), 1);
    EXPECT_EQ(value, 1);
    SetAttrs(list, MUIA_List_Active, 2, TAG_DONE);
    EXPECT_EQ(value, 2);
    EXPECT_NE(seen, nullptr);
    SetAttrs(view, MUIA_NoNotify, TRUE, MUIA_List_Active, 0, TAG_DONE);
    EXPECT_EQ(active_of(list), 0);
    EXPECT_EQ(value, 2);  // quiet
    DoMethod(view, MUIM_List_Select, 2, MUIV_List_Select_On, nullptr);
    EXPECT_EQ(walk(view), "2");
    MUI_DisposeObject(view);
}

// ---- In a window -------------------------------------------------------

// Entries "label|url": two columns; the titles for NULL.
IPTR display_pair(Hook *, APTR array, APTR entry)
{
    auto columns = static_cast<const char **>(array);
    static std::string left, right;
    if (!entry) {
        columns[0] = "Label";
        columns[1] = "URL";
        return 0;
    }
    std::string text = static_cast<const char *>(entry);
    size_t bar = text.find('|');
    left = text.substr(0, bar);
    right = bar == std::string::npos ? "" : text.substr(bar + 1);
    columns[0] = left.c_str();
    columns[1] = right.c_str();
    return 0;
}

struct ListWindow : ::testing::Test {
    Object *app = nullptr;
    Object *window = nullptr;
    Window *w = nullptr;

    void SetUp() override
    {
        Display_SetReadBack(TRUE);
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
    }
    void TearDown() override
    {
        if (app)
            MUI_DisposeObject(app);
        Intuition_Close();
        Display_Close();
    }
    void open(Object *root, LONG width = 240, LONG height = 160)
    {
        window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, root, MUIA_Window_Width, width,
                               MUIA_Window_Height, height, TAG_DONE);
        app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
        ASSERT_NE(app, nullptr);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
        GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
        ASSERT_NE(w, nullptr);
        round();
    }
    void round()
    {
        for (int i = 0; i < 3; ++i) {
            ULONG signals = 0;
            DoMethod(app, MUIM_Application_NewInput, &signals);
        }
    }
    void inject(DisplayEventKind kind, UWORD code, LONG x, LONG y, UWORD qualifier = 0)
    {
        DisplayEvent event;
        event.kind = kind;
        event.window = Intuition_DisplayWindow(w);
        event.code = code;
        event.x = x;
        event.y = y;
        event.qualifier = qualifier;
        Display_InjectEvent(event);
        round();
    }
    void click(LONG x, LONG y, UWORD qualifier = 0)
    {
        inject(DisplayEventKind::ButtonDown, SELECTDOWN, x, y, qualifier);
        inject(DisplayEventKind::ButtonUp, SELECTUP, x, y, qualifier);
    }
    void key(UWORD code, UWORD qualifier = 0)
    {
        inject(DisplayEventKind::KeyDown, code, 0, 0, qualifier);
        inject(DisplayEventKind::KeyUp, code | IECODE_UP_PREFIX, 0, 0, qualifier);
    }
    // The middle of row (below a title row when the list has one).
    LONG row_y(Object *list, LONG row)
    {
        LONG line = List_RowHeight(list);
        LONG first = static_cast<LONG>(get(list, MUIA_List_First));
        return _mtop(list) + (get(list, MUIA_List_Title) ? line : 0) + (row - first) * line + line / 2;
    }
    uint32_t pixel(LONG x, LONG y)
    {
        uint32_t rgb = 0;
        EXPECT_TRUE(Display_ReadBack(Intuition_DisplayWindow(w), x, y, &rgb));
        return rgb & 0xFFFFFF;
    }
};

// Plain click, Shift+click (range from the last click), Ctrl+click
// (toggle, keeping what was shown selected), plain click again (marks go).
TEST_F(ListWindow, ShiftedMultiSelectByClicks)
{
    Object *list = string_list({"a", "b", "c", "d", "e", "f"});
    Object *view = MUI_NewObject("Listview.mui", MUIA_Listview_List, list, MUIA_Listview_MultiSelect,
                                 MUIV_Listview_MultiSelect_Shifted, TAG_DONE);
    open(view);
    LONG x = _mleft(list) + 4;
    struct Step {
        LONG row;
        UWORD qualifier;
        const char *walk;
    };
    const Step steps[] = {
        {1, 0, "1"},
        {3, IEQUALIFIER_LSHIFT, "1 2 3"},
        {0, IEQUALIFIER_RSHIFT, "0 1"},               // the range starts at row 1 still
        {4, IEQUALIFIER_CONTROL, "0 1 4"},
        {1, IEQUALIFIER_CONTROL, "0 4"},
        {5, IEQUALIFIER_SHIFT | IEQUALIFIER_CONTROL, "0 1 2 3 4 5"},  // a range added
        {2, 0, "2"},
        {4, IEQUALIFIER_CONTROL, "2 4"},              // the active row stays marked
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.walk);
        click(x, row_y(list, step.row), step.qualifier);
        EXPECT_EQ(active_of(list), step.row);
        EXPECT_EQ(walk(list), step.walk);
    }
    EXPECT_EQ(get(window, MUIA_Window_ActiveObject), reinterpret_cast<IPTR>(view));
}

TEST_F(ListWindow, SingleSelectIgnoresQualifiersAndReadOnlyIgnoresClicks)
{
    Object *list = string_list({"a", "b", "c"});
    Object *view = MUI_NewObject("Listview.mui", MUIA_Listview_List, list, TAG_DONE);
    open(view);
    click(_mleft(list) + 4, row_y(list, 0));
    click(_mleft(list) + 4, row_y(list, 2), IEQUALIFIER_LSHIFT);
    EXPECT_EQ(walk(list), "2");
    // Marks the program made in a single-choice list give way to the user's choice.
    DoMethod(list, MUIM_List_Select, 0, MUIV_List_Select_On, nullptr);
    EXPECT_EQ(walk(list), "0");
    click(_mleft(list) + 4, row_y(list, 1));
    EXPECT_EQ(walk(list), "1");
    SetAttrs(view, MUIA_Listview_Input, FALSE, TAG_DONE);
    click(_mleft(list) + 4, row_y(list, 2));
    EXPECT_EQ(active_of(list), 1);
}

// A press on row 0, moves below row 2 and a release: the row goes there,
// is active and reported; the drop mark shows the gap while dragging.
TEST_F(ListWindow, DragSortMovesTheRow)
{
    Hook display{display_pair, nullptr};
    Object *list = string_list({"one|1", "two|2", "three|3", "four|4"}, MUIA_List_DisplayHook,
                               reinterpret_cast<IPTR>(&display));
    SetAttrs(list, MUIA_List_Title, TRUE, MUIA_List_Format, "BAR,", TAG_DONE);
    Object *view = MUI_NewObject("Listview.mui", MUIA_Listview_List, list, MUIA_List_DragSortable, TRUE, TAG_DONE);
    open(view);
    LONG inserted = -1;
    DoMethod(list, MUIM_Notify, MUIA_List_DragSortInsert, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_WriteLong,
             MUIV_TriggerValue, &inserted);
    LONG x = _mleft(list) + 6, line = List_RowHeight(list);
    inject(DisplayEventKind::ButtonDown, SELECTDOWN, x, row_y(list, 0));
    EXPECT_EQ(static_cast<LONG>(get(list, MUIA_List_DropMark)), -1);
    // Into the lower half of row 2: the gap before row 3.
    inject(DisplayEventKind::MouseMove, IECODE_NOBUTTON, x, row_y(list, 1), IEQUALIFIER_LEFTBUTTON);
    inject(DisplayEventKind::MouseMove, IECODE_NOBUTTON, x, row_y(list, 2) + line / 4, IEQUALIFIER_LEFTBUTTON);
    EXPECT_EQ(static_cast<LONG>(get(list, MUIA_List_DropMark)), 3);
    inject(DisplayEventKind::ButtonUp, SELECTUP, x, row_y(list, 2) + line / 4);
    EXPECT_EQ(rows(list), "two|2 three|3 one|1 four|4");
    EXPECT_EQ(active_of(list), 2);
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(static_cast<LONG>(get(list, MUIA_List_DropMark)), -1);

    // Up to the top gap; a press without a move does not reorder.
    inject(DisplayEventKind::ButtonDown, SELECTDOWN, x, row_y(list, 3));
    inject(DisplayEventKind::MouseMove, IECODE_NOBUTTON, x, row_y(list, 0) - line / 4, IEQUALIFIER_LEFTBUTTON);
    inject(DisplayEventKind::ButtonUp, SELECTUP, x, row_y(list, 0) - line / 4);
    EXPECT_EQ(rows(list), "four|4 two|2 three|3 one|1");
    EXPECT_EQ(inserted, 0);
    inserted = -1;
    click(x, row_y(list, 1));
    EXPECT_EQ(rows(list), "four|4 two|2 three|3 one|1");
    EXPECT_EQ(inserted, -1);

    // A release that never came: the next move without the button ends the
    // drag, and a later release does not drop.
    inject(DisplayEventKind::ButtonDown, SELECTDOWN, x, row_y(list, 0));
    inject(DisplayEventKind::MouseMove, IECODE_NOBUTTON, x, row_y(list, 2) - line / 4, IEQUALIFIER_LEFTBUTTON);
    EXPECT_EQ(static_cast<LONG>(get(list, MUIA_List_DropMark)), 2);  // the upper half: the gap before it
    inject(DisplayEventKind::MouseMove, IECODE_NOBUTTON, x, row_y(list, 3), 0);
    EXPECT_EQ(static_cast<LONG>(get(list, MUIA_List_DropMark)), -1);
    inject(DisplayEventKind::ButtonUp, SELECTUP, x, row_y(list, 3));
    EXPECT_EQ(rows(list), "four|4 two|2 three|3 one|1");
    EXPECT_EQ(inserted, -1);
}

TEST_F(ListWindow, WithoutDragSortAMoveChangesNothing)
{
    Object *list = string_list({"a", "b", "c"});
    open(list);
    LONG x = _mleft(list) + 6;
    inject(DisplayEventKind::ButtonDown, SELECTDOWN, x, row_y(list, 0));
    inject(DisplayEventKind::MouseMove, IECODE_NOBUTTON, x, row_y(list, 2), IEQUALIFIER_LEFTBUTTON);
    inject(DisplayEventKind::ButtonUp, SELECTUP, x, row_y(list, 2));
    EXPECT_EQ(rows(list), "a b c");
}

// Keys on the active list view: moves, pages, ends, Shift ranges, Space
// toggles, Return is a double click.
TEST_F(ListWindow, KeysMoveMarkAndDoubleClick)
{
    Object *list = MUI_NewObject("List.mui", MUIA_List_ConstructHook, MUI_LIST_CONSTRUCT_STRING,
                                 MUIA_List_DestructHook, MUI_LIST_DESTRUCT_STRING, TAG_DONE);
    char text[8];
    for (int i = 0; i < 40; ++i) {
        std::snprintf(text, sizeof text, "r%d", i);
        DoMethod(list, MUIM_List_InsertSingle, text, MUIV_List_Insert_Bottom);
    }
    Object *view = MUI_NewObject("Listview.mui", MUIA_Listview_List, list, MUIA_Listview_MultiSelect,
                                 MUIV_Listview_MultiSelect_Shifted, MUIA_CycleChain, TRUE, TAG_DONE);
    open(view, 200, 120);
    ULONG doubled = 0;
    DoMethod(view, MUIM_Notify, MUIA_Listview_DoubleClick, TRUE, MUIV_Notify_Self, 3, MUIM_WriteLong, 1, &doubled);
    key(RAWKEY_DOWN);  // not active yet: nothing
    EXPECT_EQ(active_of(list), -1);
    SetAttrs(window, MUIA_Window_ActiveObject, view, TAG_DONE);
    LONG visible = static_cast<LONG>(get(list, MUIA_List_Visible));
    ASSERT_GT(visible, 2);
    ASSERT_LT(visible, 40);
    struct Step {
        UWORD code;
        UWORD qualifier;
        LONG active;
    };
    const Step steps[] = {
        {RAWKEY_DOWN, 0, 0},
        {RAWKEY_DOWN, 0, 1},
        {RAWKEY_UP, 0, 0},
        {RAWKEY_UP, 0, 0},
        {RAWKEY_PAGEDOWN, 0, visible - 1},
        {RAWKEY_PAGEUP, 0, 0},
        {RAWKEY_END, 0, 39},
        {RAWKEY_HOME, 0, 0},
    };
    for (const Step &step : steps) {
        key(step.code, step.qualifier);
        EXPECT_EQ(active_of(list), step.active) << "key " << step.code;
        LONG first = static_cast<LONG>(get(list, MUIA_List_First));
        EXPECT_TRUE(step.active >= first && step.active < first + visible) << "active row shown";
    }
    key(RAWKEY_DOWN, IEQUALIFIER_LSHIFT);
    key(RAWKEY_DOWN, IEQUALIFIER_LSHIFT);
    EXPECT_EQ(walk(list), "0 1 2");
    key(RAWKEY_SPACE);
    EXPECT_EQ(walk(list), "0 1");
    key(RAWKEY_SPACE);
    EXPECT_EQ(walk(list), "0 1 2");
    key(RAWKEY_DOWN);
    EXPECT_EQ(walk(list), "3");  // a plain move clears the marks
    EXPECT_EQ(doubled, 0u);
    key(RAWKEY_RETURN);
    EXPECT_EQ(doubled, 1u);
}

// Scrolling: the wheel and MUIA_List_First; AutoVisible follows the active
// row set by the program; a read-only list scrolls by key.
TEST_F(ListWindow, ScrollingAndAutoVisible)
{
    Object *list = MUI_NewObject("List.mui", MUIA_List_ConstructHook, MUI_LIST_CONSTRUCT_STRING,
                                 MUIA_List_DestructHook, MUI_LIST_DESTRUCT_STRING, MUIA_List_AutoVisible, TRUE, TAG_DONE);
    char text[8];
    for (int i = 0; i < 50; ++i) {
        std::snprintf(text, sizeof text, "r%d", i);
        DoMethod(list, MUIM_List_InsertSingle, text, MUIV_List_Insert_Bottom);
    }
    open(list, 200, 120);
    LONG visible = static_cast<LONG>(get(list, MUIA_List_Visible));
    LONG first = -1;
    DoMethod(list, MUIM_Notify, MUIA_List_First, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_WriteLong, MUIV_TriggerValue,
             &first);
    inject(DisplayEventKind::Wheel, NM_WHEEL_DOWN, _mleft(list) + 5, _mtop(list) + 5);
    EXPECT_EQ(first, 3);
    inject(DisplayEventKind::Wheel, NM_WHEEL_UP, _mleft(list) + 5, _mtop(list) + 5);
    inject(DisplayEventKind::Wheel, NM_WHEEL_UP, _mleft(list) + 5, _mtop(list) + 5);
    EXPECT_EQ(first, 0);
    SetAttrs(list, MUIA_List_First, 1000, TAG_DONE);
    EXPECT_EQ(static_cast<LONG>(get(list, MUIA_List_First)), 50 - visible);
    SetAttrs(list, MUIA_List_Active, 2, TAG_DONE);
    EXPECT_EQ(static_cast<LONG>(get(list, MUIA_List_First)), 2);
    SetAttrs(list, MUIA_List_Active, 30, TAG_DONE);
    EXPECT_EQ(static_cast<LONG>(get(list, MUIA_List_First)), 30 - visible + 1);
    DoMethod(list, MUIM_List_Jump, 0);
    EXPECT_EQ(static_cast<LONG>(get(list, MUIA_List_First)), 0);

    SetAttrs(list, MUIA_Listview_Input, FALSE, TAG_DONE);
    SetAttrs(window, MUIA_Window_ActiveObject, list, TAG_DONE);
    key(RAWKEY_END);
    EXPECT_EQ(static_cast<LONG>(get(list, MUIA_List_First)), 50 - visible);
    EXPECT_EQ(active_of(list), 30);  // a read-only list keeps its active row
}

// The Listview's scroll bar shows the rows, those in view and the first
// one, and scrolls the list when moved.
TEST_F(ListWindow, ListviewScrollBarFollowsAndScrolls)
{
    Object *list = string_list({});
    char text[8];
    for (int i = 0; i < 60; ++i) {
        std::snprintf(text, sizeof text, "r%d", i);
        DoMethod(list, MUIM_List_InsertSingle, text, MUIV_List_Insert_Bottom);
    }
    Object *view = MUI_NewObject("Listview.mui", MUIA_Listview_List, list, TAG_DONE);
    open(view, 200, 120);
    MinList *children = reinterpret_cast<MinList *>(get(view, MUIA_Group_ChildList));
    APTR state = children->mlh_Head;
    EXPECT_EQ(NextObject(&state), list);
    Object *bar = NextObject(&state);
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(_mleft(bar), _mright(list));  // beside the list, on the right
    LONG visible = static_cast<LONG>(get(list, MUIA_List_Visible));
    EXPECT_EQ(get(bar, MUIA_Prop_Entries), 60u);
    EXPECT_EQ(static_cast<LONG>(get(bar, MUIA_Prop_Visible)), visible);
    SetAttrs(bar, MUIA_Prop_First, 10, TAG_DONE);
    EXPECT_EQ(get(list, MUIA_List_First), 10u);
    inject(DisplayEventKind::Wheel, NM_WHEEL_DOWN, _mleft(list) + 5, _mtop(list) + 5);
    EXPECT_EQ(get(bar, MUIA_Prop_First), 13u);
    DoMethod(list, MUIM_List_InsertSingle, "more", MUIV_List_Insert_Bottom);
    EXPECT_EQ(get(bar, MUIA_Prop_Entries), 61u);
    DoMethod(list, MUIM_List_Clear);
    EXPECT_EQ(get(bar, MUIA_Prop_Entries), 0u);
    EXPECT_EQ(get(bar, MUIA_Prop_First), 0u);
}

// Only the rows in view are drawn: a redraw of a 2000-row list asks the
// display hook for about one screen of rows.
int g_displayCalls;
IPTR display_counting(Hook *, APTR array, APTR entry)
{
    ++g_displayCalls;
    static_cast<const char **>(array)[0] = entry ? static_cast<const char *>(entry) : "Title";
    return 0;
}

TEST_F(ListWindow, OnlyRowsInViewAreDrawn)
{
    Hook display{display_counting, nullptr};
    Object *list = MUI_NewObject("List.mui", MUIA_List_DisplayHook, &display, TAG_DONE);
    static const char text[] = "row";
    std::vector<APTR> entries(2000, const_cast<char *>(text));
    DoMethod(list, MUIM_List_Insert, entries.data(), static_cast<SIPTR>(entries.size()), MUIV_List_Insert_Bottom);
    open(list, 200, 120);
    LONG visible = static_cast<LONG>(get(list, MUIA_List_Visible));
    g_displayCalls = 0;
    MUI_Redraw(list, MADF_DRAWOBJECT);
    EXPECT_GT(g_displayCalls, 0);
    EXPECT_LE(g_displayCalls, visible + 2);
    // Adding rows below the view draws nothing again.
    g_displayCalls = 0;
    DoMethod(list, MUIM_List_InsertSingle, text, MUIV_List_Insert_Bottom);
    EXPECT_LE(g_displayCalls, 1);  // the new row measured, nothing drawn
}

// Column positions: natural widths, the last column taking the room; MIW
// gives a narrow column its share; a title click in NList finds the same
// columns. Bars are drawn between columns.
TEST_F(ListWindow, ColumnPositionsFollowTheFormat)
{
    Hook display{display_pair, nullptr};
    Object *list = string_list({"a|http://x/", "bb|y"}, MUIA_List_DisplayHook, reinterpret_cast<IPTR>(&display));
    SetAttrs(list, MUIA_List_Format, "BAR,", MUIA_List_Title, TRUE, TAG_DONE);
    open(list, 300, 120);
    LONG labelWidth = TextLength(_rp(list), "Label", 5);  // the widest text of column 0
    ASSERT_GT(labelWidth, 0);
    EXPECT_EQ(List_ColumnAt(list, _mleft(list)), 0);
    EXPECT_EQ(List_ColumnAt(list, _mleft(list) + labelWidth - 1), 0);
    EXPECT_EQ(List_ColumnAt(list, _mleft(list) + labelWidth + 6), 1);
    EXPECT_EQ(List_ColumnAt(list, _mright(list)), 1);
    EXPECT_EQ(List_ColumnAt(list, _mright(list) + 1), -1);
    // The bar: a shadow-pen line in the gap, on every row.
    LONG barX = _mleft(list) + labelWidth + 3;
    uint32_t bar = pixel(barX, row_y(list, 1));
    EXPECT_NE(bar, pixel(barX - 2, row_y(list, 1)));
    EXPECT_EQ(bar, pixel(barX, row_y(list, 0)));

    SetAttrs(list, MUIA_List_Format, "MIW=50 BAR,", TAG_DONE);
    EXPECT_EQ(List_ColumnAt(list, _mleft(list) + _mwidth(list) / 2 - 1), 0);
    EXPECT_EQ(List_ColumnAt(list, _mleft(list) + _mwidth(list) / 2 + 7), 1);
}

// AdjustWidth: the list is at least as wide as its columns' widest texts.
TEST_F(ListWindow, AdjustWidthMakesRoomForTheWidestRow)
{
    const char *wide = "a rather long row of text that sets the width";
    Object *plain = string_list({"x", wide});
    Object *adjusted = string_list({"x", wide}, MUIA_List_AdjustWidth, TRUE);
    Object *group = MUI_NewObject("Group.mui", MUIA_Group_Child, plain, MUIA_Group_Child, adjusted, TAG_DONE);
    open(group, 10, 10);  // as small as the lists allow
    LONG text = TextLength(_rp(adjusted), wide, static_cast<ULONG>(std::strlen(wide)));
    EXPECT_GE(_mwidth(adjusted), text);
    EXPECT_LT(_minwidth(plain), text);
}

// An inline image: the handle printed as "%08lx" in a row's text draws the
// object in the row; after DeleteImage the text shows nothing there.
const char *g_imageText;
IPTR display_image(Hook *, APTR array, APTR)
{
    static_cast<const char **>(array)[0] = g_imageText;
    return 0;
}

TEST_F(ListWindow, InlineImagesDrawInTheirRows)
{
    Hook display{display_image, nullptr};
    Object *list = MUI_NewObject("List.mui", MUIA_List_DisplayHook, &display, MUIA_List_MinLineHeight, 17,
                                 MUIA_List_AdjustWidth, TRUE, TAG_DONE);
    static char row[] = "row";
    DoMethod(list, MUIM_List_InsertSingle, row, MUIV_List_Insert_Bottom);
    ULONG red[3] = {0xFFFFFFFF, 0, 0};
    Object *image = MUI_NewObject("Colorfield.mui", MUIA_Colorfield_RGB, red, MUIA_FixWidth, 12, MUIA_FixHeight, 12,
                                  TAG_DONE);
    ASSERT_TRUE(list && image);
    g_imageText = "";
    open(list, 200, 120);
    EXPECT_EQ(List_RowHeight(list), 17);
    IPTR handle = DoMethod(list, MUIM_List_CreateImage, image, 0);
    ASSERT_NE(handle, 0u);
    char text[64];
    std::snprintf(text, sizeof text, "\033O[%08lx] name", static_cast<unsigned long>(handle));
    g_imageText = text;
    DoMethod(list, MUIM_List_Redraw, MUIV_List_Redraw_All);
    round();
    LONG y = row_y(list, 0);
    EXPECT_EQ(pixel(_mleft(list) + 6, y), 0xFF0000u);
    DoMethod(list, MUIM_List_DeleteImage, handle);
    DoMethod(list, MUIM_List_Redraw, MUIV_List_Redraw_All);
    round();
    EXPECT_NE(pixel(_mleft(list) + 6, y), 0xFF0000u);
    std::snprintf(text, sizeof text, "\033O[%08lx] name", 0ul);  // a failed image: nothing drawn
    DoMethod(list, MUIM_List_Redraw, MUIV_List_Redraw_All);
    round();
    EXPECT_NE(pixel(_mleft(list) + 6, y), 0xFF0000u);
    // A taller image makes the rows taller.
    Object *tall = MUI_NewObject("Colorfield.mui", MUIA_Colorfield_RGB, red, MUIA_FixWidth, 8, MUIA_FixHeight, 30,
                                 TAG_DONE);
    IPTR tallHandle = DoMethod(list, MUIM_List_CreateImage, tall, 0);
    ASSERT_NE(tallHandle, 0u);
    EXPECT_EQ(List_RowHeight(list), 30);
    DoMethod(list, MUIM_List_DeleteImage, tallHandle);
    EXPECT_EQ(List_RowHeight(list), 17);
    MUI_DisposeObject(tall);
    MUI_DisposeObject(image);
}

}  // namespace
