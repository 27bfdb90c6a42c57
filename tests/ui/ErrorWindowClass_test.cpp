// The error window, headless: entries from three tasks at once reach its
// list in full with their type and level texts, entries made before the
// window show once, and closing it (button or close gadget) empties both
// the list and the log.

#include "ui/ErrorWindowClass.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/CatalogStrings.h"
#include "core/ErrorLog.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Toolkit.h"
#include "include/AppIds.h"
#include "include/CatalogIds.h"
#include "include/NetIds.h"
#include "include/ScriptIds.h"
#include "include/UIIds.h"
#include "platform/display/Display.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "ui/AppClass.h"

namespace {

// The fixture brings up task support, the method queue, a headless display, Intuition and the
// application with its error window class, and takes them down again for each test. Tests write
// with ErrorLog_Add, on their own task or on threads, then pump run_rounds so that waiting methods
// are delivered on the test's task. Results are read back through cell texts and through list and
// window attributes. App_Object and the error log are global, so what one test leaves in them must
// be gone before the next starts.
class ErrorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Exec_Init("ui_tests");
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_TRUE(App_CreateClass());
        ASSERT_TRUE(ErrorWindow_Install());
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
    }

    void TearDown() override
    {
        // Methods still waiting are delivered while their targets exist; after the dispose below,
        // the window they are meant for would be gone.
        MethodQueue_Dispatch();
        MUI_DisposeObject(App_Object);
        App_Object = nullptr;
        // Disposing of the application takes its windows with it, and the log must then no longer
        // hold a pointer to the error window.
        EXPECT_EQ(ErrorLog_GetWindow(), nullptr);
        // The application must not keep a maker for a window whose class is deleted on the next
        // line.
        App_SetWindowMaker(APP_WINDOW_ERROR, nullptr);
        ErrorWindow_DeleteClass();
        App_DeleteClass();
        Intuition_Close();
        Display_Close();
        MethodQueue_Exit();
        // Some tests end with entries in the log. Since earlier entries show in a new window,
        // leaving them would upset the row counts of the next test.
        ErrorLog_Cleanup();
    }

    // Opens the window through the application's command, as the menu does.
    Object *open_window()
    {
        // EXPECT rather than ASSERT, because a fatal assertion can only return from a void
        // function. Callers check the returned window themselves.
        EXPECT_EQ(DoMethod(App_Object, MM_App_OpenErrorWindow), 1u);
        return App_ToolWindow(APP_WINDOW_ERROR);
    }

    // Runs input rounds (pushed methods) and the method queue, a bounded
    // number of times.
    void run_rounds()
    {
        // Each round delivers the queue first and then handles input, so a method queued during
        // input is delivered in the next round. Nothing waits on the signals, so the loop can't
        // block.
        for (int i = 0; i < 3; i++) {
            MethodQueue_Dispatch();
            ULONG signals = 0;
            DoMethod(App_Object, MUIM_Application_NewInput, &signals);
        }
    }
};

TEST_F(ErrorWindowTest, MadeWithTitlesAndRegistered)
{
    Object *window = open_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, ErrorWindow_Make());  // one window for the program
    EXPECT_EQ(ErrorLog_GetWindow(), window);
    EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_ID), ERRORWINDOW_ID);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(window, MUIA_Window_Title)),
                 CatalogStrings[MSG_TREVANE_ERROR_WINDOW]);
    EXPECT_NE(GUI_GetAttr(window, MUIA_Window_Open), 0u);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(window, MUIA_Window_ScreenTitle)),
                 TOOLKIT_PROGRAM_VERSION);
    const char *titles[] = {"Type", "Level", "Num/Line", "URL", "Message"};
    // Row -1 addresses the title line; entries count from row 0.
    for (ULONG c = 0; c < 5; c++)
        EXPECT_STREQ(ErrorWindow_CellText(window, -1, c), titles[c]);
    EXPECT_STREQ(ErrorWindow_CellText(window, 0, 0), "");  // no row yet
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(ErrorWindow_Button(window), MUIA_Text_Contents)),
                 CatalogStrings[MSG_CLOSE]);
}

