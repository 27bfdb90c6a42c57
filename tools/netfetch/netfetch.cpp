// netfetch [-o DIR | -n] [-c DRAWER] [-s FILE] [-l LINKS] [-t SECONDS] URL...:
// fetches URLs through the
// transfer request API as a browser object would (owner object in the main
// task, notifications through the method queue), follows redirects as the
// browser does (at most 20, never from the network to a local URL) and
// prints one line per URL: the URL, "ok" or "failed", the MIME type, the
// length in bytes and the milliseconds from open to done, tab-separated, in
// the order given. A failure's text follows on a line of its own, indented.
// Documents are kept in memory, as a browser window keeps them; with -o each
// is saved instead, as it arrives, to DIR under the last name of its URL's
// path; with -n each is discarded as it arrives (saved to /dev/null). The
// program's settings file is read when there is one (-s names another);
// -l sets the most links open at once, -t the seconds a link may stay
// silent. Exit code: 0 when every URL was fetched, 5 when one failed, 10
// for a bad command line, 20 when the network server could not start. The
// harness of the network benchmarks.

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "core/PrefsFile.h"
#include "core/PrefsGlobals.h"
#include "core/Timer.h"
#include "include/NetIds.h"
#include "include/PrefIds.h"
#include "net/Dns.h"
#include "net/Ftp.h"
#include "net/Http.h"
#include "net/NetRequest.h"
#include "net/NetServer.h"
#include "net/URL.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Object.h"
#include "platform/tls/TlsContext.h"

