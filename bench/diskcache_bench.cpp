// The disk cache: a look-up among 100 to 10 000 entries (goal: under 1 ms,
// growing at most logarithmically), a look-up with the whole delivery, and
// storing a 100 KB document.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/Prefs.h"
#include "core/PrefsGlobals.h"
#include "include/PrefIds.h"
#include "net/DiskCache.h"

namespace {

// One private cache drawer for the whole run, removed at exit.
struct Drawer {
    std::string dir;
    // Number of page URLs stored so far, and so the number of the next one. It lives as long as
    // the drawer, across benchmarks.
    long entries = 0;

    Drawer()
    {
        char pattern[] = "/tmp/diskcache_bench.XXXXXX";
        if (mkdtemp(pattern))
            dir = pattern;
        (void)Prefs_Init();
        Prefs_SetString(PREF_CACHE_DIR, (dir + "/").c_str());
        Prefs_SetInt(PREF_CACHE_DISKSIZE, 1 << 20);
        Prefs_CacheGlobals();
        (void)DiskCache_CreatePool();
    }
    ~Drawer()
    {
        DiskCache_ReleaseDirs();
        DiskCache_DeletePool();
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    static std::string url(long n) { return "http://bench.example/pages/" + std::to_string(n) + ".html"; }

    // Grows the cache to count entries of 2 KB.
    void fill(long count)
    {
        static const std::string body(2048, 'b');
        // Only the difference is stored: after fill(100), fill(1000) adds 100 to 999. A smaller
        // count removes nothing.
        for (; entries < count; entries++) {
            std::string u = url(entries);
            DiskCacheDocument doc;
            doc.dcd_URL = u.c_str();
            doc.dcd_MimeType = "text/html";
            doc.dcd_Data = body.data();
            doc.dcd_Length = ULONG(body.size());
            (void)DiskCache_StoreEntry(&doc, nullptr);
        }
    }
};

Drawer &drawer()
{
    // Built on first use and destroyed at normal program exit, so all benchmarks share one cache.
    static Drawer instance;
    return instance;
}

void BM_Lookup(benchmark::State &state)
{
    Drawer &d = drawer();
    d.fill(state.range(0));
    long n = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 100, 1000 or 10000, so the steps jump about yet reach every
        // entry before repeating. With 100 entries the order starts 0, 19, 38.
        std::string u = Drawer::url((n++ * 7919) % state.range(0));
        DiskCacheHit hit;
        BOOL found = DiskCache_Lookup(u.c_str(), &hit);
        benchmark::DoNotOptimize(found);
        DiskCache_ReleaseHit(&hit);
        if (!found)
            state.SkipWithError("entry not found");
    }
    // Gives the library the N against which it fits the growth of the times.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Lookup)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_LookupAndDeliver(benchmark::State &state)
{
    Drawer &d = drawer();
    d.fill(state.range(0));
    long n = 0;
    char buffer[4096];
    for (auto _ : state) {
        std::string u = Drawer::url((n++ * 7919) % state.range(0));
        DiskCacheHit hit;
        DiskCacheFile file;
        // The entry is opened only after a hit, since || stops at the first failure.
        if (!DiskCache_Lookup(u.c_str(), &hit) || !DiskCache_OpenEntry(&hit, u.c_str(), &file)) {
            state.SkipWithError("entry not served");
            break;
        }
        // Reads until the answer is 0 or negative; the data itself is dropped.
        while (DiskCache_ReadBody(&file, buffer, sizeof buffer) > 0) {
        }
        DiskCache_CloseEntry(&file);
    }
}
BENCHMARK(BM_LookupAndDeliver)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Store100KB(benchmark::State &state)
{
    // Called only to set up the cache, which matters when this benchmark runs alone.
    drawer();
    const std::string body(100 * 1024, 'd');
    const std::string u = "http://bench.example/big.html";
    for (auto _ : state) {
        DiskCacheDocument doc;
        doc.dcd_URL = u.c_str();
        doc.dcd_MimeType = "text/html";
        doc.dcd_Data = body.data();
        doc.dcd_Length = ULONG(body.size());
        // Every round uses the same URL, so later rounds store again under a URL already used.
        if (!DiskCache_StoreEntry(&doc, nullptr))
            state.SkipWithError("not stored");
    }
    // Counts 102400 body bytes a round, from which the library reports throughput.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_Store100KB)->Unit(benchmark::kMicrosecond);

}  // namespace
