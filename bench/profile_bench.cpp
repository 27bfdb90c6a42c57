// Loading profile files that hold one huge line or record: "Cookies.1" with
// a 300 MB value line and "URL-History.1" with a 300 MB record. The reader
// stops at its bound, so the peak memory (maxrss, in MB, a counter) stays
// far below the size of the line; the file is kept aside as damaged.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/ErrorLog.h"
#include "net/Cookies.h"
#include "net/URLHistory.h"
#include "platform/base/BigEndian.h"

namespace {

// This is 314,572,800 bytes, a whole number of the 1 MiB blocks used below, so both write loops
// run 300 times and produce exactly this length.
constexpr size_t kHuge = size_t(300) << 20;

double peak_mb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB. It is a high-water mark for the whole process and does not
    // fall when memory is freed, which is why the benchmarks report growth from an earlier
    // reading.
    return double(usage.ru_maxrss) / 1024.0;
}

std::string scratch(const char *name)
{
    std::string dir = std::filesystem::temp_directory_path().string() + "/trevane-profile-bench";
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

void write_huge_cookie(const std::string &path)
{
    std::ofstream out(path, std::ios::binary);
    // A small complete entry comes first, so the reader has parsed good data by the time it meets
    // the huge line.
    out << "good\n1\nexample.com\n/\n4102444800\n1600000000\n0\n";
    out << "huge\n";
    std::string block(1 << 20, 'v');
    for (size_t n = 0; n < kHuge; n += block.size())
        out.write(block.data(), std::streamsize(block.size()));
    out << "\nexample.com\n/\n4102444800\n1600000000\n0\n";
}

void write_huge_record(const std::string &path)
{
    std::ofstream out(path, std::ios::binary);
    UBYTE header[12];
    BE_Write32(header, 0);
    BE_Write32(header + 4, 1700000000u);
    // The length counts the zero byte written after the blocks, giving 314,572,801, which still
    // fits in 32 bits.
    BE_Write32(header + 8, ULONG(kHuge + 1));
    out.write(reinterpret_cast<const char *>(header), 12);
    std::string block(1 << 20, 'u');
    for (size_t n = 0; n < kHuge; n += block.size())
        out.write(block.data(), std::streamsize(block.size()));
    out.put(0);
}

void BM_CookiesWithAHugeLine(benchmark::State &state)
{
    std::string path = scratch("Cookies.1");
    double before = peak_mb();
    for (auto _ : state) {
        // Writing the file and emptying the cookies happen with the clock paused, so the time
        // covers the load alone.
        state.PauseTiming();
        write_huge_cookie(path);
        Cookies_Free();
        state.ResumeTiming();
        benchmark::DoNotOptimize(Cookies_LoadFile(path.c_str()));
    }
    state.counters["peak_MB_growth"] = peak_mb() - before;
    Cookies_Free();
    ErrorLog_Clear();
    // Removing the directory, not just the file, also takes away whatever the load left beside it.
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_CookiesWithAHugeLine)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HistoryWithAHugeRecord(benchmark::State &state)
{
    std::string path = scratch("URL-History.1");
    double before = peak_mb();
    for (auto _ : state) {
        state.PauseTiming();
        write_huge_record(path);
        state.ResumeTiming();
        benchmark::DoNotOptimize(URLHistory_LoadFile(path.c_str(), 1700000000, 30));
    }
    // The growth is zero when the load stays under a peak reached earlier in the same process.
    state.counters["peak_MB_growth"] = peak_mb() - before;
    URLHistory_Free();
    ErrorLog_Clear();
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_HistoryWithAHugeRecord)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
