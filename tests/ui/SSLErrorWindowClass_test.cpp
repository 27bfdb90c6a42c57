// The certificate error window, headless, through the real GUI request
// port: an asker on another task waits while the window shows the server
// and certificate as sent; each button and the close gadget bring their
// answer back; an asker that gives up closes its window; without a window
// the question is rejected.

#include "ui/SSLErrorWindowClass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "include/CatalogIds.h"
#include "include/UIIds.h"
#include "net/CertificateRequest.h"
#include "net/GUIRequest.h"
#include "platform/display/Display.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "ui/AppClass.h"

namespace {

// The subject carries text engine escape sequences, as a hostile certificate might, to show that
// they don't act as formatting. An octal escape ends after three digits, so the "c" that follows
// is an ordinary letter.
constexpr const char *kCertificate =
    "Subject: CN = \033i\033cforged\nIssuer: CN = Example CA\nSHA-256 fingerprint: AB:01\nReason: unknown issuer";

// The attribute can be chosen so that the same helper reads window titles too.
std::string text_of(Object *obj, IPTR attribute = MUIA_Text_Contents)
{
    auto text = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(obj, attribute));
    return text ? text : "";
}

// An asker blocking on its own task, as a TLS connection would.
struct Asker {
    // Stays -1 until the asker's thread is finished asking, then holds the result of
    // GUIRequest_Ask, or 0 if no request could be made. The fields are atomic because that thread
    // writes them while the test reads them.
    std::atomic<int> answered{-1};
    std::atomic<LONG> answer{-1};
    // Published before the question is asked, so a test that sees the window can signal the asker.
    std::atomic<Task *> task{nullptr};
    std::thread thread;

    // The server name is captured by value, because the thread goes on after this call returns.
    void ask(std::string server)
    {
        thread = std::thread([this, server] {
            task = FindTask(nullptr);
            CertificateRequest *request = CertificateRequest_New(server.c_str(), kCertificate);
            if (!request) {
                answered = 0;
                return;
            }
            BOOL ok = GUIRequest_Ask(&request->crq_Header, SIGBREAKF_CTRL_C);
            // Copied out before the request is released, and stored before "answered", so whoever
            // sees that flag set also sees the final answer.
            answer = request->crq_Answer;
            answered = ok;
            GUIRequest_Release(&request->crq_Header);
        });
    }
    // May be called again, or without a thread ever started, which lets TearDown join both askers
    // whatever the test did.
    void join()
    {
        if (thread.joinable())
            thread.join();
    }
};

// Plays the GUI side on the test's own thread: requests are handled only when a test serves the
// port.
class SSLErrorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Exec_Init("ui_tests");
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_TRUE(App_CreateClass());
        // The port is set up before the window code is installed, and TearDown removes them in the
        // opposite order.
        ASSERT_TRUE(GUIRequest_Init());
        ASSERT_TRUE(SSLErrorWindow_Install());
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
    }

    void TearDown() override
    {
        SSLErrorWindow_Uninstall();  // rejects what is open: askers return
        for (Asker *a : {&one, &two})
            a->join();
        // Taken down only after both threads have ended, since an asker uses its request until it
        // returns.
        GUIRequest_Cleanup();
        MUI_DisposeObject(App_Object);
        App_Object = nullptr;
        App_DeleteClass();
        Intuition_Close();
        Display_Close();
        MethodQueue_Exit();
    }

    // Serves the port (bounded) until count windows are open.
    bool wait_for_windows(ULONG count)
    {
        // Window indexes start at 0, so the window at count - 1 exists once count are open; count
        // must be at least 1. The round limit turns a window that never comes into a failed test
        // instead of a hang.
        for (int round = 0; round < 100 && !SSLErrorWindow_OpenWindow(count - 1); round++) {
            // Filled in again each round, because the wait takes it by address.
            ULONG signals = GUIRequest_SignalMask();
            Exec_WaitSignalsAndFds(&signals, nullptr, 0, 50);
            GUIRequest_Serve();
        }
        return SSLErrorWindow_OpenWindow(count - 1) != nullptr;
    }

    // Answers are pushed by a press and carried out in these rounds.
    void run_input()
    {
        for (int i = 0; i < 3; i++) {
            ULONG signals = 0;
            DoMethod(App_Object, MUIM_Application_NewInput, &signals);
        }
    }

    // On and then off, as a real click would leave the button.
    static void press(Object *button)
    {
        SetAttrs(button, MUIA_Pressed, TRUE, TAG_DONE);
        SetAttrs(button, MUIA_Pressed, FALSE, TAG_DONE);
    }

    // Members and not locals, so TearDown can join them even when a test stops early at an ASSERT.
    Asker one, two;
};

TEST_F(SSLErrorWindowTest, ShowsServerAndCertificateAsSent)
{
    one.ask("evil\033c\033i.example");
    ASSERT_TRUE(wait_for_windows(1));
    Object *window = SSLErrorWindow_OpenWindow(0);
    EXPECT_NE(GUI_GetAttr(window, MUIA_Window_Open), 0u);
    EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_ID), SSLERRORWINDOW_ID);
    EXPECT_EQ(text_of(window, MUIA_Window_Title), CatalogStrings[MSG_TREVANE_SSL_AUTHENTICATION_ERROR]);
    // Built from the same catalog string the window uses, so the test doesn't depend on its
    // wording. Only the escape character is removed and the letter after it stays:
    // "evil\033c\033i.example" reads "evilci.example".
    char expected[1024];
    std::snprintf(expected, sizeof expected, CatalogStrings[MSG_SSL_SERVER_AUTHENTICATION_FAILED],
                  "evilci.example",
                  "Subject: CN = icforged\nIssuer: CN = Example CA\nSHA-256 fingerprint: AB:01\nReason: unknown issuer");
    EXPECT_EQ(text_of(SSLErrorWindow_Part(window, 0)), expected);
    // Part 0 is the text, and parts 1 to 3 are the buttons in this order.
    const ULONG labels[] = {MSG_ACCEPT_THIS_TIME, MSG_ACCEPT_AND_SAVE, MSG_REJECT_CONNECTION};
    for (ULONG i = 0; i < 3; i++)
        EXPECT_EQ(text_of(SSLErrorWindow_Part(window, i + 1)), CatalogStrings[labels[i]]);
}

