// page_load: one page load as the browser window does it, for bench/page_bench.
//
//   page_load [-m] URL
//
// Starts the page engine and the network server, loads URL into a real page
// view in a headless window of 1024 x 768 and waits until the document has
// ended (its last feed parsed, laid out and drawn). Prints one line
//   cpu_s=<user+system seconds of the whole process> rss_kb=<peak resident>
//   pixels_kb=<the window's surface and the off-screen buffer> ok=<0|1>
// with start-up included, as the peers are measured (a peer's window and
// off-screen pixels live in the X server: pixels_kb is the part of rss_kb
// that has no counterpart in a peer's figure). With -m it then prints
// where the resident memory lies: by mapping (the program, each shared
// object, the heap, thread stacks and other anonymous memory) and the
// allocator's figures. Exit code 0, 20 when the page could not be loaded.
#include <sys/resource.h>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "browser/OffscreenBuffer.h"
#include "platform/display/Display.h"
#include "platform/intuition/Window.h"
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

// Resident and anonymous kB by mapping name; anonymous mappings without a
// name are "[anon]".
void print_mappings()
{
    std::ifstream smaps("/proc/self/smaps");
    std::map<std::string, std::pair<long, long>> by_name;
    std::string line, name;
    long total = 0, size_kb = 0;
    std::string large;  // unnamed mappings of 128 kB resident or more
    while (std::getline(smaps, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first.find('-') != std::string::npos && first.back() != ':') {
            std::string perms, offset, device, inode;
            words >> perms >> offset >> device >> inode;
            size_kb = long((std::stoull(first.substr(first.find('-') + 1), nullptr, 16) -
                            std::stoull(first.substr(0, first.find('-')), nullptr, 16)) / 1024);
            name.clear();
            std::getline(words >> std::ws, name);
            if (name.empty())
                name = "[anon]";
        } else if (first == "Rss:" || first == "Anonymous:") {
            long kb = 0;
            words >> kb;
            auto &entry = by_name[name];
            (first == "Rss:" ? entry.first : entry.second) += kb;
            if (first == "Rss:")
                total += kb;
            if (first == "Rss:" && name == "[anon]" && kb >= 128)
                large += "  " + std::to_string(kb) + " of " + std::to_string(size_kb) + " kB\n";
        }
    }
    std::printf("resident kB by mapping (rss anonymous name), total %ld\n", total);
    for (const auto &[mapping, kb] : by_name)
        if (kb.first > 0)
            std::printf("%8ld %8ld %s\n", kb.first, kb.second, mapping.c_str());
    std::printf("unnamed mappings of 128 kB resident or more:\n%s", large.c_str());
    struct mallinfo2 info = mallinfo2();
    std::printf("malloc: arena %zu kB, mmapped %zu kB, in use %zu kB, free %zu kB\n", info.arena / 1024,
                info.hblkhd / 1024, info.uordblks / 1024, info.fordblks / 1024);
}

// The pixel buffers a headless window holds in the process: its surface
// and the off-screen buffer (4 bytes a pixel).
long pixels_kb(PageViewHost *host)
{
    long pixels = 0;
    if (Window *window = host ? PageViewHost_Window(host) : nullptr) {
        DisplaySurface surface = Display_GetSurface(Intuition_DisplayWindow(window));
        pixels += long(surface.stride) * surface.height;
    }
    OffscreenBufferState buffer = OffscreenBuffer_State();
    pixels += long(buffer.bitmapWidth) * buffer.bitmapHeight;
    return pixels * 4 / 1024;
}

}  // namespace

int main(int argc, char **argv)
{
    bool mappings = argc == 3 && std::strcmp(argv[1], "-m") == 0;
    if (argc != 2 && !mappings) {
        std::fprintf(stderr, "usage: page_load [-m] URL\n");
        return 10;
    }
    if (!PageDumpHost_Init(true))
        return 20;
    PageViewHost *host = PageViewHost_Open(window_width, window_height);
    bool ok = host && PageViewHost_Load(host, PageViewHost_URLOf(argv[argc - 1]), 120);
    // Measured at the end of the load, before anything is taken down.
    double cpu = cpu_seconds();
    long rss = peak_rss_kb();
    std::printf("cpu_s=%.3f rss_kb=%ld pixels_kb=%ld ok=%d\n", cpu, rss, pixels_kb(host), ok ? 1 : 0);
    if (mappings)
        print_mappings();
    std::fflush(stdout);
    PageViewHost_Close(host);
    PageDumpHost_Cleanup();
    return ok ? 0 : 20;
}
