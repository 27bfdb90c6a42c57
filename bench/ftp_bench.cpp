// netfetch (the network server's FTP client, whole program) side by side
// with curl against the same vsftpd in the same run: one 1 GiB download (a
// sparse file, discarded as it arrives by both: netfetch -n, curl -o
// /dev/null), each several times, interleaved; the medians' ratio
// netfetch/curl is printed and kept as a counter. Goal: at most curl's time.
//
// Run from a Release build directory: netfetch lands beside this program.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/VsftpdFixture.h"

namespace {

constexpr unsigned long long GIGABYTE = 1ull << 30;
constexpr int RUN_LIMIT_MS = 600000;

struct Peer {
    VsftpdFixture vsftpd{GIGABYTE, true};
    bool started = false;
};

Peer &peer()
{
    static std::unique_ptr<Peer> instance = [] {
        auto made = std::make_unique<Peer>();
        made->started = made->vsftpd.Start();
        if (!made->started)
            std::fprintf(stderr, "ftp_bench: %s\n", made->vsftpd.Error().c_str());
        // The first read of the sparse file fills the page cache: done once
        // here, so neither program pays for it in its time.
        if (made->started)
            (void)ChildProcess_Run({ChildProcess_Find("curl"), "-s", "-o", "/dev/null", made->vsftpd.URL("big.bin")},
                                   RUN_LIMIT_MS, "");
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Seconds of one run of argv, or a negative value with *error set.
double run_once(const std::vector<std::string> &argv, const std::string &mustPrint, std::string *error)
{
    std::string log = std::filesystem::temp_directory_path() / ("ftp_bench." + std::to_string(getpid()) + ".out");
    std::remove(log.c_str());
    auto start = std::chrono::steady_clock::now();
    int status = ChildProcess_Run(argv, RUN_LIMIT_MS, log);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string out = ChildProcess_ReadFile(log);
    std::remove(log.c_str());
    if (status != 0 || (!mustPrint.empty() && out.find(mustPrint) == std::string::npos)) {
        *error = argv[0] + ": exit status " + std::to_string(status) + ": " + out.substr(0, 400);
        return -1;
    }
    return seconds;
}

// Both programs REPETITIONS times, interleaved (the one that goes first
// alternates, so neither always finds the server warm); the medians are
// compared: netfetch's time over curl's, goal at most 1.
constexpr int REPETITIONS = 5;

void BM_FtpGigabyte(benchmark::State &state)
{
    if (!peer().started) {
        state.SkipWithError("vsftpd did not start");
        return;
    }
    std::string url = peer().vsftpd.URL("big.bin");
    // netfetch prints "URL ok type length ms": the whole length arrived.
    // Both discard the document as it arrives (netfetch -n, curl -o /dev/null).
    std::vector<std::string> netfetch{beside_me("netfetch"), "-n", url};
    std::vector<std::string> curl{ChildProcess_Find("curl"), "-s", "-o", "/dev/null", url};
    std::string mustPrint = "\tok\tapplication/octet-stream\t" + std::to_string(GIGABYTE) + "\t";
    for (const auto *argv : {&netfetch, &curl})
        if ((*argv)[0].empty() || access((*argv)[0].c_str(), X_OK) != 0) {
            state.SkipWithError("program missing (netfetch beside this program, curl from the packages)");
            return;
        }
    for (auto _ : state) {
        std::vector<double> ours, theirs;
        for (int i = 0; i < REPETITIONS; i++) {
            for (int turn = 0; turn < 2; turn++) {
                bool oursNow = (turn == 0) == (i % 2 == 0);
                std::string error;
                double seconds = run_once(oursNow ? netfetch : curl, oursNow ? mustPrint : "", &error);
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
        std::printf("ftp_bench: 1 GiB: netfetch %.3f s, curl %.3f s (medians of %d), netfetch/curl = %.2f (goal <= 1)\n",
                    a, b, REPETITIONS, a / b);
    }
    state.SetBytesProcessed(int64_t(GIGABYTE) * int64_t(state.iterations()));
}

BENCHMARK(BM_FtpGigabyte)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