namespace {

using Clock = std::chrono::steady_clock;

// Transfers end only by their peer, an owner's time-out or an abort; this
// bound keeps one hanging URL from holding the run for ever.
constexpr int RUN_LIMIT_SECONDS = 300;

struct Fetch {
    std::string url;      // as given
    std::string current;  // the URL of the hop in flight
    ULONG hops = 0;
    NetRequest *request = nullptr;
    Object *owner = nullptr;
    Clock::time_point start;
    double milliseconds = 0;
    bool done = false;
    bool follow = false;  // the last answer named a URL to go on with
    LONG state = 0;
    std::string mime, errorText;
    std::string path;  // the file the document is saved to (-o), "" when none
    ULONG length = 0;
};

struct OwnerData {
    Fetch *fetch;
};

// Where documents go: the owner's memory, files in g_outDir, or nowhere.
enum class Keep { Memory, Files, Discard };
Keep g_keep = Keep::Memory;
std::string g_outDir;
ULONG g_timeout = 0;  // seconds a link may stay silent; 0: no limit of ours
// What the main loop has to do: fetches that ended, and those whose next
// hop is due (a run of thousands of URLs does not look at each every turn).
size_t g_done = 0;
std::vector<Fetch *> g_hops;

std::string file_name(const std::string &url);

// A new file in g_outDir for url, never one already there (a number goes
// behind the name). The path, or "" when none could be made.
std::string new_file(const std::string &url)
{
    std::string base = g_outDir + "/" + file_name(url);
    std::string path = base;
    for (int n = 1; n < 1000; n++) {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        if (errno != EEXIST)
            return "";
        path = base + "." + std::to_string(n);
    }
    return "";
}

// The owner's decision: a redirect's own page is read into memory (it is
// followed, not kept); a document goes where -o or -n sends it.
void decide(Fetch *fetch, NetRequest *request)
{
    CONST_STRPTR final = NetRequest_GetFinalURL(request);
    // A redirect to the URL itself is a hop like any other: a server that
    // always answers so ends at the bound of the chain.
    bool hop = final && Http_JudgeRedirect(fetch->current.c_str(), final, fetch->hops) == HTTP_REDIRECT_FOLLOW;
    if (hop || g_keep == Keep::Memory) {
        NetRequest_Complete(request);
        return;
    }
    if (g_keep == Keep::Discard) {
        NetRequest_SaveToFile(request, "/dev/null", 0);
        return;
    }
    fetch->path = new_file(final ? final : fetch->current);
    if (fetch->path.empty()) {
        fetch->errorText = "could not make the file";
        NetRequest_Close(request);
        fetch->request = nullptr;
        fetch->state = -1;
        fetch->done = true;
        g_done++;
        return;
    }
    NetRequest_SaveToFile(request, fetch->path.c_str(), 0);
}

IPTR owner_dispatch(IClass *cl, Object *obj, Msg msg)
{
    Fetch *fetch = static_cast<OwnerData *>(INST_DATA(cl, obj))->fetch;
    auto *m = reinterpret_cast<TransferMsg *>(msg);
    switch (msg->MethodID) {
    case MM_Transfer_Answered:
        decide(fetch, m->request);
        return 0;
    case MM_Transfer_Progress:
        return 0;
    case MM_Transfer_Done: {
        fetch->state = NetRequest_GetState(m->request);
        fetch->mime = NetRequest_GetMimeType(m->request);
        fetch->errorText = NetRequest_GetErrorText(m->request);
        fetch->length = NetRequest_GetReceived(m->request);
        CONST_STRPTR final = NetRequest_GetFinalURL(m->request);
        std::string target = final ? final : "";
        NetRequest_Close(m->request);
        fetch->request = nullptr;
        fetch->follow = false;
        if (!target.empty()) {
            switch (Http_JudgeRedirect(fetch->current.c_str(), target.c_str(), fetch->hops)) {
            case HTTP_REDIRECT_FOLLOW:
                fetch->current = target;
                fetch->hops++;
                fetch->follow = true;
                g_hops.push_back(fetch);
                return 0;
            case HTTP_REDIRECT_TOO_MANY:
                fetch->state = -1;
                fetch->errorText = "too many redirects";
                break;
            case HTTP_REDIRECT_LOCAL:
                fetch->state = -1;
                fetch->errorText = "redirect to a local URL refused";
                break;
            }
        }
        // A failed document, or the last page of a chain that failed,
        // leaves no file behind.
        if (fetch->state != 1 && !fetch->path.empty()) {
            std::remove(fetch->path.c_str());
            fetch->path.clear();
        }
        fetch->milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - fetch->start).count();
        fetch->done = true;
        g_done++;
        return 0;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

void open_hop(Fetch &fetch)
{
    fetch.request = NetRequest_Open(fetch.current.c_str(), nullptr, fetch.owner, nullptr, nullptr, g_timeout, 0);
    if (!fetch.request) {
        fetch.done = true;
        fetch.state = -1;
        fetch.errorText = "could not open the request";
        g_done++;
    }
}

// The file name for a URL: the last segment of its path, made plain (no
// "/", no "..", no control characters); "index.html" when there is none.
std::string file_name(const std::string &url)
{
    std::string copy = url;
    URLParts parts{};
    URL_Parse(copy.data(), &parts);
    std::string path = parts.path ? parts.path : "";
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string plain;
    for (char c : name)
        if (UBYTE(c) >= 0x20 && c != 0x7f && c != '\\' && c != ':')
            plain += c;
    if (plain.empty() || plain == "." || plain == "..")
        plain = "index.html";
    return plain;
}

void usage()
{
    std::fprintf(stderr, "usage: netfetch [-o DIR | -n] [-c CERTDRAWER] [-s SETTINGS] [-l LINKS] [-t SECONDS] URL...\n");
}

// A whole number from min to max, or -1.
long number_of(const char *text, long min, long max)
{
    char *end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && !*end && value >= min && value <= max ? value : -1;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string outDir, drawer, settings;
    std::vector<std::string> urls;
    bool discard = false;
    long links = 0;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if ((arg == "-o" || arg == "-c" || arg == "-s") && i + 1 < argc) {
            (arg == "-o" ? outDir : arg == "-c" ? drawer : settings) = argv[++i];
        } else if ((arg == "-l" || arg == "-t") && i + 1 < argc) {
            long value = number_of(argv[++i], arg == "-l" ? 1 : 0, arg == "-l" ? 64 : 86400);
            if (value < 0) {
                std::fprintf(stderr, "netfetch: %s wants a number (%s)\n", arg.c_str(),
                             arg == "-l" ? "1 to 64 links" : "0 to 86400 seconds");
                return 10;
            }
            if (arg == "-l")
                links = value;
            else
                g_timeout = ULONG(value);
        } else if (arg == "-n") {
            discard = true;
        } else if (!arg.empty() && arg[0] == '-') {
            usage();
            return 10;
        } else {
            urls.push_back(arg);
        }
    }
    if (urls.empty() || (discard && !outDir.empty())) {
        usage();
        return 10;
    }
    if (discard)
        g_keep = Keep::Discard;
    if (!outDir.empty()) {
        struct stat info{};
        if (stat(outDir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            std::fprintf(stderr, "netfetch: %s is no directory\n", outDir.c_str());
            return 10;
        }
        g_keep = Keep::Files;
        g_outDir = outDir;
    }
    Exec_Init("netfetch");
    if (!MethodQueue_Init() || !Prefs_Init() || !Timer_Open() || !Dns_Init()) {
        std::fprintf(stderr, "netfetch: the network server did not start\n");
        return 20;
    }
    // The user's settings (link count, proxies, identity, languages) as
    // the browser would use them; the file is only read, never written.
    bool named = !settings.empty();
    if (!named)
        settings = PREFS_FILE_DEFAULT_PATH;
    LONG read = Prefs_ReadFile(settings.c_str());
    if (read == PREFS_READ_DAMAGED || read == PREFS_READ_NOT_PREFS || (named && read != PREFS_READ_OK)) {
        std::fprintf(stderr, "netfetch: the settings file %s %s\n", settings.c_str(),
                     read == PREFS_READ_CANNOT_OPEN ? "cannot be read"
                     : read == PREFS_READ_NOT_PREFS ? "is no settings file"
                                                    : "is damaged (the settings before the damage hold)");
        if (named && read != PREFS_READ_DAMAGED)
            return 10;
    }
    if (links)
        (void)Prefs_SetInt(PREF_NET_MAXCONNECTIONS, LONG(links));
    // Every run fetches from the servers: no disk cache is read or written.
    (void)Prefs_SetInt(PREF_CACHE_DISKSIZE, 0);
    Prefs_CacheGlobals();
    TlsContext *context = nullptr;
    if (!drawer.empty()) {
        TlsContextOptions options;
        options.certificateDrawer = drawer.c_str();
        context = Tls_CreateContext(&options);
        Http_SetTlsContext(context);
    }
    Http_Init();
    Ftp_Init();
    if (!NetServer_Start()) {
        std::fprintf(stderr, "netfetch: the network server did not start\n");
        return 20;
    }
    IClass *cl = MakeClass(nullptr, ROOTCLASS, nullptr, sizeof(OwnerData), 0);
    SetClassDispatcher(cl, owner_dispatch);

    std::vector<Fetch> fetches(urls.size());
    for (size_t i = 0; i < fetches.size(); i++) {
        Fetch &fetch = fetches[i];
        fetch.url = fetch.current = urls[i];
        fetch.owner = NewObject(cl, nullptr, TAG_DONE);
        static_cast<OwnerData *>(INST_DATA(cl, fetch.owner))->fetch = &fetch;
        fetch.start = Clock::now();
        open_hop(fetch);
    }

    auto end = Clock::now() + std::chrono::seconds(RUN_LIMIT_SECONDS);
    for (;;) {
        MethodQueue_Dispatch();
        std::vector<Fetch *> hops;
        hops.swap(g_hops);
        for (Fetch *fetch : hops) {
            fetch->follow = false;
            open_hop(*fetch);
        }
        if ((g_done == fetches.size() && g_hops.empty()) || Clock::now() > end)
            break;
        ULONG signals = SIGBREAKF_CTRL_E | SIGBREAKF_CTRL_C;
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 100);
        if (signals & SIGBREAKF_CTRL_C)
            break;
    }

    int result = 0;
    for (Fetch &fetch : fetches) {
        if (!fetch.done) {
            NetRequest_Close(fetch.request);
            fetch.state = -1;
            fetch.errorText = "not done in time";
            if (!fetch.path.empty())
                std::remove(fetch.path.c_str());
        }
        std::printf("%s\t%s\t%s\t%lu\t%.1f\n", fetch.url.c_str(), fetch.state == 1 ? "ok" : "failed",
                    fetch.mime.empty() ? "-" : fetch.mime.c_str(), (unsigned long)fetch.length, fetch.milliseconds);
        // A failure's text, or the text of a server's error page that was
        // still delivered ("Server returned: ...").
        if (fetch.state != 1 || !fetch.errorText.empty())
            std::printf("\t%s\n", fetch.errorText.c_str());
        if (fetch.state != 1)
            result = 5;
    }
    NetServer_Stop();
    Http_Cleanup();
    if (context)
        Tls_DeleteContext(context);
    MethodQueue_Dispatch();
    for (Fetch &fetch : fetches)
        DisposeObject(fetch.owner);
    FreeClass(cl);
    MethodQueue_Exit();
    Timer_Close();
    Prefs_Cleanup();
    return result;
}
