// The cookie question: it never blocks the asker, the answer stores the
// cookie and wakes the asker, an asker that gave up gets nothing stored and
// the request stays valid for the window, and the question's text shows
// outside texts literally.

#include "net/CookieRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/Prefs.h"
#include "core/Time.h"
#include "include/PrefIds.h"
#include "net/Cookie.h"
#include "net/Cookies.h"
#include "net/GUIRequest.h"
#include "platform/exec/Signal.h"

namespace {

// A fixed clock, so that expiry dates can be worked out: max-age=60 gives 1700000060.
constexpr int64_t kNow = 1700000000;

// Stands in for the GUI request port: keeps every request it is given.
struct Port {
    // Each entry stands for one reference the port holds, to be answered and released once.
    std::vector<CookieRequest *> posted;
    std::vector<CookieRequest *> abandoned;
    BOOL accept = TRUE;
    // Anything but pending makes port_ask answer inside the call, before the parser returns.
    LONG answerAtOnce = COOKIE_ANSWER_PENDING;
};

BOOL port_ask(CookieRequest *request, APTR data)
{
    auto *port = static_cast<Port *>(data);
    // Refusing leaves the request untouched: no answer and no release here.
    if (!port->accept)
        return FALSE;
    if (port->answerAtOnce != COOKIE_ANSWER_PENDING) {
        CookieRequest_Answer(request, port->answerAtOnce);
        // Returning TRUE means the hook has taken over a reference, which it gives back here since
        // it keeps no pointer.
        CookieRequest_Release(request);
        return TRUE;
    }
    port->posted.push_back(request);
    return TRUE;
}

void port_abandoned(CookieRequest *request, APTR data) { static_cast<Port *>(data)->abandoned.push_back(request); }

class CookieRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Prefs_Init(), nullptr);
        // Both kinds ask, so a cookie leads to a question with or without a lifetime.
        Prefs_SetInt(PREF_SECURITY_TEMPCOOKIES, COOKIE_POLICY_ASK);
        Prefs_SetInt(PREF_SECURITY_PERMCOOKIES, COOKIE_POLICY_ASK);
        Cookies_Clear();
        Cookie_SetAskHook(port_ask, port_abandoned, &port_);
        SetSignal(0, SIGBREAKF_CTRL_D);
    }

    void TearDown() override
    {
        // The window lets go of what it still holds.
        for (CookieRequest *request : port_.posted) {
            // The reject has no effect on a request answered earlier, as the first answer stands.
            // A test that released a request itself must clear posted, or it would be released
            // twice.
            CookieRequest_Answer(request, COOKIE_ANSWER_REJECT);
            CookieRequest_Release(request);
        }
        // The hook holds the address of port_, which ends with this fixture.
        Cookie_SetAskHook(nullptr, nullptr, nullptr);
        Prefs_SetInt(PREF_SECURITY_TEMPCOOKIES, COOKIE_POLICY_ACCEPT);
        Prefs_SetInt(PREF_SECURITY_PERMCOOKIES, COOKIE_POLICY_ACCEPT);
        Cookies_Clear();
    }

    // Reads and clears the signal in one step, so a second call returns false until it is raised
    // again.
    bool woken() { return (SetSignal(0, SIGBREAKF_CTRL_D) & SIGBREAKF_CTRL_D) != 0; }

    Port port_;
};

