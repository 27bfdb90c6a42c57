#pragma once
// libxml2's HTML parser for the parse benchmarks to compare with, loaded at
// run time (package libxml2-dev brings the library), so the benchmark
// programs need nothing more at build time.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <string>

struct LibXml2 {
    using ReadMemory = void *(*)(const char *, int, const char *, const char *, int);
    using FreeDoc = void (*)(void *);
    ReadMemory readMemory = nullptr;
    FreeDoc freeDoc = nullptr;

    LibXml2()
    {
        void *library = dlopen("libxml2.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        readMemory = reinterpret_cast<ReadMemory>(dlsym(library, "htmlReadMemory"));
        freeDoc = reinterpret_cast<FreeDoc>(dlsym(library, "xmlFreeDoc"));
    }
    bool ready() const { return readMemory && freeDoc; }
    // Parses the page into libxml2's tree (htmlReadMemory) and frees it.
    void parse(const std::string &page) const
    {
        // No error or warning output, no network.
        constexpr int options = (1 << 5) | (1 << 6) | (1 << 11);
        void *doc = readMemory(page.data(), static_cast<int>(page.size()), "bench.html", "ISO-8859-1", options);
        benchmark::DoNotOptimize(doc);
        if (doc)
            freeDoc(doc);
    }
};

// The one loader of a program.
inline const LibXml2 &LibXml2_Get()
{
    static const LibXml2 library;
    return library;
}
