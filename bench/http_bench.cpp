// netfetch (the network server's HTTP client, whole program) side by side
// with curl against the same nginx in the same run: one 1 GiB download (a
// sparse file, discarded as it arrives by both: netfetch -n, curl -o
// /dev/null) and 2 000 small files over kept links (netfetch keeps each in
// memory as a browser does, curl writes them to its output). The ratios against
// curl are printed at the end and reported as counters of the last
// benchmark. Goals: throughput at least 0.8 of curl's; the small files in
// at most 1.5 times curl's time.
//
// Run from a Release build directory: netfetch lands beside this program.

#include <benchmark/benchmark.h>
#include <unistd.h>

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

// Seconds of the last run of each benchmark, for the ratios.
double seconds_of[4];
enum { NETFETCH_GIGABYTE, CURL_GIGABYTE, NETFETCH_SMALL, CURL_SMALL };

std::vector<std::string> small_urls()
{
    std::vector<std::string> urls;
    for (int i = 0; i < SMALL_FILES; i++)
        urls.push_back(peer().nginx.URL(NginxFixture::SmallFilePath(i)));
    return urls;
}

// Runs argv once a benchmark iteration; the time of the whole program.
void run_program(benchmark::State &state, std::vector<std::string> argv, int slot, double bytes,
                 const std::string &mustPrint = "")
{
    if (!peer().started) {
        state.SkipWithError("nginx did not start");
        return;
    }
    if (argv[0].empty() || access(argv[0].c_str(), X_OK) != 0) {
        state.SkipWithError("program missing (netfetch beside this program, curl from the packages)");
        return;
    }
    std::string log = peer().nginx.Directory() + "/bench.out";
    for (auto _ : state) {
        std::remove(log.c_str());
        auto start = std::chrono::steady_clock::now();
        int status = ChildProcess_Run(argv, RUN_LIMIT_MS, log);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        seconds_of[slot] = 0;  // a failed run has no time to compare
        if (status != 0) {
            std::string out = ChildProcess_ReadFile(log);
            state.SkipWithError(("exit status " + std::to_string(status) + ": " + out.substr(0, 400)).c_str());
            return;
        }
        if (!mustPrint.empty() && ChildProcess_ReadFile(log).find(mustPrint) == std::string::npos) {
            state.SkipWithError(("the output lacks \"" + mustPrint + "\": " + ChildProcess_ReadFile(log)).c_str());
            return;
        }
        seconds_of[slot] = seconds;
    }
    if (bytes > 0)
        state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
    else
        state.SetItemsProcessed(int64_t(SMALL_FILES) * int64_t(state.iterations()));
}

void BM_NetfetchGigabyte(benchmark::State &state)
{
    // netfetch prints "URL ok type length ms": the whole length arrived.
    // Discarded as it arrives, as curl's -o /dev/null does.
    run_program(state, {beside_me("netfetch"), "-n", peer().nginx.URL("/sparse-1g.bin")}, NETFETCH_GIGABYTE,
                double(NginxFixture::SPARSE_SIZE), "\tok\tapplication/octet-stream\t" + std::to_string(NginxFixture::SPARSE_SIZE) + "\t");
}

void BM_CurlGigabyte(benchmark::State &state)
{
    run_program(state, {ChildProcess_Find("curl"), "-s", "-o", "/dev/null", peer().nginx.URL("/sparse-1g.bin")},
                CURL_GIGABYTE, double(NginxFixture::SPARSE_SIZE));
}

void BM_NetfetchSmallFiles(benchmark::State &state)
{
    std::vector<std::string> argv{beside_me("netfetch")};
    for (std::string &url : small_urls())
        argv.push_back(std::move(url));
    size_t offset = peer().nginx.AccessLog().size();
    run_program(state, argv, NETFETCH_SMALL, 0);
    state.counters["links"] = double(links_since(offset));
}

void BM_CurlSmallFiles(benchmark::State &state)
{
    // Many URLs on one command line: curl keeps one link for all of them.
    std::vector<std::string> argv{ChildProcess_Find("curl"), "-s"};
    for (std::string &url : small_urls())
        argv.push_back(std::move(url));
    size_t offset = peer().nginx.AccessLog().size();
    run_program(state, argv, CURL_SMALL, 0);
    state.counters["links"] = double(links_since(offset));
}

void BM_RatiosToCurl(benchmark::State &state)
{
    for (auto _ : state) {
    }
    // A ratio needs both runs; 0 means one of them failed.
    auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
    double throughput = ratio(seconds_of[CURL_GIGABYTE], seconds_of[NETFETCH_GIGABYTE]);
    double small = ratio(seconds_of[NETFETCH_SMALL], seconds_of[CURL_SMALL]);
    state.counters["gigabyte_throughput_ratio"] = throughput;
    state.counters["small_files_time_ratio"] = small;
    std::printf("http_bench: 1 GiB throughput netfetch/curl = %.2f (goal >= 0.8; 0 = a run failed)\n", throughput);
    std::printf("http_bench: %d small files time netfetch/curl = %.2f (goal <= 1.5; 0 = a run failed)\n", SMALL_FILES,
                small);
}

BENCHMARK(BM_NetfetchGigabyte)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlGigabyte)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetfetchSmallFiles)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlSmallFiles)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RatiosToCurl)->Iterations(1);

}  // namespace
