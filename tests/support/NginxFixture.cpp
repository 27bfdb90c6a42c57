/*
 * Runs a real nginx whose documents, configuration and logs live in one temporary directory. The
 * first Start makes the directory, the documents, the password file and, for https, the
 * certificates; each attempt then picks ports, writes the configuration for them, launches nginx
 * and waits until every port takes links. The configuration, the wait and the URLs share ports_,
 * where index 0 is plain http and 1 + kind is https. The static text functions give both the
 * contents written to disk and the values to compare answers with. Stop ends only the process; the
 * destructor removes the directory afterwards.
 */
#include "tests/support/NginxFixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "tests/support/LoopbackPort.h"

namespace {

// Only a port taken by another program leads to a further attempt; other failures end Start at
// once.
constexpr int START_ATTEMPTS = 5;
// One limit for all servers of an attempt together, counted anew for each attempt.
constexpr int ACCEPT_WAIT_MS = 10000;

// The directive that keeps the workers under our own ids: a master started
// by root would otherwise hand them to "nobody", who cannot read the 0700
// directory. Without root rights nginx cannot change ids at all.
std::string user_directive()
{
    if (geteuid() != 0)
        return "";
    // getpwuid_r and getgrgid_r put the strings that pw and gr point to into the buffers given, so
    // each buffer must live until its names have been copied.
    char buffer[4096];
    passwd pw{}, *user = nullptr;
    group gr{}, *grp = nullptr;
    if (getpwuid_r(geteuid(), &pw, buffer, sizeof buffer, &user) != 0 || !user)
        return "";
    std::string name = user->pw_name;
    char groupBuffer[4096];
    // Without a group name the directive names the user alone, and nginx then takes the group of
    // the same name.
    if (getgrgid_r(getegid(), &gr, groupBuffer, sizeof groupBuffer, &grp) != 0 || !grp)
        return "user " + name + ";\n";
    return "user " + name + " " + grp->gr_name + ";\n";
}

// The file the SSI page includes twice: big enough for several chunks.
std::string ssi_part()
{
    // The numbers have one to three digits, so the part is 600 * 15 + 1690 = 10690 bytes, and the
    // page carries it twice.
    std::string part;
    for (int i = 0; i < 600; i++)
        part += "included line " + std::to_string(i) + "\n";
    return part;
}

std::string four_digits(int n)
{
    char text[16];
    // Pads but does not cut: 42 gives "0042" and 12345 stays "12345".
    std::snprintf(text, sizeof text, "%04d", n);
    return text;
}

}  // namespace

NginxFixture::NginxFixture(NginxOptions options) : options_(options) {}

