// netfetch (the network server's HTTP client, whole program) side by side
// with curl against the same nginx in the same run, at the same
// parallelism: one 1 GiB download over one link (a sparse file, discarded as
// it arrives by both: netfetch -n, curl -o /dev/null), and 2 000 small files
// over one kept link and over eight (netfetch -l 8, curl -Z --parallel-max
// 8). Each side runs several times, interleaved, and the medians are
// compared: netfetch's time over curl's, goal at most 1 in every row.
//
// Run from a Release build directory: netfetch lands beside this program.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/NginxFixture.h"

namespace {

constexpr int SMALL_FILES = 2000;
constexpr int RUN_LIMIT_MS = 600000;

struct Peer {
    NginxFixture nginx{[] {
        NginxOptions options;
        options.https = false;
        options.sparseGigabyte = true;
        options.smallFiles = SMALL_FILES;
        return options;
    }()};
    bool started = false;
};

Peer &peer()
{
    static std::unique_ptr<Peer> instance = [] {
        auto made = std::make_unique<Peer>();
        made->started = made->nginx.Start();
        if (!made->started)
            std::fprintf(stderr, "http_bench: %s\n", made->nginx.Error().c_str());
        // The first read of the sparse file fills the page cache with its
        // zero pages, several times slower than a later read: done once
        // here, so neither program pays for it in its time.
        if (made->started)
            (void)ChildProcess_Run({ChildProcess_Find("curl"), "-s", "-o", "/dev/null",
                                    made->nginx.URL("/sparse-1g.bin")},
                                   RUN_LIMIT_MS, made->nginx.Directory() + "/warm.out");
        return made;
    }();
    return *instance;
}

std::string beside_me(const char *name)
{
    std::error_code failed;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string() : (self.parent_path() / name).string();
}

// The links nginx saw for the requests logged after offset.
size_t links_since(size_t offset)
{
    std::string log = peer().nginx.AccessLog();
    std::istringstream lines(offset < log.size() ? log.substr(offset) : "");
    std::set<std::string> links;
    std::string line;
    while (std::getline(lines, line))
        links.insert(line.substr(0, line.find(' ')));
    return links.size();
}

std::vector<std::string> small_urls()
{
    std::vector<std::string> urls;
    for (int i = 0; i < SMALL_FILES; i++)
        urls.push_back(peer().nginx.URL(NginxFixture::SmallFilePath(i)));
    return urls;
}

// One side of a comparison: the program and what its output must hold.
struct Side {
    std::vector<std::string> argv;
    std::string mustPrint;
};

// Seconds of one run of side, or a negative value with *error set.
double run_once(const Side &side, std::string *error)
{
    std::string log = peer().nginx.Directory() + "/bench.out";
    std::remove(log.c_str());
    auto start = std::chrono::steady_clock::now();
    int status = ChildProcess_Run(side.argv, RUN_LIMIT_MS, log);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
        *error = side.argv[0] + ": exit status " + std::to_string(status) + ": " + ChildProcess_ReadFile(log).substr(0, 400);
        return -1;
    }
    if (!side.mustPrint.empty() && ChildProcess_ReadFile(log).find(side.mustPrint) == std::string::npos) {
        *error = side.argv[0] + ": the output lacks \"" + side.mustPrint + "\": " + ChildProcess_ReadFile(log).substr(0, 400);
        return -1;
    }
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs both sides repetitions times each, interleaved (the side that goes
// first alternates, so neither always finds the server warm), and reports
// each side's median: the benchmark's time is netfetch's, the counters
// hold both and their ratio (netfetch / curl; goal at most 1).
void compare(benchmark::State &state, const Side &netfetch, const Side &curl, int repetitions, const char *what)
{
    if (!peer().started) {
        state.SkipWithError("nginx did not start");
        return;
    }
    for (const Side *side : {&netfetch, &curl})
        if (side->argv[0].empty() || access(side->argv[0].c_str(), X_OK) != 0) {
            state.SkipWithError("program missing (netfetch beside this program, curl from the packages)");
            return;
        }
    for (auto _ : state) {
        std::vector<double> ours, theirs;
        for (int i = 0; i < repetitions; i++) {
            for (int turn = 0; turn < 2; turn++) {
                bool oursNow = (turn == 0) == (i % 2 == 0);
                std::string error;
                double seconds = run_once(oursNow ? netfetch : curl, &error);
                if (seconds < 0) {
                    state.SkipWithError(error.c_str());
                    return;
                }
                (oursNow ? ours : theirs).push_back(seconds);
            }
        }
        double a = median(ours), b = median(theirs);
        state.SetIterationTime(a);
        state.counters["netfetch_s"] = a;
        state.counters["curl_s"] = b;
        state.counters["time_ratio"] = a / b;
        std::printf("http_bench: %s: netfetch %.3f s, curl %.3f s (medians of %d), netfetch/curl = %.2f (goal <= 1)\n",
                    what, a, b, repetitions, a / b);
    }
}

void BM_Gigabyte(benchmark::State &state)
{
    // netfetch prints "URL ok type length ms": the whole length arrived.
    // Both discard the document as it arrives (netfetch -n, curl -o /dev/null).
    std::string url = peer().nginx.URL("/sparse-1g.bin");
    Side netfetch{{beside_me("netfetch"), "-n", url},
                  "\tok\tapplication/octet-stream\t" + std::to_string(NginxFixture::SPARSE_SIZE) + "\t"};
    Side curl{{ChildProcess_Find("curl"), "-s", "-o", "/dev/null", url}, ""};
    compare(state, netfetch, curl, 3, "1 GiB over one link");
    state.SetBytesProcessed(int64_t(NginxFixture::SPARSE_SIZE) * int64_t(state.iterations()));
}

// The small files over the same number of links on both sides: one (curl
// takes the URLs one after another over one kept link) or eight (curl -Z).
// netfetch keeps each document in memory, as a browser does; curl writes
// them to its output.
void BM_SmallFiles(benchmark::State &state)
{
    int links = int(state.range(0));
    Side netfetch{{beside_me("netfetch"), "-l", std::to_string(links)}, ""};
    Side curl{{ChildProcess_Find("curl"), "-s"}, ""};
    if (links > 1) {
        curl.argv.push_back("-Z");
        curl.argv.push_back("--parallel-max");
        curl.argv.push_back(std::to_string(links));
    }
    for (std::string &url : small_urls()) {
        netfetch.argv.push_back(url);
        curl.argv.push_back(url);
    }
    size_t offset = peer().nginx.AccessLog().size();
    std::string what = std::to_string(SMALL_FILES) + " small files over " + std::to_string(links) + " link" +
                       (links > 1 ? "s" : "");
    compare(state, netfetch, curl, 5, what.c_str());
    // Links a run, over both sides' ten runs (each side is asked for the same number).
    state.counters["links_each_run"] = double(links_since(offset)) / 10;
    state.SetItemsProcessed(int64_t(SMALL_FILES) * int64_t(state.iterations()));
}

BENCHMARK(BM_Gigabyte)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallFiles)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
