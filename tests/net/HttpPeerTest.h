#pragma once
// The fixture of the HTTP client's end-to-end tests: the network server
// with the real client (Http_Init), the resolver, the question port with
// scripted answers for passwords and certificates, a TLS context that
// trusts a test authority, and a program drawer of its own (its Cache
// drawer holds the disk cache and "Authcache.1").
//
// Answers: a certificate question is answered with certificateAnswer
// (or, with answerCertificates false, not at all: no window can be made);
// a password question with user and password (or "cancel" when user is
// empty). Every question is counted and kept for the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/PrefsGlobals.h"
#include "fixtures/net/TransferOwner.h"
#include "net/Auth.h"
#include "net/AuthCache.h"
#include "net/AuthQuestion.h"
#include "net/CertificateRequest.h"
#include "net/Cookies.h"
#include "net/DiskCache.h"
#include "net/Dns.h"
#include "net/GUIRequest.h"
#include "net/Http.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/tls/TlsContext.h"

namespace http_peer_test {

using namespace transfer_test;

struct PasswordQuestion {
    std::string scheme, server, realm;
    LONG port;
    ULONG retry;
};

struct Answers {
    bool answerCertificates = true;
    LONG certificateAnswer = CERTIFICATE_ANSWER_REJECT;
    std::vector<std::string> certificateServers;  // one a question
    std::string user, password;
    bool remember = true;
    std::vector<PasswordQuestion> passwords;      // one a question
    std::vector<AuthQuestion *> waiting;          // asked, not answered yet
};

inline Answers *g_answers = nullptr;

inline BOOL open_certificate_question(GUIRequest *request, APTR)
{
    auto *question = reinterpret_cast<CertificateRequest *>(request);
    g_answers->certificateServers.push_back(question->crq_Server);
    if (!g_answers->answerCertificates)
        return FALSE;
    question->crq_Answer = g_answers->certificateAnswer;
    GUIRequest_Reply(request);
    return TRUE;
}

inline BOOL open_password_question(AuthQuestion *question, APTR)
{
    g_answers->passwords.push_back(
        {question->aq_Scheme, question->aq_Server, question->aq_Realm, question->aq_Port, question->aq_RetryCount});
    g_answers->waiting.push_back(question);
    return TRUE;
}

inline void close_password_question(AuthQuestion *question, APTR)
{
    AuthQuestion_Answer(question, FALSE, "", "", FALSE);
}

class HttpPeerTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        NetServer_Stop();
        // The copies of the settings outlive the store: another test's cache
        // drawer (removed by now) or a disk cache of 0 must not hold here.
        Prefs_CacheGlobals();
        char pattern[] = "/tmp/trevane-progdir-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::filesystem::create_directories(dir_ + "/Cache");
        std::filesystem::create_directories(dir_ + "/Certificates");
        programDir_ = Lock(dir_.c_str(), SHARED_LOCK);
        ASSERT_NE(programDir_, BPTR(0));
        oldProgramDir_ = SetProgramDir(programDir_);
        g_answers = &answers_;
        Cookies_Init();
        ASSERT_TRUE(Dns_Init());
        ASSERT_TRUE(DiskCache_CreatePool());
        ASSERT_TRUE(Auth_Init());
        // The key beside the settings, in our drawer (other tests point it
        // elsewhere).
        AuthCache_SetKeyFile("PROGDIR:Trevane.key");
        GUIRequestHandler certificates = {open_certificate_question, nullptr, nullptr};
        GUIRequest_SetHandler(GUIREQUEST_CERTIFICATE, &certificates);
        AuthWindowHooks hooks = {open_password_question, close_password_question, nullptr};
        AuthQuestion_SetWindowHooks(&hooks);
        // The proxy login and its count hold for the session: each test
        // starts without one, whatever ran before.
        Http_ClearProxyCredentials();
        Http_Init();
        ASSERT_TRUE(NetServer_Start());
    }

    void TearDown() override
    {
        NetServer_Stop();
        for (AuthQuestion *question : answers_.waiting)
            AuthQuestion_Dispose(question);
        answers_.waiting.clear();
        AuthQuestion_SetWindowHooks(nullptr);
        Http_SetTlsContext(nullptr);
        Http_Cleanup();
        Http_ClearProxyCredentials();
        if (tls_)
            Tls_DeleteContext(tls_);
        Auth_Cleanup();
        DiskCache_Shutdown();
        DiskCache_DeletePool();
        Dns_Cleanup();
        Cookies_Free();
        g_answers = nullptr;
        SetProgramDir(oldProgramDir_);
        UnLock(programDir_);
        TransferTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Trust the given authority file (copied into a drawer of our own)
    // from now on: a new context for the client. Before any https transfer.
    void TrustAuthority(const std::string &caFile)
    {
        std::filesystem::copy_file(caFile, dir_ + "/Certificates/test-ca.pem",
                                   std::filesystem::copy_options::overwrite_existing);
        TlsContextOptions options;
        std::string drawer = dir_ + "/Certificates";
        options.certificateDrawer = drawer.c_str();
        NetServer_Stop();
        Http_SetTlsContext(nullptr);
        if (tls_)
            Tls_DeleteContext(tls_);
        tls_ = Tls_CreateContext(&options);
        ASSERT_NE(tls_, nullptr);
        ASSERT_EQ(Tls_DrawerCertificateCount(tls_), 1u);
        Http_SetTlsContext(tls_);
        ASSERT_TRUE(NetServer_Start());
    }

    // Dispatches the method queue and serves the questions until done()
    // holds or the time is up.
    bool Serve(const std::function<bool()> &done, int milliseconds = 15000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            MethodQueue_Dispatch();
            GUIRequest_Serve();
            answer_passwords();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            ULONG signals = SIGBREAKF_CTRL_E | GUIRequest_SignalMask();
            Exec_WaitSignalsAndFds(&signals, nullptr, 0, 10);
        }
    }

    // Opens url and serves until its owner heard Done.
    Owner &Fetch(const std::string &url, ULONG flags = 0, ULONG timeout = 0, Answer answer = Answer::Complete)
    {
        Owner &owner = NewOwner(answer);
        NetRequest *request = NetRequest_Open(url.c_str(), nullptr, owner.object, nullptr, nullptr, timeout, flags);
        EXPECT_NE(request, nullptr) << url;
        EXPECT_TRUE(Serve([&] { return owner.done(); })) << url << " did not end";
        return owner;
    }

    // Every file under the cache drawer that holds a document (the index
    // and the credential file are not documents).
    std::vector<std::string> CachedFiles() const
    {
        std::vector<std::string> files;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(dir_ + "/Cache")) {
            std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name.rfind("Global", 0) != 0 && name.rfind("Authcache", 0) != 0)
                files.push_back(entry.path().string());
        }
        return files;
    }

    bool Cached(const std::string &url) const
    {
        DiskCacheHit hit{};
        BOOL found = DiskCache_Lookup(url.c_str(), &hit);
        if (found)
            DiskCache_ReleaseHit(&hit);
        return found;
    }

    Answers answers_;
    std::string dir_;

private:
    void answer_passwords()
    {
        for (AuthQuestion *question : answers_.waiting) {
            if (!question->aq_Answered)
                AuthQuestion_Answer(question, !answers_.user.empty(), answers_.user.c_str(),
                                    answers_.password.c_str(), answers_.remember);
        }
    }

    BPTR programDir_ = 0, oldProgramDir_ = 0;
    TlsContext *tls_ = nullptr;
};

}  // namespace http_peer_test
