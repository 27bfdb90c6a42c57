// pageshot: draws a page in a headless window as the browser shows it, and
// saves the window as a PNG picture.
//
//   pageshot [--width W] [--height H] FILE|URL OUT.png
//
// FILE is loaded as its file: URL; a URL (http:, https:, ftp:, gopher:, file:, about:) is
// fetched through the network server. The window is W x H (default
// 800 x 600). Exit code 0, 10 for bad arguments, 20 when the page cannot be
// had or the picture cannot be written.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/pagedump/PageDumpHost.h"
#include "tools/pageshot/PageViewHost.h"

namespace {

void usage() { std::fprintf(stderr, "usage: pageshot [--width W] [--height H] FILE|URL OUT.png\n"); }

bool size_arg(const char *text, LONG *value)
{
    char *end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (!end || *end || n < 16 || n > 8192)
        return false;
    *value = LONG(n);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    LONG width = 800, height = 600;
    std::string source, out;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--width" || arg == "--height") && i + 1 < argc) {
            if (!size_arg(argv[++i], arg == "--width" ? &width : &height)) {
                usage();
                return 10;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            usage();
            return 10;
        } else if (source.empty()) {
            source = arg;
        } else if (out.empty()) {
            out = arg;
        } else {
            usage();
            return 10;
        }
    }
    if (source.empty() || out.empty()) {
        usage();
        return 10;
    }
    if (!PageDumpHost_Init(true)) {
        std::fprintf(stderr, "pageshot: the page engine did not start\n");
        return 20;
    }
    PageViewHost *host = PageViewHost_Open(width, height);
    int status = 0;
    if (!host) {
        std::fprintf(stderr, "pageshot: no window\n");
        status = 20;
    } else if (!PageViewHost_Load(host, PageViewHost_URLOf(source))) {
        std::fprintf(stderr, "pageshot: cannot load %s\n", source.c_str());
        status = 20;
    } else if (!PageViewHost_SavePNG(host, out)) {
        std::fprintf(stderr, "pageshot: cannot write %s\n", out.c_str());
        status = 20;
    }
    std::string log = PageDumpHost_ErrorLog();
    std::fwrite(log.data(), 1, log.size(), stderr);
    PageViewHost_Close(host);
    PageDumpHost_Cleanup();
    return status;
}