TEST_F(CookieRequestTest, WithoutAWayToTheUserTheAnswerIsReject)
{
    struct Case {
        const char *what;
        bool hook;
        BOOL accept;
    } cases[] = {{"no hook", false, TRUE}, {"hook could not send", true, FALSE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both ways end alike: the cookie is rejected and ca_Request stays null, so the asker has
        // nothing to wait for or release.
        Cookie_SetAskHook(c.hook ? port_ask : nullptr, port_abandoned, &port_);
        port_.accept = c.accept;
        CookieAsker asker{FindTask(nullptr), SIGBREAKF_CTRL_D, nullptr};
        EXPECT_EQ(Cookie_ParseSetCookieAt("a=1", "h.example", kNow, &asker), COOKIE_PARSE_REJECTED);
        EXPECT_EQ(asker.ca_Request, nullptr);
        EXPECT_EQ(Cookies_Count(), 0u);
        EXPECT_TRUE(port_.posted.empty());
    }
}

TEST_F(CookieRequestTest, AnswerAtOnceFromTheHook)
{
    struct Case {
        LONG answer;
        CookieParseResult result;
        ULONG count;
    } cases[] = {{COOKIE_ANSWER_ALLOW, COOKIE_PARSE_STORED, 1}, {COOKIE_ANSWER_REJECT, COOKIE_PARSE_REJECTED, 0}};
    for (const Case &c : cases) {
        Cookies_Clear();
        port_.answerAtOnce = c.answer;
        CookieAsker asker{FindTask(nullptr), SIGBREAKF_CTRL_D, nullptr};
        // The answer is known before the parser returns, so it reports the final result instead of
        // asking and hands out no request.
        EXPECT_EQ(Cookie_ParseSetCookieAt("a=1", "h.example", kNow, &asker), c.result);
        EXPECT_EQ(asker.ca_Request, nullptr);
        EXPECT_EQ(Cookies_Count(), c.count);
    }
}

// The asker goes on at once; the answer comes from another task later.
TEST_F(CookieRequestTest, AskerCollectsTheAnswer)
{
    struct Case {
        LONG answer;
        ULONG stored;
    } cases[] = {{COOKIE_ANSWER_ALLOW, 1}, {COOKIE_ANSWER_REJECT, 0}};
    for (const Case &c : cases) {
        Cookies_Clear();
        port_.posted.clear();
        CookieAsker asker{FindTask(nullptr), SIGBREAKF_CTRL_D, nullptr};
        // The attribute names come in mixed case. The domain is kept as written, with its dot and
        // capital, and max-age becomes an absolute time.
        ASSERT_EQ(Cookie_ParseSetCookieAt("id=42; Domain=.Example.com; path=/shop; comment=hi; secure; max-age=60",
                                          "www.example.com", kNow, &asker),
                  COOKIE_PARSE_ASKING);
        ASSERT_NE(asker.ca_Request, nullptr);
        ASSERT_EQ(port_.posted.size(), 1u);
        CookieRequest *request = port_.posted[0];
        // Asker and window share one record but hold separate references, so either may let go
        // first.
        EXPECT_EQ(request, asker.ca_Request);
        EXPECT_EQ(request->cr_Name, "id");
        EXPECT_EQ(request->cr_Value, "42");
        EXPECT_EQ(request->cr_Domain, ".Example.com");
        EXPECT_EQ(request->cr_Path, "/shop");
        EXPECT_EQ(request->cr_Comment, "hi");
        EXPECT_EQ(request->cr_Server, "www.example.com");
        EXPECT_EQ(request->cr_Expiry, kNow + 60);
        EXPECT_TRUE(request->cr_Secure);
        EXPECT_EQ(CookieRequest_Poll(asker.ca_Request), COOKIE_ANSWER_PENDING);
        EXPECT_EQ(Cookies_Count(), 0u);
        EXPECT_FALSE(woken());

        // The window answers in another task and lets go of its reference.
        std::thread window([&] {
            EXPECT_EQ(CookieRequest_Answer(request, c.answer), c.answer);
            // 1 - answer swaps allow and reject, which relies on the two being 0 and 1.
            EXPECT_EQ(CookieRequest_Answer(request, 1 - c.answer), c.answer);  // the first answer stands
            CookieRequest_Release(request);
        });
        window.join();
        // The window thread has released this request; TearDown must not do it again.
        port_.posted.clear();
        EXPECT_TRUE(woken());
        // Polling works after the window's release because the asker's own reference keeps the
        // request alive.
        EXPECT_EQ(CookieRequest_Poll(asker.ca_Request), c.answer);
        EXPECT_EQ(Cookies_Count(), c.stored);
        CookieRequest_Release(asker.ca_Request);
    }
    std::string line;
    Cookie_BuildHeaderAt("shop.example.com", "shop/cart", line, TRUE, kNow);
    EXPECT_EQ(line, "");
    Cookies_Clear();
}

// document.cookie: nobody waits, the cookie is stored once allowed.
TEST_F(CookieRequestTest, NobodyWaitingStillStoresOnAllow)
{
    // With no asker there is no task to wake, and the test releases just the port's reference.
    ASSERT_EQ(Cookie_ParseSetCookieAt("s=1", "h.example", kNow, nullptr), COOKIE_PARSE_ASKING);
    ASSERT_EQ(port_.posted.size(), 1u);
    EXPECT_EQ(Cookies_Count(), 0u);
    EXPECT_EQ(CookieRequest_Answer(port_.posted[0], COOKIE_ANSWER_ALLOW), COOKIE_ANSWER_ALLOW);
    CookieRequest_Release(port_.posted[0]);
    port_.posted.clear();
    std::string line;
    Cookie_BuildHeaderAt("h.example", "", line, FALSE, kNow);
    EXPECT_EQ(line, "Cookie: s=1\r\n");
    EXPECT_FALSE(woken());
}

// The asker gives up and lets go first; the window still reads the request,
// then closes it with "reject" and nothing is stored.
TEST_F(CookieRequestTest, AbandonedRequestOutlivesItsAsker)
{
    CookieAsker asker{FindTask(nullptr), SIGBREAKF_CTRL_D, nullptr};
    ASSERT_EQ(Cookie_ParseSetCookieAt("a=1", "h.example", kNow, &asker), COOKIE_PARSE_ASKING);
    CookieRequest *request = port_.posted.at(0);
    EXPECT_FALSE(CookieRequest_IsAbandoned(request));
    // Abandon gives up the question, Release the reference; an asker needs both, in this order,
    // since the request may be gone after the release.
    CookieRequest_Abandon(asker.ca_Request);
    CookieRequest_Abandon(asker.ca_Request);  // told once
    CookieRequest_Release(asker.ca_Request);
    ASSERT_EQ(port_.abandoned.size(), 1u);
    EXPECT_EQ(port_.abandoned[0], request);
    EXPECT_TRUE(CookieRequest_IsAbandoned(request));

    EXPECT_EQ(request->cr_Name, "a");
    // An allow that comes too late is turned into a reject, and the return value tells the window
    // so.
    EXPECT_EQ(CookieRequest_Answer(request, COOKIE_ANSWER_ALLOW), COOKIE_ANSWER_REJECT);
    // An answered request no longer counts as abandoned, so a sweep for abandoned ones passes over
    // it.
    EXPECT_FALSE(CookieRequest_IsAbandoned(request));
    CookieRequest_Release(request);
    port_.posted.clear();
    EXPECT_EQ(Cookies_Count(), 0u);
    EXPECT_FALSE(woken());
}

// Giving up after the answer changes nothing.
TEST_F(CookieRequestTest, AbandonAfterTheAnswerKeepsIt)
{
    CookieAsker asker{FindTask(nullptr), SIGBREAKF_CTRL_D, nullptr};
    ASSERT_EQ(Cookie_ParseSetCookieAt("a=1", "h.example", kNow, &asker), COOKIE_PARSE_ASKING);
    CookieRequest_Answer(port_.posted[0], COOKIE_ANSWER_ALLOW);
    CookieRequest_Abandon(asker.ca_Request);
    EXPECT_TRUE(port_.abandoned.empty());
    EXPECT_EQ(CookieRequest_Poll(asker.ca_Request), COOKIE_ANSWER_ALLOW);
    EXPECT_EQ(Cookies_Count(), 1u);
    // The window's reference is still in posted; TearDown gives it back, and its reject cannot
    // change the answer.
    CookieRequest_Release(asker.ca_Request);
}

// Giving up and answering race from two tasks; whichever comes first
// decides, and nothing is stored after a give-up. Bounded in rounds.
TEST_F(CookieRequestTest, AbandonRacesTheAnswer)
{
    for (int round = 0; round < 200; round++) {
        Cookies_Clear();
        port_.posted.clear();
        CookieAsker asker{nullptr, 0, nullptr};
        ASSERT_EQ(Cookie_ParseSetCookieAt("a=1", "h.example", kNow, &asker), COOKIE_PARSE_ASKING);
        CookieRequest *request = port_.posted.at(0);
        // Written by the window thread and read after join. The stored count must agree with the
        // answer returned, whichever side won.
        LONG answer = COOKIE_ANSWER_PENDING;
        std::thread window([&] {
            answer = CookieRequest_Answer(request, COOKIE_ANSWER_ALLOW);
            CookieRequest_Release(request);
        });
        CookieRequest_Abandon(asker.ca_Request);
        CookieRequest_Release(asker.ca_Request);
        window.join();
        EXPECT_EQ(Cookies_Count(), answer == COOKIE_ANSWER_ALLOW ? 1u : 0u);
    }
    port_.posted.clear();
}

TEST_F(CookieRequestTest, QuestionText)
{
    CookieRequest *request = CookieRequest_New(nullptr);
    ASSERT_NE(request, nullptr);
    // The escape character starts a text command such as bold or an inline image. Only that
    // character is taken out; what followed it stays as plain text, so the server here reads
    // evilb.example.
    request->cr_Server = "evil\033b.example";
    request->cr_Name = "n\033I[4:PROGDIR:x]ame";
    request->cr_Value = std::string(40, 'v');
    std::string text;
    CookieRequest_BuildText(request, text);
    // Shows the defaults: no domain means this server only, no expiry means until the program
    // ends, and the 40-character value is cut to 30. The bold codes come from the text's own
    // layout.
    EXPECT_EQ(text,
              "Server \033bevilb.example\033n wants to set a cookie.\n"
              "\267 Cookie name: \033bnI[4:PROGDIR:x]ame\033n\n"
              "\267 Cookie data: \033b" + std::string(30, 'v') + "\033n\n"
              "\267 Cookie is sent back to \033bthis server\033n only\n"
              "\267 Cookie expires when Trevane is quit\n"
              "\267 Cookie is sent using \033binsecure\033n links\n");

    request->cr_Domain = "example.com";
    request->cr_Expiry = 4102444800;
    request->cr_Secure = TRUE;
    request->cr_Comment = "why\033";
    text.clear();
    CookieRequest_BuildText(request, text);
    // Formatted by the same function, so the check does not depend on how dates are written.
    std::string date = Time_Format(4102444800);
    EXPECT_NE(text.find("\267 Cookie is sent to all servers in domain \033bexample.com\033n\n"), std::string::npos);
    EXPECT_NE(text.find("\267 Cookie expires \033b" + date + "\033n.\n"), std::string::npos);
    EXPECT_NE(text.find("\267 Cookie is sent using \033bsecure\033n links\n"), std::string::npos);
    EXPECT_NE(text.find("\267 Comment: \033bwhy\033n\n"), std::string::npos);
    CookieRequest_Release(request);
}

// Through the real GUI request port: a network task asks, the main task
// serves the port and a stand-in window answers; an asker that gives up
// gets its question closed by the serve's rejectAbandoned.
struct StandInWindows {
    std::vector<GUIRequest *> open;
};

BOOL window_open(GUIRequest *request, APTR data)
{
    static_cast<StandInWindows *>(data)->open.push_back(request);
    return TRUE;
}

void window_reject_abandoned(APTR data)
{
    auto &open = static_cast<StandInWindows *>(data)->open;
    // No step in the loop head: erase already returns the next position, and stepping after it
    // would skip a request.
    for (auto it = open.begin(); it != open.end();) {
        if (CookieRequest_IsAbandoned(CookieRequest_FromGUIRequest(*it))) {
            CookieRequest_AnswerGUIRequest(*it, COOKIE_ANSWER_REJECT);
            it = open.erase(it);
        } else {
            ++it;
        }
    }
}

// Waits, bounded, until one of the signals arrived at the calling task.
bool wait_signals(ULONG mask)
{
    // Each round sleeps at least 1 ms, so the wait ends after about five seconds or a little more.
    // A signal found is also cleared.
    for (int i = 0; i < 5000; i++) {
        if (SetSignal(0, mask) & mask)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class CookieRequestPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Prefs_Init(), nullptr);
        Prefs_SetInt(PREF_SECURITY_TEMPCOOKIES, COOKIE_POLICY_ASK);
        Cookies_Clear();
        // The port exists before the handler and the hook that leads to it are set.
        ASSERT_TRUE(GUIRequest_Init());
        GUIRequestHandler handler{window_open, window_reject_abandoned, &windows_};
        GUIRequest_SetHandler(GUIREQUEST_COOKIE, &handler);
        Cookie_SetAskHook(CookieRequest_PostToGUIPort, CookieRequest_WakeGUIPort, nullptr);
    }

    void TearDown() override
    {
        // Open questions are answered while the port still exists; hook and handler go next, the
        // port after them.
        for (GUIRequest *request : windows_.open)
            CookieRequest_AnswerGUIRequest(request, COOKIE_ANSWER_REJECT);
        Cookie_SetAskHook(nullptr, nullptr, nullptr);
        GUIRequest_SetHandler(GUIREQUEST_COOKIE, nullptr);
        GUIRequest_Cleanup();
        Prefs_SetInt(PREF_SECURITY_TEMPCOOKIES, COOKIE_POLICY_ACCEPT);
        Cookies_Clear();
    }

    StandInWindows windows_;
};

