#pragma once
// A real HTTP peer: nginx from the system (/usr/sbin/nginx), started as an
// ordinary process on free 127.0.0.1 ports with a configuration, documents,
// logs and temporary files of its own in a temporary directory, and stopped
// by its process id (SIGTERM, then SIGKILL) in Stop or the destructor.
//
// What it serves (every server, plain and https, serves the same):
//   /small.txt            SmallText()
//   /large.bin            LargeBody() (a few MB of a known pattern)
//   /sparse-1g.bin        1 GiB of zeros, a sparse file (only with sparseGigabyte)
//   /files/NNNN.txt       SmallFileText(n), n from 0 (only with smallFiles > 0)
//   /auth/secret.txt      SecretText(), Basic auth realm REALM
//   /auth2/secret.txt     the same behind realm OTHER_REALM
//   /redir1               302 to the absolute URL of /small.txt on the same server
//   /chain1 -> /chain2 -> /chain3 -> /small.txt   relative redirects (302, 301, 302)
//   /loop                 302 to itself
//   /cookie               "cookie set\n" with two Set-Cookie headers (COOKIE_*)
//   /echo-cookie          the request's Cookie header, then "\n"
//   /echo-host            the request's Host header, then "\n"
//   /ssi/page.shtml       SSIText() made by server side includes: chunked
// Ranges and If-Modified-Since answers come from nginx for the static files.
//
// Servers: Port() plain http; TlsPort(kind) https with the TestCA
// certificate of that kind (good, expired, wrong host, self-signed).
// The access log records one line a request (AccessLog):
//   connection-number request-number-on-it status bytes "request line"
//   "Authorization" "Range" "If-Modified-Since" "Cookie"
//
// Threads: one thread makes, starts, uses and stops a fixture.

#include <cstddef>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestCA.h"

struct NginxOptions {
    bool https = true;            // the four https servers (makes a TestCA)
    bool sparseGigabyte = false;  // /sparse-1g.bin (benchmarks)
    int smallFiles = 0;           // /files/0000.txt ... (benchmarks)
    std::string extraLocations;   // more location blocks, served by every server
};

class NginxFixture {
public:
    static constexpr const char *USER = "tester";
    static constexpr const char *PASSWORD = "open sesame";
    static constexpr const char *REALM = "Trevane Test";
    static constexpr const char *OTHER_REALM = "Other Realm";
    static constexpr const char *COOKIE_FIRST = "trevane=peer";
    static constexpr const char *COOKIE_SECOND = "second=two";
    static constexpr size_t LARGE_SIZE = 3 * 1024 * 1024 + 4093;  // odd: an end off by one shows
    static constexpr unsigned long long SPARSE_SIZE = 1ull << 30;

    explicit NginxFixture(NginxOptions options = {});
    ~NginxFixture();
    NginxFixture(const NginxFixture &) = delete;
    NginxFixture &operator=(const NginxFixture &) = delete;

    // Writes everything and starts nginx; true once every server accepts
    // links (at most about 10 seconds). Free ports are found by binding port
    // 0; a collision with another program is retried with new ports. False
    // with Error() telling why (among them: nginx or openssl missing).
    [[nodiscard]] bool Start();
    // Stops nginx (also done by the destructor); the directory stays until
    // the destructor.
    void Stop();

    const std::string &Error() const { return error_; }
    int Port() const { return ports_[0]; }
    int TlsPort(TestCA::Kind kind) const { return ports_[1 + kind]; }
    // "http://127.0.0.1:<port>" + path.
    std::string URL(const std::string &path) const;
    // "https://<host>:<port of kind>" + path.
    std::string TlsURL(TestCA::Kind kind, const std::string &path, const std::string &host = "localhost") const;
    const TestCA &CA() const { return ca_; }
    const std::string &Directory() const { return dir_; }
    std::string DocumentRoot() const { return dir_ + "/html"; }
    // The access log up to now: first a request of our own is answered and
    // waited for in the log (at most 5 seconds), so every request answered
    // before is in it too (nginx logs after it has sent an answer, and its
    // one worker logs in order). Our own requests are left out.
    std::string AccessLog() const;
    std::string ErrorLog() const;

    static std::string SmallText();
    static std::string SecretText();
    static std::string LargeBody();
    static std::string SmallFileText(int n);
    static std::string SmallFilePath(int n);  // "/files/0042.txt"
    static std::string SSIText();

private:
    bool write_documents();
    bool write_password_file();
    bool write_configuration();
    bool pick_ports();
    bool wait_until_accepting();

    NginxOptions options_;
    std::string nginx_, dir_, error_;
    TestCA ca_;
    ChildProcess process_;
    int ports_[1 + TestCA::KindCount] = {};
    mutable int syncs_ = 0;
};
