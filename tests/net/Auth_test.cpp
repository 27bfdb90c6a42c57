/*
 * Checks Base64 coding, the credential cache and the credential questions, playing both the asking
 * network task and the user. A request from Auth_Ask is posted to a port; serve() turns what was
 * posted into questions and hands them to fake_open, which records them instead of drawing a
 * window. AuthQuestion_Answer then settles a question for its askers, each of which collects the
 * result and releases its own request. Questions and requests are freed separately: whoever takes
 * a question off the shown list must also dispose of it.
 */
#include "net/Auth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "net/AuthQuestion.h"
#include "net/Base64.h"
#include "net/URL.h"
#include "platform/exec/Signal.h"

namespace {

TEST(Base64, EncodesWithPadding)
{
    // The last row holds bytes above 127, which a sign-extending encoder would get wrong: ff fe fd
    // splits into the six-bit values 63, 63, 59 and 61, giving "//79".
    struct Case {
        const char *text;
        const char *base64;
    } cases[] = {
        {"", ""},           {"a", "YQ=="},          {"ab", "YWI="},
        {"abc", "YWJj"},    {"user:pass", "dXNlcjpwYXNz"},
        {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        {"\xff\xfe\xfd", "//79"},
    };
    for (const Case &c : cases) {
        char out[64];
        EXPECT_EQ(Base64_Encode(c.text, out), strlen(c.base64)) << c.text;
        EXPECT_STREQ(out, c.base64);
        std::string back;
        ASSERT_TRUE(Base64_Decode(c.base64, back));
        EXPECT_EQ(back, c.text);
    }
    EXPECT_EQ(Base64_Char(0), 'A');
    EXPECT_EQ(Base64_Char(63), '/');
    EXPECT_EQ(Base64_Char(64 + 26), 'a');
}

TEST(Base64, LongestCredentialsFitTheirField)
{
    // The pair is 127 + 1 + 127 = 255 bytes, exactly 85 groups of three, hence 85 * 4 = 340
    // characters without padding. The field needs one more byte for the terminator.
    std::string text = std::string(127, 'u') + ":" + std::string(127, 'p');
    char out[AUTH_CREDENTIALS_SIZE];
    EXPECT_EQ(Base64_Encode(text.c_str(), out), 340u);
}

TEST(Base64, DecodeRefusesMalformedText)
{
    std::string out;
    // Only the first text has a bad length. The others are whole groups of four, so they must fail
    // on misplaced padding, text after the padding, white space or a foreign character.
    for (const char *bad : {"YQ=", "Y===", "YQ==YQ==", "YW J", "YW\nJ", "YWJ!", "=YWJ"})
        EXPECT_FALSE(Base64_Decode(bad, out)) << bad;
    EXPECT_FALSE(Base64_Decode(nullptr, out));
}

// The window stand-in: keeps the questions it was given.
struct FakeWindows {
    std::vector<AuthQuestion *> shown;
    int closeRequests = 0;
    bool refuse = false;
};

BOOL fake_open(AuthQuestion *question, APTR userData)
{
    auto *w = static_cast<FakeWindows *>(userData);
    if (w->refuse)
        return FALSE;
    w->shown.push_back(question);
    return TRUE;
}

void fake_close(AuthQuestion *question, APTR userData)
{
    // As the pushed cancel would: answer, then the window goes.
    auto *w = static_cast<FakeWindows *>(userData);
    w->closeRequests++;
    AuthQuestion_Answer(question, FALSE, nullptr, nullptr, FALSE);
    for (auto it = w->shown.begin(); it != w->shown.end(); ++it) {
        if (*it == question) {
            w->shown.erase(it);
            break;
        }
    }
    // The pointer has left the shown list by now; otherwise TearDown would dispose of the same
    // question again.
    AuthQuestion_Dispose(question);
}

ULONG wait_for(ULONG mask, int ms)
{
    ULONG signals = mask;
    Exec_WaitSignalsAndFds(&signals, nullptr, 0, ms);
    return signals;
}

class AuthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Prefs come up before Auth and go down after it, because answering a question writes a
        // preference.
        ASSERT_NE(Prefs_Init(), nullptr);
        ASSERT_TRUE(Auth_Init());
        AuthWindowHooks hooks{fake_open, fake_close, &windows};
        AuthQuestion_SetWindowHooks(&hooks);
        CheckSignal(GUIRequest_SignalMask() | SIGBREAKF_CTRL_F);
    }
    void TearDown() override
    {
        // Disposes of what a test left open. A test that disposes of a question itself has to take
        // it off this list first.
        for (AuthQuestion *q : windows.shown)
            AuthQuestion_Dispose(q);
        AuthQuestion_SetWindowHooks(nullptr);
        Auth_Cleanup();
        Prefs_Cleanup();
    }
    void serve()
    {
        // Cleared before serving, not after, so that a request posted while the port is being
        // emptied raises the signal again.
        CheckSignal(GUIRequest_SignalMask());
        GUIRequest_Serve();
    }
    FakeWindows windows;
};