NginxFixture::~NginxFixture()
{
    // nginx must be gone before its directory is removed, as it still writes logs there. The
    // error_code form keeps a failed removal from throwing out of the destructor.
    Stop();
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

std::string NginxFixture::SmallText()
{
    return "A small text file served by the test peer.\n";
}

std::string NginxFixture::SecretText()
{
    return "Only for those who know the password.\n";
}

std::string NginxFixture::LargeBody()
{
    // 3145728 + 4093 = 3149821 bytes, the same on every call, so a test can compare an answer with
    // a fresh copy. Byte 0 is 0 and byte 1 is 187, the low eight bits of 2654435761 >> 13.
    std::string body(LARGE_SIZE, '\0');
    // Each byte depends on its position, so a lost, doubled or moved block
    // of any size shows.
    for (size_t i = 0; i < LARGE_SIZE; i++)
        body[i] = char(((i * 2654435761u) >> 13) ^ (i >> 11));
    return body;
}

std::string NginxFixture::SmallFileText(int n)
{
    return "Small file number " + std::to_string(n) + " of the keep-alive run.\n";
}

std::string NginxFixture::SmallFilePath(int n)
{
    return "/files/" + four_digits(n) + ".txt";
}

// The text the SSI page gives: the parts joined, the directive gone.
std::string NginxFixture::SSIText()
{
    std::string part = ssi_part();
    // Must be kept in step with page.shtml in write_documents. There each directive is followed
    // directly by the next tag, since the part ends with a line break of its own.
    return "<html><body><p>before</p>\n" + part + "<p>between</p>\n" + part + "<p>after</p></body></html>\n";
}

std::string NginxFixture::URL(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(Port()) + path;
}

std::string NginxFixture::TlsURL(TestCA::Kind kind, const std::string &path, const std::string &host) const
{
    // The port decides which certificate the server shows; the host is the name a client checks it
    // against.
    return "https://" + host + ":" + std::to_string(TlsPort(kind)) + path;
}

std::string NginxFixture::AccessLog() const
{
    // A new number for each call, so a line left by an earlier call cannot end the wait below too
    // soon.
    std::string marker = "/small.txt?log-sync-" + std::to_string(++syncs_);
    std::string path = dir_ + "/logs/access.log";
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        // With HTTP/1.0 and no keep-alive asked for, nginx closes the link after the answer, which
        // ends the recv loop below.
        std::string request = "GET " + marker + " HTTP/1.0\r\n\r\n";
        (void)!send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        // Limits each recv, so a server that goes silent cannot hold the call for ever.
        timeval limit = {5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char buffer[4096];
        while (recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
    }
    if (fd >= 0)
        close(fd);
    std::string text;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        text = ChildProcess_ReadFile(path);
        // The space after the marker ends its number: log-sync-1 is not found in the line of
        // log-sync-12. If the line does not come within five seconds, the text read last is used
        // as it is.
        if (text.find(marker + " ") != std::string::npos || std::chrono::steady_clock::now() > end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Without the lines of our own requests.
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        size_t next = text.find('\n', at);
        // Start of the following line, or the end of the text when the last line has no line break
        // yet.
        next = next == std::string::npos ? text.size() : next + 1;
        // The search runs on past this line, so a hit at or after next belongs to a later line,
        // and no hit gives npos, which is larger still. For a line from 0 to 79 next is 80: a hit
        // at 95 keeps the line, one at 20 drops it.
        if (text.find("/small.txt?log-sync-", at) >= next)
            out.append(text, at, next - at);
        at = next;
    }
    return out;
}

std::string NginxFixture::ErrorLog() const
{
    return ChildProcess_ReadFile(dir_ + "/logs/error.log");
}

bool NginxFixture::write_documents()
{
    namespace fs = std::filesystem;
    std::error_code failed;
    std::string root = DocumentRoot();
    for (const char *sub : {"/html/auth", "/html/auth2", "/html/ssi", "/html/files", "/logs", "/tmp"})
        fs::create_directories(dir_ + sub, failed);
    if (failed) {
        error_ = "cannot make the document drawers: " + failed.message();
        return false;
    }
    // The chain stops at the first file that cannot be written, and ok then keeps the later steps
    // from running.
    bool ok = ChildProcess_WriteFile(root + "/small.txt", SmallText()) &&
              ChildProcess_WriteFile(root + "/large.bin", LargeBody()) &&
              ChildProcess_WriteFile(root + "/auth/secret.txt", SecretText()) &&
              ChildProcess_WriteFile(root + "/auth2/secret.txt", SecretText()) &&
              ChildProcess_WriteFile(root + "/ssi/part.txt", ssi_part()) &&
              ChildProcess_WriteFile(root + "/ssi/page.shtml",
                                     "<html><body><p>before</p>\n<!--# include file=\"part.txt\" --><p>between</p>\n"
                                     "<!--# include file=\"part.txt\" --><p>after</p></body></html>\n");
    for (int i = 0; ok && i < options_.smallFiles; i++)
        ok = ChildProcess_WriteFile(root + SmallFilePath(i), SmallFileText(i));
    if (ok && options_.sparseGigabyte) {
        int fd = open((root + "/sparse-1g.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // ftruncate sets the length without writing data, so the file reads as zeros and takes
        // almost no disk space.
        ok = fd >= 0 && ftruncate(fd, off_t(SPARSE_SIZE)) == 0;
        if (fd >= 0)
            close(fd);
    }
    if (!ok)
        error_ = "cannot write the documents in " + root;
    return ok;
}

bool NginxFixture::write_password_file()
{
    std::string openssl = ChildProcess_Find("openssl");
    if (openssl.empty()) {
        error_ = "no openssl program (install the packages of scripts/packages/peers.txt)";
        return false;
    }
    std::string out = dir_ + "/passwd.out";
    if (ChildProcess_Run({openssl, "passwd", "-apr1", PASSWORD}, 10000, out) != 0) {
        error_ = "openssl passwd failed: " + ChildProcess_ReadFile(out);
        return false;
    }
    std::string hash = ChildProcess_ReadFile(out);
    // The line break openssl prints after the hash must go, as the entry below adds its own.
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r'))
        hash.pop_back();
    // rfind from position 0 tests the start of the text only, so output that is not an apr1 hash
    // is refused even when openssl ended with 0.
    if (hash.rfind("$apr1$", 0) != 0) {
        error_ = "openssl passwd gave no hash: " + hash;
        return false;
    }
    return ChildProcess_WriteFile(dir_ + "/htpasswd", std::string(USER) + ":" + hash + "\n");
}

bool NginxFixture::write_configuration()
{
    const std::string &d = dir_;
    // Kept in a file of its own that every server block includes, so all of them serve the same.
    // nginx fills in $scheme and $server_port for each request, which lets one /redir1 line point
    // back to whichever server was asked. The doubled backslash writes \n into the file, and nginx
    // turns that into a line break inside its quoted string.
    std::string locations =
        "root " + DocumentRoot() + ";\n"
        "location /auth/ { auth_basic \"" + REALM + "\"; auth_basic_user_file " + d + "/htpasswd; }\n"
        "location /auth2/ { auth_basic \"" + OTHER_REALM + "\"; auth_basic_user_file " + d + "/htpasswd; }\n"
        "location = /redir1 { return 302 $scheme://127.0.0.1:$server_port/small.txt; }\n"
        "location = /chain1 { return 302 /chain2; }\n"
        "location = /chain2 { return 301 /chain3; }\n"
        "location = /chain3 { return 302 /small.txt; }\n"
        "location = /loop { return 302 /loop; }\n"
        "location = /cookie { default_type text/plain;\n"
        "  add_header Set-Cookie \"" + COOKIE_FIRST + "; Path=/\";\n"
        "  add_header Set-Cookie \"" + COOKIE_SECOND + "; Path=/; Max-Age=3600\";\n"
        "  return 200 \"cookie set\\n\"; }\n"
        "location = /echo-cookie { default_type text/plain; return 200 \"$http_cookie\\n\"; }\n"
        "location = /echo-host { default_type text/plain; return 200 \"$http_host\\n\"; }\n"
        "location /ssi/ { ssi on; }\n" +
        options_.extraLocations;
    if (!ChildProcess_WriteFile(d + "/locations.conf", locations))
        return false;

    // The temporary paths lie in the fixture's directory because the built-in ones may not be
    // writable for an ordinary user. One worker keeps the log in order, which AccessLog relies on.
    // The high keepalive_requests lets a long run stay on one link, and absolute_redirect off
    // leaves the Location of the /chain and /loop answers relative, as written.
    std::string conf = user_directive() +
        "worker_processes 1;\n"
        "events { worker_connections 512; }\n"
        "http {\n"
        "  types { text/plain txt; text/html html shtml; application/octet-stream bin; }\n"
        "  default_type application/octet-stream;\n"
        "  log_format trevane '$connection $connection_requests $status $body_bytes_sent \"$request\" "
        "\"$http_authorization\" \"$http_range\" \"$http_if_modified_since\" \"$http_cookie\"';\n"
        "  access_log " + d + "/logs/access.log trevane;\n"
        "  client_body_temp_path " + d + "/tmp/body;\n"
        "  proxy_temp_path " + d + "/tmp/proxy;\n"
        "  fastcgi_temp_path " + d + "/tmp/fastcgi;\n"
        "  uwsgi_temp_path " + d + "/tmp/uwsgi;\n"
        "  scgi_temp_path " + d + "/tmp/scgi;\n"
        "  sendfile on;\n"
        "  keepalive_timeout 30s;\n"
        "  keepalive_requests 100000;\n"
        "  server_tokens off;\n"
        "  absolute_redirect off;\n"
        // A client's date of its own copy is later than the file's: 304 too.
        "  if_modified_since before;\n"
        "  server { listen 127.0.0.1:" + std::to_string(ports_[0]) + "; include " + d + "/locations.conf; }\n";
    if (options_.https) {
        for (int kind = 0; kind < TestCA::KindCount; kind++) {
            // The paths come from ca_, so Start must have run ca_.Make before this.
            const TestCA::Pair &pair = ca_.Server(TestCA::Kind(kind));
            // The index 1 + kind must match TlsPort, or a test would meet the certificate of
            // another kind.
            conf += "  server { listen 127.0.0.1:" + std::to_string(ports_[1 + kind]) + " ssl;\n"
                    "    ssl_certificate " + pair.certificate + ";\n"
                    "    ssl_certificate_key " + pair.key + ";\n"
                    "    ssl_protocols TLSv1.2 TLSv1.3;\n"
                    "    include " + d + "/locations.conf; }\n";
        }
    }
    conf += "}\n";
    return ChildProcess_WriteFile(d + "/nginx.conf", conf);
}

// Free ports now; another program may still take one before nginx binds
// it, which Start sees and retries.
bool NginxFixture::pick_ports()
{
    int count = options_.https ? 1 + TestCA::KindCount : 1;
    int fds[1 + TestCA::KindCount];
    bool ok = true;
    // A failure does not leave the loop, so every fds[i] has a value when the closing loop below
    // tests it.
    for (int i = 0; i < count; i++) {
        fds[i] = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fds[i] < 0 || bind(fds[i], reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            getsockname(fds[i], reinterpret_cast<sockaddr *>(&address), &length) != 0)
            ok = false;
        else
            ports_[i] = ntohs(address.sin_port);
    }
    // The sockets are closed only after all ports are chosen: while one is still bound the kernel
    // does not give its port out again, so the servers get different ports.
    for (int i = 0; i < count; i++)
        if (fds[i] >= 0)
            close(fds[i]);
    return ok;
}

bool NginxFixture::wait_until_accepting()
{
    int count = options_.https ? 1 + TestCA::KindCount : 1;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ACCEPT_WAIT_MS);
    int ready = 0;
    while (ready < count) {
        // A process that ended, for instance over a bad configuration, ends the wait at once
        // instead of using up the whole time.
        if (!process_.Running())
            return false;
        // Servers are tried in the order of ports_. One that takes a link is not asked again, and
        // the next is tried without a pause.
        if (LoopbackPort_Accepts(ports_[ready])) {
            ready++;
            continue;
        }
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool NginxFixture::Start()
{
    nginx_ = ChildProcess_Find("nginx");
    if (nginx_.empty()) {
        error_ = "no nginx program (install the packages of scripts/packages/peers.txt)";
        return false;
    }
    // Made once: a Start after a Stop finds dir_ set and goes straight to the ports and the
    // configuration.
    if (dir_.empty()) {
        // mkdtemp writes the chosen name over the X letters, so this must be an array of our own
        // and not a pointer to a literal.
        char pattern[] = "/tmp/trevane-nginx-XXXXXX";
        if (!mkdtemp(pattern)) {
            error_ = "cannot make a temporary directory";
            return false;
        }
        dir_ = pattern;
        if (!write_documents() || !write_password_file())
            return false;
        if (options_.https && !ca_.Make()) {
            error_ = ca_.Error();
            return false;
        }
    }
    std::string errorLog = dir_ + "/logs/error.log";
    for (int attempt = 0; attempt < START_ATTEMPTS; attempt++) {
        if (!pick_ports() || !write_configuration()) {
            error_ = "cannot pick ports or write the configuration";
            return false;
        }
        // The logs of an earlier attempt must go, or an old "Address already in use" would be
        // taken for the reason of this failure. The access log is kept.
        std::error_code ignored;
        std::filesystem::remove(errorLog, ignored);
        std::filesystem::remove(dir_ + "/logs/nginx.out", ignored);
        // With daemon off nginx stays the process that was started, so process_ watches and stops
        // the real master and not a parent that has already ended.
        std::string globals = "daemon off; pid " + dir_ + "/nginx.pid; error_log " + errorLog + " info;";
        if (!process_.Start({nginx_, "-p", dir_ + "/", "-c", dir_ + "/nginx.conf", "-e", errorLog, "-g", globals},
                            dir_ + "/logs/nginx.out")) {
            error_ = "cannot start " + nginx_;
            return false;
        }
        if (wait_until_accepting())
            return true;
        // Stopped before the logs are read and before the next attempt, which writes the same
        // configuration, pid and log files.
        process_.Stop();
        std::string log = ErrorLog() + ChildProcess_ReadFile(dir_ + "/logs/nginx.out");
        if (log.find("Address already in use") == std::string::npos) {
            error_ = "nginx did not come up: " + log;
            return false;
        }
    }
    error_ = "nginx found no free ports in " + std::to_string(START_ATTEMPTS) + " attempts";
    return false;
}

// The directory and its logs stay, so ErrorLog can still be read afterwards.
void NginxFixture::Stop()
{
    process_.Stop();
}
