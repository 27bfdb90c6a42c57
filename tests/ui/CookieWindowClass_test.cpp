// The cookie question window, headless, through the real GUI request port:
// a network task asks, the window shows the question as built from the
// request (the server's escape codes shown, not obeyed), and Allow, Reject,
// the close gadget and an asker that gives up each reach the asker.

#include "ui/CookieWindowClass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "include/UIIds.h"
#include "net/Cookie.h"
#include "net/CookieRequest.h"
#include "net/Cookies.h"
#include "net/GUIRequest.h"
#include "platform/display/Display.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "ui/AppClass.h"

namespace {

constexpr int64_t kNow = 1700000000;

std::string text_of(Object *obj, IPTR attribute = MUIA_Text_Contents)
{
    auto text = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(obj, attribute));
    return text ? text : "";
}

bool wait_signals(ULONG mask, int ms = 5000)
{
    for (int i = 0; i < ms; i++) {
        if (SetSignal(0, mask) & mask)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A connection on its own task: asks, then waits (bounded) for the answer
// or gives up when told to.
struct Network {
    std::atomic<LONG> collected{COOKIE_ANSWER_PENDING};
    std::atomic<bool> giveUp{false};
    std::thread task;

    void ask(std::string value, std::string host)
    {
        task = std::thread([this, value, host] {
            CookieAsker asker{FindTask(nullptr), SIGBREAKF_CTRL_D, nullptr};
            SetSignal(0, SIGBREAKF_CTRL_D);
            if (Cookie_ParseSetCookieAt(value.c_str(), host.c_str(), kNow, &asker) != COOKIE_PARSE_ASKING)
                return;
            for (int i = 0; i < 5000 && !giveUp; i++) {
                if (SetSignal(0, SIGBREAKF_CTRL_D) & SIGBREAKF_CTRL_D)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (giveUp)
                CookieRequest_Abandon(asker.ca_Request);
            else
                collected = CookieRequest_Poll(asker.ca_Request);
            CookieRequest_Release(asker.ca_Request);
        });
    }
    void join()
    {
        if (task.joinable())
            task.join();
    }
};

class CookieWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Exec_Init("ui_tests");
        ASSERT_NE(Prefs_Init(), nullptr);
        Prefs_SetInt(PREF_SECURITY_TEMPCOOKIES, COOKIE_POLICY_ASK);
        Cookies_Clear();
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_TRUE(App_CreateClass());
        ASSERT_TRUE(GUIRequest_Init());
        ASSERT_TRUE(CookieWindow_Install());
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
    }

    void TearDown() override
    {
        net.giveUp = true;
        net.join();
        CookieWindow_Uninstall();
        GUIRequest_Cleanup();
        MUI_DisposeObject(App_Object);
        App_Object = nullptr;
        App_DeleteClass();
        Intuition_Close();
        Display_Close();
        MethodQueue_Exit();
        Prefs_SetInt(PREF_SECURITY_TEMPCOOKIES, COOKIE_POLICY_ACCEPT);
        Cookies_Clear();
        Prefs_Cleanup();
    }

    Object *wait_for_window()
    {
        for (int round = 0; round < 100 && !CookieWindow_OpenWindow(0); round++) {
            if (wait_signals(GUIRequest_SignalMask(), 50))
                GUIRequest_Serve();
        }
        return CookieWindow_OpenWindow(0);
    }

    void run_input()
    {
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

    Network net;
};

TEST_F(CookieWindowTest, ShowsTheQuestionAndAllowStores)
{
    net.ask("a=1; Comment=\033ihi", "h\033c.example");
    Object *window = wait_for_window();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(GUI_GetAttr(window, MUIA_Window_Open), 0u);
    EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_ID), COOKIEWINDOW_ID);
    EXPECT_EQ(text_of(window, MUIA_Window_Title), CatalogStrings[MSG_TREVANE_COOKIE_REQUEST]);
    std::string shown = text_of(CookieWindow_Part(window, 0));
    EXPECT_NE(shown.find(".example"), std::string::npos);
    // Only our own bold and normal switches: none of the cookie's escapes.
    for (size_t at = shown.find('\033'); at != std::string::npos; at = shown.find('\033', at + 1)) {
        ASSERT_LT(at + 1, shown.size());
        EXPECT_TRUE(shown[at + 1] == 'b' || shown[at + 1] == 'n') << shown;
    }
    EXPECT_EQ(text_of(CookieWindow_Part(window, 1)), CatalogStrings[MSG_ALLOW]);
    press(CookieWindow_Part(window, 1));
    run_input();
    net.join();
    EXPECT_EQ(net.collected.load(), COOKIE_ANSWER_ALLOW);
    EXPECT_EQ(Cookies_Count(), 1u);
    EXPECT_EQ(CookieWindow_OpenWindow(0), nullptr);
}

TEST_F(CookieWindowTest, RejectAndCloseGadgetReject)
{
    for (bool gadget : {false, true}) {
        SCOPED_TRACE(gadget ? "close gadget" : "reject");
        Network asker;
        asker.ask("b=2", "r.example");
        Object *window = wait_for_window();
        ASSERT_NE(window, nullptr);
        if (gadget)
            SetAttrs(window, MUIA_Window_CloseRequest, TRUE, TAG_DONE);
        else
            press(CookieWindow_Part(window, 2));
        run_input();
        asker.join();
        EXPECT_EQ(asker.collected.load(), COOKIE_ANSWER_REJECT);
        EXPECT_EQ(Cookies_Count(), 0u);
        EXPECT_EQ(CookieWindow_OpenWindow(0), nullptr);
    }
}

TEST_F(CookieWindowTest, AnAskerThatGivesUpClosesTheWindow)
{
    net.ask("c=3", "g.example");
    ASSERT_NE(wait_for_window(), nullptr);
    net.giveUp = true;
    net.join();
    for (int round = 0; round < 100 && CookieWindow_OpenWindow(0); round++) {
        if (wait_signals(GUIRequest_SignalMask(), 50))
            GUIRequest_Serve();
        run_input();
    }
    EXPECT_EQ(CookieWindow_OpenWindow(0), nullptr);
    EXPECT_EQ(Cookies_Count(), 0u);
}

TEST_F(CookieWindowTest, NoWindowRejects)
{
    Object *app = App_Object;
    App_Object = nullptr;
    net.ask("d=4", "n.example");
    for (int round = 0; round < 100 && net.collected.load() == COOKIE_ANSWER_PENDING; round++) {
        if (wait_signals(GUIRequest_SignalMask(), 50))
            GUIRequest_Serve();
    }
    net.join();
    App_Object = app;
    EXPECT_EQ(net.collected.load(), COOKIE_ANSWER_REJECT);
    EXPECT_EQ(CookieWindow_OpenWindow(0), nullptr);
}

}  // namespace
