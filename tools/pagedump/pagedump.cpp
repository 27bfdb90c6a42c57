// pagedump: parses a page and prints its element tree as indented text.
//
//   pagedump [--width W [--height H]] [--base URL] [--plain] [--view] FILE|URL
//
// FILE is read from disk (its base URL is its file: URL unless --base gives
// one); a URL (http:, https:, ftp:, gopher:, file:, about:) is fetched through the network
// server. --plain parses the text as text/plain (a URL's MIME type decides
// by itself). --view loads FILE (as its file: URL) or the URL through the
// network server into a real page view in a headless window, as the browser
// shows it (document.write needs the document object, which the view does
// not answer yet; not with --base or --plain). --width W lays the page out at W pixels and shows each box;
// --height H gives it a view H pixels high (framesets fill it).
// The error log's entries (elements not built yet, failures) go to standard
// error. Exit code 0, or 10 for bad arguments, 20 when the page cannot be
// had.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <climits>
#include <unistd.h>

#include "core/MethodQueue.h"
#include "document/PageDump.h"
#include "net/NetRequest.h"
#include "net/NetShared.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "tools/pagedump/PageDumpHost.h"
#include "tools/pageshot/PageViewHost.h"

namespace {

constexpr int fetch_limit_seconds = 60;
constexpr LONG view_width = 800, view_height = 600;

void usage() { std::fprintf(stderr, "usage: pagedump [--width W [--height H]] [--base URL] [--plain] [--view] FILE|URL\n"); }

bool is_url(const std::string &name) { return PageViewHost_IsURL(name); }

bool read_file(const std::string &path, std::string *text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    *text = buffer.str();
    return true;
}

// Fetches url whole; false when it fails or takes too long.
bool fetch(const std::string &url, std::string *text, bool *plain)
{
    NetRequest *request = NetRequest_Open(url.c_str(), nullptr, nullptr, nullptr, nullptr, 0, 0);
    if (!request)
        return false;
    NetRequest_Complete(request);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(fetch_limit_seconds);
    while (NetRequest_GetState(request) == 0 && std::chrono::steady_clock::now() < end) {
        MethodQueue_Dispatch();
        ULONG signals = SIGBREAKF_CTRL_E;
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 50);
    }
    bool ok = NetRequest_GetState(request) == 1;
    if (ok) {
        NetShared_Lock();
        CONST_STRPTR data = NetRequest_GetData(request);
        text->assign(data ? data : "", data ? NetRequest_GetReceived(request) : 0);
        CONST_STRPTR type = NetRequest_GetMimeType(request);
        *plain = *plain || (type && std::strncmp(type, "text/plain", 10) == 0);
        NetShared_Unlock();
    }
    NetRequest_Close(request);
    return ok;
}

// Loads the page into a real page view (a headless window as wide as the
// layout width asked for) and dumps the document it shows.
int dump_through_view(const std::string &source, const PageDumpOptions &options)
{
    PageViewHost *host = PageViewHost_Open(options.width > 0 ? options.width : view_width, view_height);
    int status = 0;
    if (!host || !PageViewHost_Load(host, PageViewHost_URLOf(source))) {
        std::fprintf(stderr, "pagedump: cannot read %s\n", source.c_str());
        status = 20;
    } else {
        std::string dump = PageDump_Document(PageViewHost_Document(host), options);
        std::fwrite(dump.data(), 1, dump.size(), stdout);
    }
    std::string log = PageDumpHost_ErrorLog();
    std::fwrite(log.data(), 1, log.size(), stderr);
    PageViewHost_Close(host);
    PageDumpHost_Cleanup();
    return status;
}

}  // namespace

int main(int argc, char **argv)
{
    PageDumpOptions options;
    std::string base, source;
    bool plain = false, view = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--view") {
            view = true;
            continue;
        }
        if (arg == "--height" && i + 1 < argc) {
            options.height = static_cast<LONG>(std::strtol(argv[++i], nullptr, 10));
        } else if (arg == "--width" && i + 1 < argc) {
            options.width = static_cast<LONG>(std::strtol(argv[++i], nullptr, 10));
        } else if (arg == "--base" && i + 1 < argc) {
            base = argv[++i];
        } else if (arg == "--plain") {
            plain = true;
        } else if (!arg.empty() && arg[0] == '-') {
            usage();
            return 10;
        } else if (source.empty()) {
            source = arg;
        } else {
            usage();
            return 10;
        }
    }
    if (source.empty() || options.width < 0 || (view && (plain || !base.empty()))) {
        usage();
        return 10;
    }
    bool url = is_url(source);
    if (!PageDumpHost_Init(true)) {
        std::fprintf(stderr, "pagedump: the page engine did not start\n");
        return 20;
    }
    if (view)
        return dump_through_view(source, options);
    std::string text;
    bool ok = url ? fetch(source, &text, &plain) : read_file(source, &text);
    if (!ok) {
        std::fprintf(stderr, "pagedump: cannot read %s\n", source.c_str());
        PageDumpHost_Cleanup();
        return 20;
    }
    if (base.empty()) {
        base = source;
        if (!url) {
            char path[PATH_MAX];
            base = "file://" + std::string(realpath(source.c_str(), path) ? path : source.c_str());
        }
    }
    PageDumpPage *page = PageDumpHost_NewPage(base.c_str());
    if (!page) {
        PageDumpHost_Cleanup();
        return 20;
    }
    PageDumpHost_Feed(page, text, {}, plain);
    std::string dump = PageDump_Document(page->doc, options);
    std::fwrite(dump.data(), 1, dump.size(), stdout);
    std::string log = PageDumpHost_ErrorLog();
    std::fwrite(log.data(), 1, log.size(), stderr);
    PageDumpHost_FreePage(page);
    PageDumpHost_Cleanup();
    return 0;
}