TEST_F(CookieRequestPortTest, AnsweredThroughThePort)
{
    LONG collected = COOKIE_ANSWER_PENDING;
    std::thread network([&] {
        // FindTask runs in this thread, so the answer signals the network task and not the main
        // one.
        CookieAsker asker{FindTask(nullptr), SIGBREAKF_CTRL_D, nullptr};
        // Cleared before asking; clearing afterwards could lose an answer that came quickly.
        SetSignal(0, SIGBREAKF_CTRL_D);
        ASSERT_EQ(Cookie_ParseSetCookieAt("a=1", "h.example", kNow, &asker), COOKIE_PARSE_ASKING);
        // The connection goes on with other work and collects when woken.
        if (wait_signals(SIGBREAKF_CTRL_D))
            collected = CookieRequest_Poll(asker.ca_Request);
        CookieRequest_Release(asker.ca_Request);
    });
    ASSERT_TRUE(wait_signals(GUIRequest_SignalMask()));
    // Serving calls window_open in this task, so the window list is touched by one thread.
    GUIRequest_Serve();
    ASSERT_EQ(windows_.open.size(), 1u);
    CookieRequest *request = CookieRequest_FromGUIRequest(windows_.open[0]);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->cr_Server, "h.example");
    EXPECT_EQ(request->cr_Name, "a");
    CookieRequest_AnswerGUIRequest(windows_.open[0], COOKIE_ANSWER_ALLOW);
    windows_.open.clear();
    network.join();
    EXPECT_EQ(collected, COOKIE_ANSWER_ALLOW);
    EXPECT_EQ(Cookies_Count(), 1u);
}