TEST_F(AuthTest, URLCredentialsAnswerTheFirstTryWithoutAWindow)
{
    struct Case {
        const char *url;
        BOOL ftp;
        const char *expected;
    } cases[] = {
        {"http://u:p@h/", FALSE, "dTpw"},
        {"ftp://u:secret@h/", TRUE, "secret"},
    };
    for (const Case &c : cases) {
        std::string copy = c.url;
        URLParts parts;
        URL_Parse(copy.data(), &parts);
        char out[AUTH_CREDENTIALS_SIZE] = "";
        EXPECT_TRUE(Auth_FindCredentials(&parts, parts.scheme, parts.host, parts.port, "R", 0, out, c.ftp));
        EXPECT_STREQ(out, c.expected);
        // Not on a retry: the URL's credentials were refused.
        EXPECT_FALSE(Auth_FindCredentials(&parts, parts.scheme, parts.host, parts.port, "R", 1, out, c.ftp));
    }
    EXPECT_TRUE(windows.shown.empty());
}

TEST_F(AuthTest, URLCredentialsAreCutTo63Characters)
{
    // Each half is cut from 70 to 63 characters on its own, so the result is 63 + 1 + 63 = 127
    // bytes with the colon kept.
    std::string url = "http://" + std::string(70, 'u') + ":" + std::string(70, 'p') + "@h/";
    URLParts parts;
    URL_Parse(url.data(), &parts);
    char out[AUTH_CREDENTIALS_SIZE];
    ASSERT_TRUE(Auth_FindCredentials(&parts, "http", "h", 80, "R", 0, out, FALSE));
    std::string plain;
    ASSERT_TRUE(Base64_Decode(out, plain));
    EXPECT_EQ(plain, std::string(63, 'u') + ":" + std::string(63, 'p'));
}

TEST_F(AuthTest, TwoAskersForOneRealmShareOneWindowAndBothGetTheAnswer)
{
    Task *self = FindTask(nullptr);
    // The first two differ only in the case of host and realm and must join one question. Each
    // asker still gets a request of its own, to be collected and released separately.
    CredentialRequest *one = Auth_Ask("http", "h.test", 80, "Realm", 0, FALSE, self, SIGBREAKF_CTRL_F);
    CredentialRequest *two = Auth_Ask("http", "H.TEST", 80, "realm", 0, FALSE, self, SIGBREAKF_CTRL_F);
    CredentialRequest *other = Auth_Ask("https", "h.test", 443, "Realm", 0, FALSE, self, SIGBREAKF_CTRL_F);
    ASSERT_TRUE(one && two && other);
    serve();
    ASSERT_EQ(windows.shown.size(), 2u);  // https is another origin
    char out[AUTH_CREDENTIALS_SIZE] = "";
    BOOL ok = TRUE;
    EXPECT_EQ(Auth_Collect(one, out, &ok), GUIREQUEST_PENDING);
    // Starts from 0 so that the 1 read below can only come from the answer's last argument.
    Prefs_SetInt(PREF_GENERAL_REMEMBERPASSWORD, 0);
    AuthQuestion_Answer(windows.shown[0], TRUE, "user", "pass", TRUE);
    EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_REMEMBERPASSWORD, -1), 1);
    for (CredentialRequest *r : {one, two}) {
        ok = FALSE;
        EXPECT_EQ(Auth_Collect(r, out, &ok), GUIREQUEST_ANSWERED);
        EXPECT_TRUE(ok);
        EXPECT_STREQ(out, "dXNlcjpwYXNz");
        GUIRequest_Release(&r->cr_Header);
    }
    EXPECT_EQ(Auth_Collect(other, out, &ok), GUIREQUEST_PENDING);
    // A cancel wins over the texts passed with it: the asker is answered, but gets no credentials,
    // and the https lookup below finds none.
    AuthQuestion_Answer(windows.shown[1], FALSE, "x", "y", TRUE);
    EXPECT_EQ(Auth_Collect(other, out, &ok), GUIREQUEST_ANSWERED);
    EXPECT_FALSE(ok);
    GUIRequest_Release(&other->cr_Header);

    // The answer is remembered for its origin and realm only.
    EXPECT_TRUE(Auth_FindCredentials(nullptr, "http", "h.test", 80, "Realm", 0, out, FALSE));
    EXPECT_FALSE(Auth_FindCredentials(nullptr, "https", "h.test", 443, "Realm", 0, out, FALSE));
    EXPECT_FALSE(Auth_FindCredentials(nullptr, "http", "h.test", 8080, "Realm", 0, out, FALSE));
}

