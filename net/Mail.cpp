// The SMTP session of the internal mailer, in a task of its own.

#include "net/Mail.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "core/CatalogStrings.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "core/Time.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "platform/bsdsocket/HostLookup.h"
#include "platform/bsdsocket/Socket.h"
#include "platform/exec/Signal.h"

namespace {

using Clock = std::chrono::steady_clock;
// Runs one SMTP dialogue over a non-blocking socket and wraps it in a worker thread that its owner
// can poll, be woken by, or stop. The message is built before anything connects; then commands and
// replies alternate until one of them fails. Socket waits go through one sliced poll loop, so a
// stop flag and a deadline end them in the same way. A job carries copies of the message and
// settings to the thread and brings back a state and an error text; releasing it joins the thread
// first.
constexpr int SLICE_MS = 100;
constexpr CONST_STRPTR CLOSED_LINK = "(closed link)";

// One session's link: a socket, what was read past the last reply, the
// time limits and the stop flag.
struct Link {
    // -1 means no socket is held. The destructor closes any other value, so code that closes early
    // must put -1 back or the descriptor is closed twice.
    LONG fd = -1;
    std::string pending;
    // A reference, so the settings must outlive the link.
    const MailSettings &settings;
    const std::atomic<bool> *stop;
    Link(const MailSettings &s, const std::atomic<bool> *halt) : settings(s), stop(halt) {}
    ~Link()
    {
        if (fd >= 0)
            CloseSocket(fd);
    }
    bool stopped() const { return stop && stop->load(); }
};

// Waits for the socket until the deadline, in slices so a stop is seen.
bool wait_for(Link &link, short events, Clock::time_point deadline)
{
    // False stands for a stop, a timeout and a failed poll alike; callers cannot tell them apart.
    for (;;) {
        if (link.stopped())
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        struct pollfd p{int(link.fd), events, 0};
        // With 250 ms left, a quiet socket is polled for about 100, 100 and 50 ms, with the stop
        // flag looked at before each.
        int result = ::poll(&p, 1, int(left < SLICE_MS ? left : SLICE_MS));
        // An error or hang-up also makes the result positive; the socket call that follows then
        // meets the failure.
        if (result > 0)
            return true;
        if (result < 0 && errno != EINTR)
            return false;
    }
}

bool send_all(Link &link, const std::string &bytes)
{
    // One deadline covers the whole string, however many sends it takes.
    auto deadline = Clock::now() + std::chrono::milliseconds(link.settings.readTimeoutMs);
    size_t at = 0;
    while (at < bytes.size()) {
        if (!wait_for(link, POLLOUT, deadline))
            return false;
        LONG sent = bsdsocket::send(link.fd, bytes.data() + at, LONG(bytes.size() - at), 0);
        if (sent < 0 && (Errno() == EAGAIN || Errno() == EINTR))
            continue;
        if (sent <= 0)
            return false;
        at += size_t(sent);
    }
    return true;
}

// The next line (CR dropped, cut to MAIL_REPLY_LINE_MAX); FALSE when the
// link ended, failed or the time ran out.
bool read_line(Link &link, Clock::time_point deadline, std::string &line)
{
    for (;;) {
        size_t end = link.pending.find('\n');
        if (end != std::string::npos) {
            line.clear();
            for (size_t i = 0; i < end && line.size() < MAIL_REPLY_LINE_MAX; i++)
                if (link.pending[i] != '\r')
                    line += link.pending[i];
            // Bytes behind the line feed stay for the next call, since one recv may deliver
            // several reply lines.
            link.pending.erase(0, end + 1);
            return true;
        }
        if (link.pending.size() > 64 * 1024)
            link.pending.erase(MAIL_REPLY_LINE_MAX);  // an endless line: keep its start only
        if (!wait_for(link, POLLIN, deadline))
            return false;
        char buffer[4096];
        LONG got = bsdsocket::recv(link.fd, buffer, sizeof buffer, 0);
        if (got < 0 && (Errno() == EAGAIN || Errno() == EINTR))
            continue;
        if (got <= 0)
            return false;
        link.pending.append(buffer, size_t(got));
    }
}

// Outside text as it is shown: every control character (escape codes
// included) becomes "*", so the requester interprets nothing of it.
std::string shown(const std::string &text)
{
    std::string out = text;
    for (char &c : out)
        if (UBYTE(c) < 32)
            c = '*';
    return out;
}

std::string conversation_failed(CONST_STRPTR command, const std::string &reply)
{
    std::string sent = command ? shown(command) : CatalogStrings[MSG_NOTHING];
    std::string said = shown(reply);
    CONST_STRPTR format = CatalogStrings[MSG_CONVERSATION_WITH_MAIL_SERVER];
    // The first pass measures and the second writes. The extra byte is for the terminating zero,
    // which the resize cuts off again; a negative length yields an empty text.
    int length = std::snprintf(nullptr, 0, format, sent.c_str(), said.c_str());
    std::string text(length > 0 ? size_t(length) + 1 : 1, '\0');
    if (length > 0)
        std::snprintf(text.data(), text.size(), format, sent.c_str(), said.c_str());
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Sends the command (nothing when NULL) and reads the reply to its last
// line; TRUE when its code is one of the two. Else FALSE with the text.
bool command(Link &link, CONST_STRPTR text, LONG accepted, LONG alsoAccepted, std::string &error)
{
    // NULL serves where the server speaks unasked: the greeting, and the answer to the finished
    // message.
    if (text && !send_all(link, std::string(text) + "\r\n")) {
        error = conversation_failed(text, CLOSED_LINK);
        return false;
    }
    // Set once for the reply, so the lines of a long one share the limit instead of each renewing
    // it.
    auto deadline = Clock::now() + std::chrono::milliseconds(link.settings.readTimeoutMs);
    std::string line;
    for (ULONG count = 0;; count++) {
        if (count >= MAIL_REPLY_LINES_MAX || !read_line(link, deadline, line)) {
            error = conversation_failed(text, CLOSED_LINK);
            return false;
        }
        // "250-SIZE" announces more lines, "250 OK" is the last. A line under four characters ends
        // the reply too, and testing the size first keeps line[3] in range.
        if (line.size() < 4 || line[3] != '-')
            break;
    }
    // atol stops at the first non-digit, so "250 OK" gives 250; a line without a number gives 0,
    // which matches none of the codes asked for here.
    LONG code = std::atol(line.c_str());
    if (code == accepted || code == alsoAccepted)
        return true;
    error = conversation_failed(text, line);
    return false;
}

bool connect_to(Link &link, std::string &error)
{
    HostLookupResult found;
    if (HostLookup_Resolve(link.settings.server.c_str(), AF_UNSPEC, found) != HOSTLOOKUP_OK || found.addresses.empty()) {
        error = MAIL_HOST_NOT_FOUND;
        return false;
    }
    // Addresses are tried in the order of the lookup, each with the full connect timeout; the
    // first that answers stays in link.fd.
    for (const HostAddress &address : found.addresses) {
        link.fd = bsdsocket::socket(address.family, SOCK_STREAM, 0);
        if (link.fd < 0)
            continue;
        LONG on = 1;
        // Has to come before connect, which would otherwise block past the timeout and the stop
        // flag.
        IoctlSocket(link.fd, FIONBIO, reinterpret_cast<char *>(&on));
        struct sockaddr_storage target{};
        LONG length = HostLookup_ToSockaddr(address, UWORD(link.settings.port), &target);
        if (bsdsocket::connect(link.fd, reinterpret_cast<sockaddr *>(&target), length) == 0)
            return true;
        if (Errno() == EINPROGRESS &&
            wait_for(link, POLLOUT, Clock::now() + std::chrono::milliseconds(link.settings.connectTimeoutMs))) {
            // A refused connection also polls as writable, so the pending socket error decides: 0
            // means connected.
            LONG failure = 0;
            LONG size = sizeof failure;
            if (bsdsocket::getsockopt(link.fd, SOL_SOCKET, SO_ERROR, &failure, &size) == 0 && failure == 0)
                return true;
        }
        CloseSocket(link.fd);
        link.fd = -1;
        if (link.stopped())
            break;
    }
    error = MAIL_CANNOT_CONNECT;
    return false;
}

}  // namespace

MailSettings Mail_Settings()
{
    MailSettings settings;
    std::string server;
    Prefs_CopyString(PREF_NET_SMTPSERVER, "mail", server);
    size_t colon = server.rfind(':');
    // "host:2525" becomes server "host" and port 2525. More than one colon (an IPv6 literal), a
    // colon at the end or a non-digit behind it leaves the text whole and the port at its default.
    if (colon != std::string::npos && colon + 1 < server.size() && server.find(':') == colon &&
        server.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        settings.port = std::atol(server.c_str() + colon + 1);
        server.resize(colon);
    }
    settings.server = server;
    Prefs_CopyString(PREF_NET_EMAIL, "", settings.sender.address);
    Prefs_CopyString(PREF_NET_REALNAME, "", settings.sender.realName);
    Prefs_CopyString(PREF_NET_ORGANIZATION, "", settings.sender.organization);
    // Zero-filled, with one byte held back from gethostname, so a name cut to fit still ends in a
    // zero.
    char host[256] = {};
    settings.heloName = gethostname(host, sizeof host - 1) == 0 && host[0] ? host : "localhost";
    return settings;
}

BOOL Mail_Send(const MailMessage &message, const MailSettings &settings, std::string &error,
               const std::atomic<bool> *stop)
{
    if (settings.sender.address.empty()) {
        error = MAIL_NO_SENDER;
        return FALSE;
    }
    std::string payload;
    std::random_device entropy;
    // Done before connecting, so a bad address or header opens no connection. Success also means
    // both recipient lists parse, which is why their results are ignored below.
    if (!MailMessage_Build(message, settings.sender, Time_Now(), ULONG(entropy()) & 0xffff, payload, error))
        return FALSE;
    std::vector<std::string> recipients, cc;
    (void)MailMessage_Addresses(message.to, recipients);
    (void)MailMessage_Addresses(message.cc, cc);
    recipients.insert(recipients.end(), cc.begin(), cc.end());
    // A space or line break would change the HELO line, so such a name is replaced.
    std::string helo = settings.heloName.find_first_of("\r\n ") == std::string::npos ? settings.heloName : "localhost";

    Link link(settings, stop);
    if (!connect_to(link, error))
        return FALSE;
    bool ok = command(link, nullptr, 220, 220, error) &&
              command(link, ("HELO " + helo).c_str(), 250, 250, error) &&
              command(link, ("MAIL FROM:<" + settings.sender.address + ">").c_str(), 250, 250, error);
    // One refused recipient ends the session before DATA, so the message never goes to just a part
    // of the list.
    for (const std::string &recipient : recipients)
        ok = ok && command(link, ("RCPT TO:<" + recipient + ">").c_str(), 250, 251, error);
    ok = ok && command(link, "DATA", 354, 354, error);
    if (ok && !send_all(link, payload)) {
        error = conversation_failed("(the message)", CLOSED_LINK);
        ok = false;
    }
    // The payload ends with the "." line; its answer tells.
    ok = ok && command(link, nullptr, 250, 250, error);
    // The server has already taken the message, so a failed QUIT must not turn the result into a
    // failure. After an earlier failure no QUIT is sent; the link's destructor closes the socket.
    if (ok) {
        std::string ignored;
        (void)command(link, "QUIT", 221, 221, ignored);
    }
    return ok ? TRUE : FALSE;
}

namespace {

// Takes over the job: when the thread cannot be started the job is deleted here and NULL returned.
MailJob *start_job(MailJob *job)
{
    try {
        job->worker = std::thread([job] {
            std::string error;
            BOOL sent = Mail_Send(job->message, job->settings, error, &job->stop);
            // The text is stored before the atomic state, so whoever reads MAIL_FAILED finds it
            // complete. The wake-up follows the state, so a woken owner sees the final one.
            job->error = error;
            job->state = sent ? MAIL_SENT : MAIL_FAILED;
            if (job->wakeTask && job->wakeSignals)
                Signal(job->wakeTask, job->wakeSignals);
            if (job->notify)
                MethodQueue_Push(job->notify, 1, job->notifyMethod);
        });
    } catch (...) {
        delete job;
        return nullptr;
    }
    return job;
}

MailJob *start(const MailMessage &message, const MailSettings &settings, Task *wakeTask, ULONG wakeSignals,
                Object *notify, IPTR method)
{
    auto *job = new (std::nothrow) MailJob;
    if (!job)
        return nullptr;
    job->message = message;
    job->settings = settings;
    job->wakeTask = wakeTask;
    job->wakeSignals = wakeSignals;
    job->notify = notify;
    job->notifyMethod = method;
    return start_job(job);
}

}  // namespace

MailJob *Mail_Start(const MailMessage &message, const MailSettings &settings, Task *wakeTask, ULONG wakeSignals)
{
    return start(message, settings, wakeTask, wakeSignals, nullptr, 0);
}

MailJob *Mail_Start(const MailMessage &message, const MailSettings &settings, Object *notify, IPTR method)
{
    return start(message, settings, nullptr, 0, notify, method);
}

LONG Mail_Poll(MailJob *job, std::string *error)
{
    // Loaded once, so the state returned and the decision to copy the text agree. The job must not
    // be NULL here, unlike in Mail_Free.
    LONG state = job->state.load();
    if (state == MAIL_FAILED && error)
        *error = job->error;
    return state;
}

void Mail_Free(MailJob *job)
{
    if (!job)
        return;
    // The order matters: the thread uses the job up to its last statement, so it is told to stop
    // and joined before the delete. Destroying a thread object that is still joinable would
    // terminate the program.
    job->stop = true;
    if (job->worker.joinable())
        job->worker.join();
    delete job;
}
