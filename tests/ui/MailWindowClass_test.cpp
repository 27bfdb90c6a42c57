// The mail compose window, headless: its fields from a mailto: URL and the
// signature file, sending to a real SMTP server (aiosmtpd) off the main
// task, and the requester a failure shows while the window stays open.

#include "ui/MailWindowClass.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "fixtures/ui/HeadlessMailApp.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/Mail.h"
#include "platform/display/Display.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/InklinescrollClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/Requester.h"
#include "tests/support/AiosmtpdFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackServer.h"
#include "ui/AppClass.h"
#include "ui/WindowList.h"

namespace {

// A null attribute value reads as an empty string, because building a std::string from a null
// pointer is undefined. The default attribute fits the string fields; the message text needs
// MUIA_Inkline_Contents passed in.
std::string text_of(Object *obj, IPTR attribute = MUIA_String_Contents)
{
    auto text = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(obj, attribute));
    return text ? text : "";
}

class MailWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One server serves the whole suite. The result of Start() is only stored here, so the
        // tests that send nothing still run without it; the sending test asserts started_ itself.
        smtp_ = std::make_unique<AiosmtpdFixture>();
        started_ = smtp_->Start();
    }
    static void TearDownTestSuite() { smtp_.reset(); }

    void SetUp() override
    {
        headless_mail_app::Open();
        // A fatal assertion inside a called function returns from that function alone, so SetUp
        // has to look for it and stop by itself.
        if (HasFatalFailure())
            return;
        // The process id in the name keeps test runs side by side from writing the same file.
        signature_ = "/tmp/trevane-signature-" + std::to_string(getpid());
        ASSERT_TRUE(ChildProcess_WriteFile(signature_, "-- \nThe Signer\n"));
        (void)Prefs_SetString(PREF_NET_SIGNATURE, signature_.c_str());
        (void)Prefs_SetString(PREF_NET_EMAIL, "me@example.org");
    }

    void TearDown() override
    {
        headless_mail_app::Close();
        std::remove(signature_.c_str());
    }

    static void run_input() { headless_mail_app::RunInput(); }

    // Runs input and the method queue until done() or 20 seconds.
    bool serve(const std::function<bool()> &done)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            run_input();
            // The condition is tested after a round of input, so one that already holds still
            // costs a round. There is no last test once the time is up.
            if (done())
                return true;
            ULONG signals = SIGBREAKF_CTRL_E;
            Exec_WaitSignalsAndFds(&signals, nullptr, 0, 20);
        }
        return false;
    }

    static void press(Object *button)
    {
        SetAttrs(button, MUIA_Pressed, TRUE, TAG_DONE);
        SetAttrs(button, MUIA_Pressed, FALSE, TAG_DONE);
    }

    static std::unique_ptr<AiosmtpdFixture> smtp_;
    static bool started_;
    std::string signature_;
};
std::unique_ptr<AiosmtpdFixture> MailWindowTest::smtp_;
bool MailWindowTest::started_ = false;

TEST_F(MailWindowTest, AMailtoLinkFillsTheFieldsAndTheSignatureFollowsTheText)
{
    Object *window = Mail_OpenMailto("mailto:reader@example.org?CC=copy@example.org&subject=Gr%FC%DFe&body=Hallo");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(text_of(MailWindow_Part(window, 0)), "reader@example.org");
    EXPECT_EQ(text_of(MailWindow_Part(window, 1)), "copy@example.org");
    // The literal is split because a hex escape takes in as many hex digits as follow: without the
    // gap the e would become part of \xdf.
    EXPECT_EQ(text_of(MailWindow_Part(window, 2)), "Gr\xfc\xdf" "e");
    // Nothing is put between text and signature. "Hallo" has no line end, so the signature's
    // dashes follow it on the same line.
    EXPECT_EQ(text_of(MailWindow_Part(window, 3), MUIA_Inkline_Contents), "Hallo-- \nThe Signer\n");
    EXPECT_EQ(GUI_GetAttr(MailWindow_Part(window, 3), MUIA_Inkline_Cursor), 0u);
    EXPECT_EQ(GUI_GetAttr(MailWindow_Part(window, 0), MUIA_String_MaxLen), MAILWINDOW_TO_MAX);
    EXPECT_EQ(GUI_GetAttr(MailWindow_Part(window, 2), MUIA_String_MaxLen), MAILWINDOW_SUBJECT_MAX);
    EXPECT_NE(GUI_GetAttr(window, MUIA_Window_Open), 0u);
    WindowListEntry *entry = WindowList_FindObject(window);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_ID), MAILWINDOW_ID | entry->wle_Number);
    // A URL of another scheme gives no window. The count of 0 after Cancel also shows that it left
    // no entry in the list.
    EXPECT_EQ(Mail_OpenMailto("http://not.mail/"), nullptr);

    press(MailWindow_Part(window, 5));  // Cancel
    EXPECT_TRUE(serve([] { return WindowList_Count() == 0; }));
}