TEST_F(SSLErrorWindowTest, EachWayOfAnsweringReachesTheAsker)
{
    // One way of answering and the result the asker should get from it.
    struct Case {
        const char *name;
        ULONG part;  // 0: the close gadget
        LONG answer;
    };
    const Case cases[] = {{"accept this time", 1, CERTIFICATE_ANSWER_ONCE},
                          {"accept and save", 2, CERTIFICATE_ANSWER_SAVE},
                          {"reject", 3, CERTIFICATE_ANSWER_REJECT},
                          {"close gadget", 0, CERTIFICATE_ANSWER_REJECT}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Asker asker;
        asker.ask("h.example");
        ASSERT_TRUE(wait_for_windows(1));
        Object *window = SSLErrorWindow_OpenWindow(0);
        if (c.part)
            press(SSLErrorWindow_Part(window, c.part));
        else
            SetAttrs(window, MUIA_Window_CloseRequest, TRUE, TAG_DONE);
        // A second answer pushed in the same round never runs.
        press(SSLErrorWindow_Part(window, c.part == 1 ? 2 : 1));
        // Both answers are waiting when the rounds start, and the first one wins: for "accept this
        // time" the extra press is "accept and save", yet ONCE is expected.
        run_input();
        asker.join();
        // TRUE even for a rejection: it says that an answer came, not which one.
        EXPECT_EQ(asker.answered.load(), TRUE);
        EXPECT_EQ(asker.answer.load(), c.answer);
        // The window must be gone before the next case, or wait_for_windows(1) would return at
        // once with the old one.
        EXPECT_EQ(SSLErrorWindow_OpenWindow(0), nullptr);
    }
}

TEST_F(SSLErrorWindowTest, TwoQuestionsTwoWindowsAnsweredApart)
{
    one.ask("one.example");
    // Waiting here before the second asker starts makes it certain that index 0 is the first
    // asker's window.
    ASSERT_TRUE(wait_for_windows(1));
    two.ask("two.example");
    ASSERT_TRUE(wait_for_windows(2));
    Object *first = SSLErrorWindow_OpenWindow(0);
    press(SSLErrorWindow_Part(first, 1));
    run_input();
    one.join();
    EXPECT_EQ(one.answer.load(), CERTIFICATE_ANSWER_ONCE);
    // The remaining window moves down to index 0, which is where the second answer is pressed.
    ASSERT_NE(SSLErrorWindow_OpenWindow(0), nullptr);
    EXPECT_EQ(SSLErrorWindow_OpenWindow(1), nullptr);
    EXPECT_EQ(two.answered.load(), -1);  // still waiting
    press(SSLErrorWindow_Part(SSLErrorWindow_OpenWindow(0), 3));
    run_input();
    two.join();
    EXPECT_EQ(two.answer.load(), CERTIFICATE_ANSWER_REJECT);
}

TEST_F(SSLErrorWindowTest, AnAskerThatGivesUpClosesItsWindow)
{
    one.ask("gone.example");
    ASSERT_TRUE(wait_for_windows(1));
    Signal(one.task.load(), SIGBREAKF_CTRL_C);
    // Joined without serving the port, so the signal alone must end the wait.
    one.join();
    EXPECT_EQ(one.answered.load(), FALSE);
    // Nobody pressed a button, so a question given up reads as a rejection.
    EXPECT_EQ(one.answer.load(), CERTIFICATE_ANSWER_REJECT);
    // The window closes later than the asker returns, once the GUI side has run. The rounds are
    // limited, and the check after the loop decides.
    for (int round = 0; round < 40 && SSLErrorWindow_OpenWindow(0); round++) {
        ULONG signals = GUIRequest_SignalMask();
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 50);
        GUIRequest_Serve();
        run_input();
    }
    EXPECT_EQ(SSLErrorWindow_OpenWindow(0), nullptr);
}

TEST_F(SSLErrorWindowTest, WithoutAWindowTheQuestionIsRejected)
{
    Object *app = App_Object;
    // Serving with no application object leaves nothing to open a window in. The pointer is kept
    // aside because TearDown still has to dispose of the object.
    App_Object = nullptr;
    one.ask("x.example");
    // Served until the asker has its result, as it is blocked on its own thread meanwhile.
    for (int round = 0; round < 100 && one.answered.load() < 0; round++) {
        ULONG signals = GUIRequest_SignalMask();
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 50);
        GUIRequest_Serve();
    }
    one.join();
    // Put back before the checks, so TearDown finds it even if they fail.
    App_Object = app;
    EXPECT_EQ(one.answer.load(), CERTIFICATE_ANSWER_REJECT);
    EXPECT_EQ(SSLErrorWindow_OpenWindow(0), nullptr);
}

}  // namespace
