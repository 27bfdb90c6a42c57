// netfetch (the network server's FTP client, whole program) side by side
// with curl against the same vsftpd in the same run: one 1 GiB download (a
// sparse file, discarded as it arrives by both: netfetch -n, curl -o
// /dev/null). The time ratio netfetch/curl is printed at the end and
// reported as a counter of the last benchmark. Goal: at most curl's time.
//
// Run from a Release build directory: netfetch lands beside this program.

#include <benchmark/benchmark.h>
#include <unistd.h>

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

double seconds_of[2];
enum { NETFETCH, CURL };

void run_program(benchmark::State &state, const std::vector<std::string> &argv, int slot, const std::string &mustPrint)
{
    if (!peer().started) {
        state.SkipWithError("vsftpd did not start");
        return;
    }
    if (argv[0].empty() || access(argv[0].c_str(), X_OK) != 0) {
        state.SkipWithError("program missing (netfetch beside this program, curl from the packages)");
        return;
    }
    std::string log = std::filesystem::temp_directory_path() / ("ftp_bench." + std::to_string(getpid()) + ".out");
    for (auto _ : state) {
        std::remove(log.c_str());
        auto start = std::chrono::steady_clock::now();
        int status = ChildProcess_Run(argv, RUN_LIMIT_MS, log);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        seconds_of[slot] = 0;  // a failed run has no time to compare
        std::string out = ChildProcess_ReadFile(log);
        if (status != 0 || (!mustPrint.empty() && out.find(mustPrint) == std::string::npos)) {
            state.SkipWithError(("exit status " + std::to_string(status) + ": " + out.substr(0, 400)).c_str());
            break;
        }
        seconds_of[slot] = seconds;
    }
    std::remove(log.c_str());
    state.SetBytesProcessed(int64_t(GIGABYTE) * int64_t(state.iterations()));
}

void BM_NetfetchFtpGigabyte(benchmark::State &state)
{
    // netfetch prints "URL ok type length ms": the whole length arrived.
    run_program(state, {beside_me("netfetch"), "-n", peer().vsftpd.URL("big.bin")}, NETFETCH,
                "\tok\tapplication/octet-stream\t" + std::to_string(GIGABYTE) + "\t");
}

void BM_CurlFtpGigabyte(benchmark::State &state)
{
    run_program(state, {ChildProcess_Find("curl"), "-s", "-o", "/dev/null", peer().vsftpd.URL("big.bin")}, CURL, "");
}

void BM_RatioToCurl(benchmark::State &state)
{
    for (auto _ : state) {
    }
    double ratio = seconds_of[NETFETCH] > 0 && seconds_of[CURL] > 0 ? seconds_of[NETFETCH] / seconds_of[CURL] : 0.0;
    state.counters["gigabyte_time_ratio"] = ratio;
    std::printf("ftp_bench: 1 GiB time netfetch/curl = %.2f (goal <= 1.0; 0 = a run failed)\n", ratio);
}

BENCHMARK(BM_NetfetchFtpGigabyte)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlFtpGigabyte)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RatioToCurl)->Iterations(1);

}  // namespace