TEST_F(AuthTest, WithoutAWindowTheAnswerIsNoCredentials)
{
    AuthQuestion_SetWindowHooks(nullptr);
    CredentialRequest *r = Auth_Ask("http", "h", 80, "R", 0, FALSE, nullptr, 0);
    ASSERT_NE(r, nullptr);
    serve();
    BOOL ok = TRUE;
    EXPECT_EQ(Auth_Collect(r, nullptr, &ok), GUIREQUEST_ANSWERED);
    EXPECT_FALSE(ok);
    GUIRequest_Release(&r->cr_Header);
    // The second way to have no window: hooks are set, but the open hook refuses. The question
    // must not stay in the list then, or a later asker could join one that nobody can answer.
    windows.refuse = true;
    AuthWindowHooks hooks{fake_open, fake_close, &windows};
    AuthQuestion_SetWindowHooks(&hooks);
    r = Auth_Ask("http", "h", 80, "R", 0, FALSE, nullptr, 0);
    serve();
    EXPECT_EQ(Auth_Collect(r, nullptr, &ok), GUIREQUEST_ANSWERED);
    EXPECT_FALSE(ok);
    EXPECT_EQ(AuthQuestion_First(), nullptr);
    GUIRequest_Release(&r->cr_Header);
}

TEST_F(AuthTest, ARetryShowsTheFailureAndFTPAsksOnlyForThePassword)
{
    CredentialRequest *retry = Auth_Ask("http", "h", 80, "R", 1, FALSE, nullptr, 0);
    CredentialRequest *ftp = Auth_Ask("ftp", "f", 21, "FTP-Login \"bob\"", 0, TRUE, nullptr, 0);
    serve();
    ASSERT_EQ(windows.shown.size(), 2u);
    EXPECT_EQ(windows.shown[0]->aq_RetryCount, 1u);
    EXPECT_EQ(windows.shown[1]->aq_FTP, 1u);
    AuthQuestion_Answer(windows.shown[1], TRUE, "ignored", "pw", TRUE);
    char out[AUTH_CREDENTIALS_SIZE];
    BOOL ok = FALSE;
    EXPECT_EQ(Auth_Collect(ftp, out, &ok), GUIREQUEST_ANSWERED);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(out, "pw");  // the password itself
    // Nothing is offered again for FTP, and it is never remembered.
    EXPECT_FALSE(Auth_FindCredentials(nullptr, "ftp", "f", 21, "FTP-Login \"bob\"", 0, out, TRUE));
    ASSERT_NE(MinListFirst(&AuthCache_List), nullptr);
    // An entry does exist, but with the remember flag off although the answer asked for it. The
    // cast relies on the list node being the entry's first member.
    EXPECT_EQ(reinterpret_cast<AuthCacheEntry *>(MinListFirst(&AuthCache_List))->ace_Remember, 0u);
    GUIRequest_Release(&ftp->cr_Header);
    GUIRequest_Release(&retry->cr_Header);
}