TEST_F(ErrorWindowTest, EntriesFromThreeTasksAllArrive)
{
    Object *window = open_window();
    ASSERT_NE(window, nullptr);
    // Closed on purpose: the check after the rounds can then show that an entry opens the window
    // by itself.
    SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);

    constexpr int PER_TASK = 50;
    struct Kind {
        ULONG type, level;
        const char *typeText, *levelText;
    };
    // The index is the task's number, and the three type texts differ, so a row's first column is
    // enough to tell which task wrote it.
    const Kind kinds[3] = {{ERRORLOG_TYPE_NET, ERRORLOG_LEVEL_ERROR, "Net", "Error"},
                           {ERRORLOG_TYPE_JS, ERRORLOG_LEVEL_WARNING, "JS", "Warning"},
                           {ERRORLOG_TYPE_CSS, ERRORLOG_LEVEL_INFO, "CSS", "Info"}};
    std::vector<std::thread> tasks;
    // The thread takes t by value because the loop goes on changing it. The rest is captured by
    // reference and outlives the threads, which are joined below.
    for (int t = 0; t < 3; t++)
        tasks.emplace_back([&, t] {
            // Numbers start at 1 because an entry with number 0 shows an empty number cell.
            for (int i = 1; i <= PER_TASK; i++) {
                std::string message = "task " + std::to_string(t) + " entry " + std::to_string(i);
                ErrorLog_Add(kinds[t].type, kinds[t].level, i, t == 0 ? "http://example.org/" : nullptr,
                             message.c_str());
            }
        });
    for (std::thread &task : tasks)
        task.join();
    run_rounds();

    Object *list = ErrorWindow_List(window);
    // Fatal on a mismatch, since the loop below reads exactly 150 rows.
    ASSERT_EQ(GUI_GetAttr(list, MUIA_List_Entries), IPTR(3 * PER_TASK));
    EXPECT_NE(GUI_GetAttr(window, MUIA_Window_Open), 0u);  // opened by the first entry
    // The tasks may interleave in any way, so only the order within each one is checked. Rows Net
    // 1, JS 1, Net 2 leave next at {3, 2, 1}.
    int next[3] = {1, 1, 1};                                // each task's entries in its order
    for (LONG row = 0; row < 3 * PER_TASK; row++) {
        std::string type = ErrorWindow_CellText(window, row, 0);
        int t = type == "Net" ? 0 : type == "JS" ? 1 : type == "CSS" ? 2 : -1;
        // Stops at an unknown type before -1 is used as an index into kinds and next.
        ASSERT_GE(t, 0) << "row " << row << " type " << type;
        EXPECT_STREQ(ErrorWindow_CellText(window, row, 1), kinds[t].levelText);
        EXPECT_EQ(std::string(ErrorWindow_CellText(window, row, 2)), std::to_string(next[t]));
        EXPECT_STREQ(ErrorWindow_CellText(window, row, 3), t == 0 ? "http://example.org/" : "none");
        EXPECT_EQ(std::string(ErrorWindow_CellText(window, row, 4)),
                  "task " + std::to_string(t) + " entry " + std::to_string(next[t]));
        next[t]++;
    }
    // The total of 150 alone doesn't prove an even share; each counter at 51 shows that 50 rows
    // came from each task.
    EXPECT_EQ(next[0], PER_TASK + 1);
    EXPECT_EQ(next[1], PER_TASK + 1);
    EXPECT_EQ(next[2], PER_TASK + 1);
}

TEST_F(ErrorWindowTest, EntriesBeforeTheWindowShowOnce)
{
    ErrorLog_Add(ERRORLOG_TYPE_HTML, ERRORLOG_LEVEL_WARNING, 0, nullptr, "early");
    Object *window = open_window();
    ASSERT_NE(window, nullptr);
    ErrorLog_Add(ERRORLOG_TYPE_IMAGE, ERRORLOG_LEVEL_ERROR, 404, nullptr, "\033bbold\033n \033iitalic");
    run_rounds();
    // Two is the point of the test: three would mean that "early" was taken over from the log and
    // delivered a second time.
    ASSERT_EQ(GUI_GetAttr(ErrorWindow_List(window), MUIA_List_Entries), 2u);
    EXPECT_STREQ(ErrorWindow_CellText(window, 0, 0), "HTML");
    EXPECT_STREQ(ErrorWindow_CellText(window, 0, 2), "");  // number 0: no number text
    EXPECT_STREQ(ErrorWindow_CellText(window, 1, 0), "Image");
    EXPECT_STREQ(ErrorWindow_CellText(window, 1, 2), "404");
    EXPECT_STREQ(ErrorWindow_CellText(window, 1, 4), "\033bbold*n *iitalic");
}

