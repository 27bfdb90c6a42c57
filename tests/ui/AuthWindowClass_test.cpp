// The password window, headless, against the real question side: an asker
// on another task waits for the answer while the window shows the server
// and realm as sent, and the answer typed and confirmed in the window is
// what the asker gets.

#include "ui/AuthWindowClass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "include/UIIds.h"
#include "net/Auth.h"
#include "net/AuthCache.h"
#include "net/AuthQuestion.h"
#include "net/GUIRequest.h"
#include "platform/display/Display.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "ui/AppClass.h"

namespace {

std::string text_of(Object *obj, IPTR attribute = MUIA_Text_Contents)
{
    auto text = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(obj, attribute));
    return text ? text : "";
}

// An asker on its own task, blocking as a network task does.
struct Asker {
    std::atomic<int> result{-1};
    std::string answer;
    std::thread task;

    void ask(std::string server, std::string realm, ULONG retry, BOOL ftp)
    {
        task = std::thread([this, server, realm, retry, ftp] {
            char out[AUTH_CREDENTIALS_SIZE] = "";
            BOOL ok = Auth_GetCredentials(nullptr, ftp ? "ftp" : "http", server.c_str(), ftp ? 21 : 80,
                                          realm.c_str(), retry, out, ftp);
            answer = out;
            result = ok;
        });
    }
    void join()
    {
        if (task.joinable())
            task.join();
    }
};

class AuthWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Exec_Init("ui_tests");
        ASSERT_NE(Prefs_Init(), nullptr);
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_TRUE(App_CreateClass());
        ASSERT_TRUE(Auth_Init());
        ASSERT_TRUE(AuthWindow_Install());
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
    }

    void TearDown() override
    {
        Auth_Cleanup();  // answers what is still open; askers return
        for (Asker *a : {&one, &two})
            a->join();
        run_input();
        MUI_DisposeObject(App_Object);
        App_Object = nullptr;
        EXPECT_EQ(AuthQuestion_First(), nullptr);
        AuthWindow_Uninstall();
        App_DeleteClass();
        Intuition_Close();
        Display_Close();
        MethodQueue_Exit();
        AuthCache_Free();
        Prefs_Cleanup();
    }

    // Serves the port until a question is open (bounded); its window.
    Object *wait_for_window()
    {
        for (int round = 0; round < 100; round++) {
            ULONG signals = GUIRequest_SignalMask();
            Exec_WaitSignalsAndFds(&signals, nullptr, 0, 50);
            GUIRequest_Serve();
            AuthQuestion *q = AuthQuestion_First();
            if (q && q->aq_Window)
                return static_cast<Object *>(q->aq_Window);
        }
        return nullptr;
    }

    void run_input()
    {
        if (!App_Object)
            return;
        for (int i = 0; i < 3; i++) {
            ULONG signals = 0;
            DoMethod(App_Object, MUIM_Application_NewInput, &signals);
        }
    }

    static void press(Object *button)
    {
        SetAttrs(button, MUIA_Pressed, TRUE, TAG_DONE);
        SetAttrs(button, MUIA_Pressed, FALSE, TAG_DONE);
    }

    Asker one, two;
};

TEST_F(AuthWindowTest, ShowsServerAndRealmLiterallyAndOkAnswersBothAskers)
{
    const std::string server = "evil\033b\033c.example";
    const std::string realm = "Realm \033i<b>x</b>";
    one.ask(server, realm, 0, FALSE);
    Object *window = wait_for_window();
    ASSERT_NE(window, nullptr);
    two.ask(server, realm, 0, FALSE);  // joins the same question
    for (int round = 0; round < 40; round++) {
        ULONG signals = GUIRequest_SignalMask();
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 50);
        GUIRequest_Serve();
        AuthQuestion *q = AuthQuestion_First();
        if (q && ListFirst(&q->aq_Requests) && ListNext(ListFirst(&q->aq_Requests)))
            break;
    }
    EXPECT_EQ(AuthQuestion_Next(AuthQuestion_First()), nullptr);  // one window for both

    EXPECT_NE(GUI_GetAttr(window, MUIA_Window_Open), 0u);
    EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_ID), AUTHWINDOW_ID);
    EXPECT_EQ(text_of(window, MUIA_Window_Title), CatalogStrings[MSG_TREVANE_AUTHENTICATION_REQUIRED]);
    for (ULONG part : {0u, 1u}) {
        Object *text = AuthWindow_Part(window, part);
        EXPECT_EQ(text_of(text), part == 0 ? server : realm);
        EXPECT_NE(GUI_GetAttr(text, MUIA_Text_Literal), 0u);
    }
    EXPECT_EQ(AuthWindow_Part(window, 5), nullptr);  // not a retry
    EXPECT_NE(GUI_GetAttr(AuthWindow_Part(window, 3), MUIA_String_Secret), 0u);
    EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_ActiveObject), IPTR(AuthWindow_Part(window, 2)));

    SetAttrs(AuthWindow_Part(window, 2), MUIA_String_Contents, IPTR("a"), TAG_DONE);
    SetAttrs(AuthWindow_Part(window, 3), MUIA_String_Contents, IPTR("b"), TAG_DONE);
    SetAttrs(AuthWindow_Part(window, 4), MUIA_Selected, FALSE, TAG_DONE);
    press(AuthWindow_Part(window, 6));
    run_input();
    one.join();
    two.join();
    EXPECT_EQ(one.result.load(), TRUE);
    EXPECT_EQ(one.answer, "YTpi");  // Base64 of "a:b"
    EXPECT_EQ(two.result.load(), TRUE);
    EXPECT_EQ(two.answer, "YTpi");
    EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_REMEMBERPASSWORD, 1), 0);
    EXPECT_EQ(AuthQuestion_First(), nullptr);
}