TEST_F(AuthTest, AQuestionWhoseAskersAllGaveUpIsClosed)
{
    CredentialRequest *one = Auth_Ask("http", "h", 80, "R", 0, FALSE, nullptr, 0);
    CredentialRequest *two = Auth_Ask("http", "h", 80, "R", 0, FALSE, nullptr, 0);
    serve();
    ASSERT_EQ(windows.shown.size(), 1u);
    EXPECT_FALSE(GUIRequest_GiveUp(&one->cr_Header));
    GUIRequest_Release(&one->cr_Header);
    serve();
    EXPECT_EQ(windows.closeRequests, 0);  // the other asker still waits
    ASSERT_EQ(windows.shown.size(), 1u);
    EXPECT_FALSE(GUIRequest_GiveUp(&two->cr_Header));
    GUIRequest_Release(&two->cr_Header);
    serve();
    EXPECT_EQ(windows.closeRequests, 1);
    EXPECT_TRUE(windows.shown.empty());
    EXPECT_EQ(AuthQuestion_First(), nullptr);
}

TEST_F(AuthTest, BlockingAskFromANetworkTask)
{
    // Starts at a value that is neither TRUE nor FALSE. The plain string beside it is read only
    // after join, which orders the two threads.
    std::atomic<int> result{-1};
    std::string answer;
    std::thread asker([&] {
        char out[AUTH_CREDENTIALS_SIZE] = "";
        result = Auth_GetCredentials(nullptr, "http", "h", 80, "R", 0, out, FALSE);
        answer = out;
    });
    // The asker blocks until it is answered, so this task has to do the serving. The loop is
    // bounded: 100 rounds of 100 ms, about ten seconds.
    for (int round = 0; round < 100 && windows.shown.empty(); round++) {
        wait_for(GUIRequest_SignalMask(), 100);
        GUIRequest_Serve();
    }
    ASSERT_EQ(windows.shown.size(), 1u);
    AuthQuestion *q = windows.shown[0];
    windows.shown.clear();
    AuthQuestion_Answer(q, TRUE, "a", "b", FALSE);
    AuthQuestion_Dispose(q);
    asker.join();
    EXPECT_EQ(result.load(), TRUE);
    EXPECT_EQ(answer, "YTpi");
}

TEST_F(AuthTest, CleanupAnswersOpenQuestionsCancel)
{
    CredentialRequest *r = Auth_Ask("http", "h", 80, "R", 0, FALSE, nullptr, 0);
    serve();
    ASSERT_EQ(windows.shown.size(), 1u);
    AuthQuestion_CancelAll();
    BOOL ok = TRUE;
    EXPECT_EQ(Auth_Collect(r, nullptr, &ok), GUIREQUEST_ANSWERED);
    EXPECT_FALSE(ok);
    GUIRequest_Release(&r->cr_Header);
}

TEST_F(AuthTest, AShortRecordOfTheCredentialKindOpensNoWindow)
{
    // Only the common header is allocated, so there are no credential fields behind it to read.
    // The serve has to answer it all the same, or its asker would wait for ever.
    GUIRequest *bare = GUIRequest_New(GUIREQUEST_CREDENTIALS, sizeof(GUIRequest));
    ASSERT_TRUE(GUIRequest_Post(bare, nullptr, 0));
    serve();
    EXPECT_TRUE(windows.shown.empty());
    EXPECT_EQ(GUIRequest_Poll(bare), GUIREQUEST_ANSWERED);
    GUIRequest_Release(bare);
}

TEST_F(AuthTest, TooLongQuestionTextsAreNotPosted)
{
    // A realm of this length is refused rather than cut. A null result means there is nothing to
    // collect or release.
    std::string realm(AUTH_REALM_SIZE, 'r');
    EXPECT_EQ(Auth_Ask("http", "h", 80, realm.c_str(), 0, FALSE, nullptr, 0), nullptr);
    EXPECT_EQ(Auth_Ask(nullptr, "h", 80, "R", 0, FALSE, nullptr, 0), nullptr);
}

}  // namespace

namespace {

TEST(AuthLifecycle, CleanupWithoutOrAfterAStartIsHarmless)
{
    Auth_Cleanup();
    ASSERT_TRUE(Auth_Init());
    // Gives the first cleanup an entry to free; the lookup afterwards must not find it.
    ASSERT_NE(AuthCache_Store("http", "h", 80, "R", "u", "p", TRUE, FALSE), nullptr);
    Auth_Cleanup();
    Auth_Cleanup();
    char out[AUTH_CREDENTIALS_SIZE];
    EXPECT_EQ(AuthCache_Lookup("http", "h", 80, "R", out, FALSE), 0);
    EXPECT_EQ(Auth_Ask("http", "h", 80, "R", 0, FALSE, nullptr, 0), nullptr);  // no port any more
}

}  // namespace