TEST_F(MailWindowTest, SendMailDeliversTheMessageOffTheMainTaskAndClosesTheWindow)
{
    ASSERT_TRUE(started_) << smtp_->Error();
    (void)Prefs_SetString(PREF_NET_SMTPSERVER, ("127.0.0.1:" + std::to_string(smtp_->Port())).c_str());
    // The server keeps its messages across the suite, so the test counts from what is there
    // already.
    size_t before = smtp_->Messages().size();
    Object *window = Mail_OpenComposer("reader@example.org", "From the window", "Typed text.\n", "copy@example.org");
    ASSERT_NE(window, nullptr);
    press(MailWindow_Part(window, 4));
    run_input();
    // The window closes by itself only after a successful send, so its going is the sign that the
    // message can be read.
    EXPECT_TRUE(serve([] { return WindowList_Count() == 0; })) << "the window did not close";
    std::vector<AiosmtpdFixture::Message> messages = smtp_->Messages();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back()["Subject"], "From the window");
    // This text ends in a line end, so here the signature starts on its own line.
    EXPECT_EQ(messages.back()["Body"], "Typed text.\n-- \nThe Signer\n");
    // The server fills this header from the envelope, so the copy address must have been given as
    // a recipient, not just written into a CC line.
    EXPECT_EQ(messages.back()["X-RcptTo"], "reader@example.org, copy@example.org");
}

TEST_F(MailWindowTest, AFailureShowsTheRequesterAndTheWindowStaysForAnotherTry)
{
    LoopbackServer closed;
    ASSERT_TRUE(closed.Start([](int &, int) {}));
    int port = closed.Port();
    // The port was really bound a moment ago, so the number is valid and a connection to it is
    // refused.
    closed.Stop();  // nobody listens there now
    (void)Prefs_SetString(PREF_NET_SMTPSERVER, ("127.0.0.1:" + std::to_string(port)).c_str());
    Object *window = Mail_OpenComposer("reader@example.org", "S", "T", nullptr);
    ASSERT_NE(window, nullptr);
    // The answer is set before the press, since no user is there to answer the requester.
    MUI_ScriptRequestAnswer(0);
    press(MailWindow_Part(window, 4));
    run_input();
    // The window stays open in this case, so the wait is on the sending state and not on the
    // window count.
    EXPECT_TRUE(serve([&] { return !MailWindow_IsSending(window); }));
    EXPECT_EQ(std::string(MUI_LastRequestText()), MAIL_CANNOT_CONNECT);
    EXPECT_EQ(std::string(MUI_LastRequestGadgets()), CatalogStrings[MSG_CANCEL]);
    EXPECT_EQ(WindowList_Count(), 1u);
    EXPECT_EQ(GUI_GetAttr(MailWindow_Part(window, 4), MUIA_Disabled), 0u);

    // Without a sender address nothing is sent at all.
    (void)Prefs_SetString(PREF_NET_EMAIL, "");
    MUI_ScriptRequestAnswer(0);
    press(MailWindow_Part(window, 4));
    run_input();
    EXPECT_FALSE(MailWindow_IsSending(window));
    // The server setting still names the closed port. Getting this text and not
    // MAIL_CANNOT_CONNECT shows that the sender is checked before a connection is tried.
    EXPECT_EQ(std::string(MUI_LastRequestText()), MAIL_NO_SENDER);
}

}  // namespace