TEST_F(AuthWindowTest, CancelAndCloseGadgetAnswerNo)
{
    for (bool gadget : {false, true}) {
        SCOPED_TRACE(gadget ? "close gadget" : "cancel");
        Asker asker;
        asker.ask(gadget ? "g.test" : "c.test", "R", 0, FALSE);
        Object *window = wait_for_window();
        ASSERT_NE(window, nullptr);
        if (gadget)
            SetAttrs(window, MUIA_Window_CloseRequest, TRUE, TAG_DONE);
        else
            press(AuthWindow_Part(window, 7));
        run_input();
        asker.join();
        EXPECT_EQ(asker.result.load(), FALSE);
        EXPECT_EQ(AuthQuestion_First(), nullptr);
    }
}

TEST_F(AuthWindowTest, FTPRetryAsksOnlyThePasswordAndReturnConfirms)
{
    one.ask("ftp.test", "", 1, TRUE);
    Object *window = wait_for_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(AuthWindow_Part(window, 2), nullptr);
    ASSERT_NE(AuthWindow_Part(window, 5), nullptr);
    EXPECT_EQ(text_of(AuthWindow_Part(window, 5)), CatalogStrings[MSG_AUTHENTICATION_FAILED]);
    Object *password = AuthWindow_Part(window, 3);
    EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_ActiveObject), IPTR(password));
    SetAttrs(password, MUIA_String_Contents, IPTR("secret"), TAG_DONE);
    SetAttrs(password, MUIA_String_Acknowledge, IPTR("secret"), TAG_DONE);  // Return
    run_input();
    one.join();
    EXPECT_EQ(one.result.load(), TRUE);
    EXPECT_EQ(one.answer, "secret");
}

TEST_F(AuthWindowTest, AnAskerThatGivesUpClosesTheWindow)
{
    std::atomic<Task *> asker{nullptr};
    std::atomic<int> result{-1};
    std::thread task([&] {
        asker = FindTask(nullptr);
        char out[AUTH_CREDENTIALS_SIZE] = "";
        result = Auth_GetCredentials(nullptr, "http", "gone.test", 80, "R", 0, out, FALSE);
    });
    Object *window = wait_for_window();
    ASSERT_NE(window, nullptr);
    Signal(asker, SIGBREAKF_CTRL_C);
    task.join();
    EXPECT_EQ(result.load(), FALSE);
    for (int round = 0; round < 40 && AuthQuestion_First(); round++) {
        ULONG signals = GUIRequest_SignalMask();
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 50);
        GUIRequest_Serve();
        run_input();
    }
    EXPECT_EQ(AuthQuestion_First(), nullptr);
}

TEST_F(AuthWindowTest, RememberIsPresetAndTheFirstOfTwoAnswersWins)
{
    Prefs_SetInt(PREF_GENERAL_REMEMBERPASSWORD, 0);
    one.ask("twice.test", "R", 0, FALSE);
    Object *window = wait_for_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GUI_GetAttr(AuthWindow_Part(window, 4), MUIA_Selected), 0u);
    SetAttrs(AuthWindow_Part(window, 2), MUIA_String_Contents, IPTR("u"), TAG_DONE);
    SetAttrs(AuthWindow_Part(window, 3), MUIA_String_Contents, IPTR("p"), TAG_DONE);
    press(AuthWindow_Part(window, 6));
    press(AuthWindow_Part(window, 7));  // pushed in the same round: never runs
    run_input();
    one.join();
    EXPECT_EQ(one.result.load(), TRUE);
    EXPECT_EQ(one.answer, "dTpw");  // Base64 of "u:p"
}

TEST_F(AuthWindowTest, NoWindowAnswersNoCredentials)
{
    Object *app = App_Object;
    App_Object = nullptr;  // the window cannot be made
    one.ask("x.test", "R", 0, FALSE);
    for (int round = 0; round < 100 && one.result.load() < 0; round++) {
        ULONG signals = GUIRequest_SignalMask();
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 50);
        GUIRequest_Serve();
    }
    one.join();
    App_Object = app;
    EXPECT_EQ(one.result.load(), FALSE);
    EXPECT_EQ(AuthQuestion_First(), nullptr);
}

}  // namespace
