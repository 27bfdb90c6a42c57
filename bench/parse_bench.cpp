// Throughput of the parse dispatcher building a page's element tree (text
// runs in layout groups, breaks, links, table cells; no layout), beside
// libxml2's HTML parser building its tree (htmlReadMemory) on the same
// bytes, in the same run: a 2 MB text page and a 1 MB table-heavy page
// (real tables, one layout group a cell). libxml2 is loaded at run time
// (package libxml2-dev brings it).
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/LibXml2.h"
#include "document/HTMLParse.h"
#include "tools/pagedump/PageDumpHost.h"

namespace {

// About 2 MB of paragraphs of running text with the usual inline markup.
const std::string &text_page()
{
    static const std::string page = [] {
        std::string out = "<html><head><title>Text</title></head><body>\n<h1>A long text</h1>\n";
        for (int i = 0; out.size() < 2 * 1024 * 1024; ++i) {
            out += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                   "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
                   "exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat. <b>Duis aute</b> "
                   "irure dolor in <i>reprehenderit</i> in voluptate velit esse cillum dolore eu fugiat "
                   "nulla pariatur &amp; excepteur sint occaecat cupidatat non proident, sunt in culpa qui "
                   "officia deserunt mollit anim id est laborum. <a href=\"note" +
                   std::to_string(i) + ".html\">Note</a>\n";
            if (i % 20 == 0)
                out += "<h2>Section " + std::to_string(i) + "</h2>\n";
        }
        return out + "</body></html>\n";
    }();
    return page;
}

// About 1 MB of tables: rows of short cells, as listings and directories are.
const std::string &table_page()
{
    static const std::string page = [] {
        std::string out = "<html><body>\n";
        for (int t = 0; out.size() < 1024 * 1024; ++t) {
            out += "<table border=1 cellpadding=2 width=\"100%\">\n";
            for (int r = 0; r < 40; ++r) {
                std::string n = std::to_string(t * 40 + r);
                out += "<tr><td align=right>" + n + "</td><td><a href=\"item" + n + ".html\">Item " + n +
                       "</a></td><td>12.5 KB</td><td bgcolor=\"#eeeeee\">2001-05-0" + std::to_string(r % 9 + 1) +
                       "</td><td><font size=-1>text/html</font></td></tr>\n";
            }
            out += "</table>\n";
        }
        return out + "</body></html>\n";
    }();
    return page;
}

bool host_ready()
{
    static const bool ready = PageDumpHost_Init(false);
    return ready;
}

// One page parsed whole into a new document, which is then freed.
void parse_once(const std::string &page)
{
    PageDumpPage *doc = PageDumpHost_NewPage("http://bench.invalid/page.html");
    PageDumpHost_Feed(doc, page, {}, false);
    benchmark::DoNotOptimize(doc->doc->body);
    PageDumpHost_FreePage(doc);
}

void parse_page(benchmark::State &state, const std::string &page)
{
    if (!host_ready()) {
        state.SkipWithError("the page engine did not start");
        return;
    }
    for (auto _ : state)
        parse_once(page);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void libxml2_page(benchmark::State &state, const std::string &page)
{
    if (!LibXml2_Get().ready()) {
        state.SkipWithError("libxml2.so.2 not found (package libxml2-dev)");
        return;
    }
    for (auto _ : state)
        LibXml2_Get().parse(page);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

// The allocator defers merging freed small blocks until the next large
// request; whoever asks next pays for the other's frees. Each parser asks
// once in its own time, so each pays for its own.
void settle_heap()
{
    void *block = std::malloc(4096);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

// Both over the same bytes in each iteration; the counter is libxml2's time
// over ours, so above 1 means the dispatcher is faster.
void parse_over_libxml2(benchmark::State &state, const std::string &page)
{
    if (!host_ready() || !LibXml2_Get().ready()) {
        state.SkipWithError("the page engine or libxml2 is missing");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, theirs{};
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        parse_once(page);
        settle_heap();
        Clock::time_point t1 = Clock::now();
        LibXml2_Get().parse(page);
        settle_heap();
        Clock::time_point t2 = Clock::now();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    state.counters["ratio"] = ours.count() ? static_cast<double>(theirs.count()) / static_cast<double>(ours.count()) : 0;
}

void BM_Parse_TextPage(benchmark::State &state) { parse_page(state, text_page()); }
void BM_LibXml2_TextPage(benchmark::State &state) { libxml2_page(state, text_page()); }
void BM_Parse_TablePage(benchmark::State &state) { parse_page(state, table_page()); }
void BM_LibXml2_TablePage(benchmark::State &state) { libxml2_page(state, table_page()); }
void BM_ParseOverLibXml2_TextPage(benchmark::State &state) { parse_over_libxml2(state, text_page()); }
void BM_ParseOverLibXml2_TablePage(benchmark::State &state) { parse_over_libxml2(state, table_page()); }

BENCHMARK(BM_Parse_TextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2_TextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_TablePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2_TablePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOverLibXml2_TextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOverLibXml2_TablePage)->Unit(benchmark::kMillisecond);

}  // namespace