TEST_F(ErrorWindowTest, ClosingEmptiesListAndLog)
{
    struct Case {
        const char *name;
        bool byButton;
    };
    // Both passes use the same application and window, so the second also proves that the first
    // left nothing behind.
    for (const Case &c : {Case{"button", true}, Case{"close gadget", false}}) {
        SCOPED_TRACE(c.name);
        Object *window = open_window();
        ASSERT_NE(window, nullptr);
        ErrorLog_Add(ERRORLOG_TYPE_NET, ERRORLOG_LEVEL_ERROR, 1, "http://a/", "one");
        ErrorLog_Add(ERRORLOG_TYPE_NET, ERRORLOG_LEVEL_ERROR, 2, "http://a/", "two");
        run_rounds();
        ASSERT_EQ(GUI_GetAttr(ErrorWindow_List(window), MUIA_List_Entries), 2u);
        // A third entry still queued when the window closes must not reach
        // the list after the log has freed it.
        ErrorLog_Add(ERRORLOG_TYPE_NET, ERRORLOG_LEVEL_ERROR, 3, nullptr, "three");
        if (c.byButton) {
            Object *button = ErrorWindow_Button(window);
            // A click is the pair of changes: MUI buttons act when MUIA_Pressed goes back to
            // FALSE.
            SetAttrs(button, MUIA_Pressed, TRUE, TAG_DONE);
            SetAttrs(button, MUIA_Pressed, FALSE, TAG_DONE);
        } else {
            SetAttrs(window, MUIA_Window_CloseRequest, TRUE, TAG_DONE);
        }
        ULONG signals = 0;
        // A plain input round instead of run_rounds, which would dispatch the queue first and put
        // "three" in the list before the close is handled.
        DoMethod(App_Object, MUIM_Application_NewInput, &signals);
        EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_Open), 0u);
        EXPECT_EQ(GUI_GetAttr(ErrorWindow_List(window), MUIA_List_Entries), 0u);
        EXPECT_EQ(ErrorLog_Count(), 0u);
        // Now the leftover method for "three" is dispatched; it must neither add a row nor open
        // the window again.
        run_rounds();
        EXPECT_EQ(GUI_GetAttr(ErrorWindow_List(window), MUIA_List_Entries), 0u);
        EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_Open), 0u);
        // Reopened through the menu command: empty; the next entry shows.
        EXPECT_EQ(open_window(), window);
        EXPECT_EQ(GUI_GetAttr(ErrorWindow_List(window), MUIA_List_Entries), 0u);
        SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
        // With neither URL nor message, the message cell reads "none" instead of staying empty.
        ErrorLog_Add(ERRORLOG_TYPE_CACHE, ERRORLOG_LEVEL_INFO, 0, nullptr, nullptr);
        run_rounds();
        EXPECT_NE(GUI_GetAttr(window, MUIA_Window_Open), 0u);
        EXPECT_STREQ(ErrorWindow_CellText(window, 0, 0), "Cache");
        EXPECT_STREQ(ErrorWindow_CellText(window, 0, 4), "none");
        // Removes the "Cache" entry, or the next pass would count three rows where it expects two.
        DoMethod(window, MM_ErrorWindow_Clear);
    }
}

TEST_F(ErrorWindowTest, PreparedAtStartUpItOpensAtTheFirstEntry)
{
    Object *window = ErrorWindow_Prepare();
    ASSERT_NE(window, nullptr);
    // Preparing makes the window but leaves it closed, unlike the menu command.
    EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_Open), 0u);
    std::thread task([] { ErrorLog_Add(ERRORLOG_TYPE_NET, ERRORLOG_LEVEL_WARNING, 0, "http://b/", "late"); });
    task.join();
    run_rounds();
    EXPECT_NE(GUI_GetAttr(window, MUIA_Window_Open), 0u);
    EXPECT_STREQ(ErrorWindow_CellText(window, 0, 1), "Warning");
    EXPECT_EQ(open_window(), window);  // the menu's opener finds the same window
}

TEST_F(ErrorWindowTest, NoClassNoWindow)
{
    // Without a maker the command has nothing to build the window with: it answers 0 and no tool
    // window is recorded.
    App_SetWindowMaker(APP_WINDOW_ERROR, nullptr);
    EXPECT_EQ(DoMethod(App_Object, MM_App_OpenErrorWindow), 0u);
    EXPECT_EQ(App_ToolWindow(APP_WINDOW_ERROR), nullptr);
}

// The windows' identifiers are unique, also against the application's,
// the network's and the script engine's lists they are sent next to.
TEST(WindowIdentifiers, UniqueAmongTheProgramsLists)
{
    std::vector<IdentifierName> all(std::begin(UIId_Names), std::end(UIId_Names));
    // The windows' own list is checked alone first, so a clash inside it is told apart from one
    // with the other lists. The second check asks for both positions to name the pair.
    EXPECT_FALSE(Identifier_FindDuplicate(all, nullptr, nullptr));
    all.insert(all.end(), std::begin(AppId_Names), std::end(AppId_Names));
    all.insert(all.end(), std::begin(NetId_Names), std::end(NetId_Names));
    all.insert(all.end(), std::begin(ScriptId_Names), std::end(ScriptId_Names));
    size_t first = 0, second = 0;
    EXPECT_FALSE(Identifier_FindDuplicate(all, &first, &second)) << all[first].name << " " << all[second].name;
    EXPECT_STREQ(UIId_Name(MM_ErrorWindow_Add), "MM_ErrorWindow_Add");
}

}  // namespace
