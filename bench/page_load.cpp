// page_load: one page load as the browser window does it, for bench/page_bench.
//
//   page_load URL
//
// Starts the page engine and the network server, loads URL into a real page
// view in a headless window of 1024 x 768 and waits until the document has
// ended (its last feed parsed, laid out and drawn). Prints one line
//   cpu_s=<user+system seconds of the whole process> rss_kb=<peak resident>
// with start-up included, as the peers are measured. Exit code 0, 20 when
// the page could not be loaded.
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/pagedump/PageDumpHost.h"
#include "tools/pageshot/PageViewHost.h"

namespace {

constexpr LONG window_width = 1024, window_height = 768;

double cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peak_rss_kb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: page_load URL\n");
        return 10;
    }
    if (!PageDumpHost_Init(true))
        return 20;
    PageViewHost *host = PageViewHost_Open(window_width, window_height);
    bool ok = host && PageViewHost_Load(host, PageViewHost_URLOf(argv[1]), 120);
    // Measured at the end of the load, before anything is taken down.
    double cpu = cpu_seconds();
    long rss = peak_rss_kb();
    std::printf("cpu_s=%.3f rss_kb=%ld ok=%d\n", cpu, rss, ok ? 1 : 0);
    std::fflush(stdout);
    PageViewHost_Close(host);
    PageDumpHost_Cleanup();
    return ok ? 0 : 20;
}
