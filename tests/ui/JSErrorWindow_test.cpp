// Script errors in the error window and the snooper console, headless:
// compile and run-time errors arrive in the error window's list as JS
// errors with their line, URL and message as given; the console opens
// once, with its title, and its close gadget lets it open again.

#include "ui/JSErrorWindow.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ErrorLog.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "platform/display/Display.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSError.h"
#include "ui/AppClass.h"
#include "ui/ErrorWindowClass.h"
#include "ui/JSSnooperWindowClass.h"

namespace {

// Brings up a headless application with the error window and the snooper installed. Tests report
// errors through JSError and read the result back from the window's list, with
// MethodQueue_Dispatch between the two.
class JSErrorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Exec_Init("script_tests");
        ASSERT_NE(Prefs_Init(), nullptr);
        // Warnings on and logging off at the start; the first test later turns warnings off to see
        // reports stop.
        Prefs_SetInt(PREF_JS_WARNERRORS, 1);
        Prefs_SetInt(PREF_JS_LOGERRORS, 0);
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_TRUE(App_CreateClass());
        ASSERT_TRUE(ErrorWindow_Install());
        ASSERT_TRUE(JSErrorWindow_Install());
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
    }

    void TearDown() override
    {
        // Calls still queued run now, while the application and its windows exist; later they
        // would reach disposed objects.
        MethodQueue_Dispatch();
        JSSnooper_Close();
        JSErrorWindow_Uninstall();
        MUI_DisposeObject(App_Object);
        App_Object = nullptr;
        // The maker is withdrawn before its class is deleted, so the application cannot be asked
        // for an error window that has no class.
        App_SetWindowMaker(APP_WINDOW_ERROR, nullptr);
        ErrorWindow_DeleteClass();
        App_DeleteClass();
        Intuition_Close();
        Display_Close();
        MethodQueue_Exit();
        ErrorLog_Cleanup();
        Prefs_Cleanup();
    }
};

TEST_F(JSErrorWindowTest, ErrorsArriveAsJSEntries)
{
    ASSERT_EQ(DoMethod(App_Object, MM_App_OpenErrorWindow), 1u);
    Object *window = App_ToolWindow(APP_WINDOW_ERROR);
    ASSERT_NE(window, nullptr);
    JSError_ReportCompile("http://a.example/x.js", 12, "parse error");
    // The message contains a line break. It must stay one entry with the break kept, not become
    // two rows.
    JSError_ReportRun(11, "http://a.example/y.js", 3, "undefined object/variable foo\nbar");
    // The list is counted after this, because entries may still be waiting in the queue until it
    // is dispatched.
    MethodQueue_Dispatch();
    ASSERT_EQ(GUI_GetAttr(ErrorWindow_List(window), MUIA_List_Entries), 2u);
    struct Row {
        const char *number, *url, *message;
    };
    const Row rows[] = {{"12", "http://a.example/x.js", "parse error"},
                        {"3", "http://a.example/y.js", "undefined object/variable foo\nbar"}};
    for (LONG row = 0; row < 2; row++) {
        SCOPED_TRACE(row);
        EXPECT_STREQ(ErrorWindow_CellText(window, row, 0), "JS");
        EXPECT_STREQ(ErrorWindow_CellText(window, row, 1), "Error");
        EXPECT_STREQ(ErrorWindow_CellText(window, row, 2), rows[row].number);
        EXPECT_STREQ(ErrorWindow_CellText(window, row, 3), rows[row].url);
        EXPECT_STREQ(ErrorWindow_CellText(window, row, 4), rows[row].message);
    }

    // Switched off: no entry.
    Prefs_SetInt(PREF_JS_WARNERRORS, 0);
    // The count stays at 2: the new report is dropped, and the two entries already listed are not
    // cleared by the changed setting.
    JSError_ReportCompile("u", 1, "m");
    MethodQueue_Dispatch();
    EXPECT_EQ(GUI_GetAttr(ErrorWindow_List(window), MUIA_List_Entries), 2u);
}

TEST_F(JSErrorWindowTest, SnooperOpensOnceAndReopensAfterItsCloseGadget)
{
    // The window is made on first opening, so before that there is none to get.
    EXPECT_EQ(JSSnooperWindow_Get(), nullptr);
    JSSnooper_Open();
    Object *window = JSSnooperWindow_Get();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(JSSnooper_IsOpen());
    EXPECT_NE(GUI_GetAttr(window, MUIA_Window_Open), 0u);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(window, MUIA_Window_Title)), "T\263 Javascript Snooper");
    EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_ID), JSSNOOPERWINDOW_ID);
    JSSnooper_Open();  // once only
    EXPECT_EQ(JSSnooperWindow_Get(), window);

    // Stands in for a click on the close gadget. The window is closed but its object is kept,
    // which is why the next open returns the same pointer.
    SetAttrs(window, MUIA_Window_CloseRequest, TRUE, TAG_DONE);
    EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_Open), 0u);
    EXPECT_FALSE(JSSnooper_IsOpen());
    JSSnooper_Open();
    EXPECT_EQ(JSSnooperWindow_Get(), window);  // the same window again
    EXPECT_NE(GUI_GetAttr(window, MUIA_Window_Open), 0u);
}

TEST_F(JSErrorWindowTest, SnooperWithoutApplicationMakesNoWindow)
{
    Object *app = App_Object;
    App_Object = nullptr;
    JSSnooperWindow_Open();
    // Put back before the check, so that TearDown has the application to dispose of even if the
    // expectation fails.
    App_Object = app;
    EXPECT_EQ(JSSnooperWindow_Get(), nullptr);
}

}  // namespace