TEST_F(CookieRequestPortTest, AskerGivesUpBeforeTheServe)
{
    std::thread network([&] {
        CookieAsker asker{FindTask(nullptr), SIGBREAKF_CTRL_D, nullptr};
        ASSERT_EQ(Cookie_ParseSetCookieAt("a=1", "h.example", kNow, &asker), COOKIE_PARSE_ASKING);
        CookieRequest_Abandon(asker.ca_Request);
        CookieRequest_Release(asker.ca_Request);
    });
    // Joined first, so the request has been given up and released by its asker before the port is
    // served. The signal raised by the post stays set until then.
    network.join();
    ASSERT_TRUE(wait_signals(GUIRequest_SignalMask()));
    GUIRequest_Serve();
    EXPECT_TRUE(windows_.open.empty());
    EXPECT_EQ(Cookies_Count(), 0u);
}

TEST_F(CookieRequestPortTest, NoPortAnswersReject)
{
    // Without a port the post fails and the cookie is rejected, as with a hook that cannot send.
    // TearDown calls the cleanup a second time, so it has to bear being repeated.
    GUIRequest_Cleanup();
    EXPECT_EQ(Cookie_ParseSetCookieAt("a=1", "h.example", kNow, nullptr), COOKIE_PARSE_REJECTED);
    EXPECT_EQ(Cookies_Count(), 0u);
}

}  // namespace
