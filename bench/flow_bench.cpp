// The flow layout of whole pages: a 2 MB text page and a 200-paragraph
// page laid out (both passes) at 1024 and 400 pixels, beside the parse of
// the same 2 MB; a tenth of the text page shows how the cost grows. The
// figures are bytes per second of page text.
#include <benchmark/benchmark.h>

#include <string>

#include "document/HTMLDoc.h"
#include "document/Layout.h"
#include "tools/pagedump/PageDumpHost.h"

namespace {

std::string text_page(size_t bytes)
{
    const std::string paragraph =
        "<p>The quick brown fox jumps over the lazy dog, and <b>then</b> some more words follow it, with "
        "<a href=\"x.html\">a link</a> and <i>italic text</i> to break the runs. Pack my box with five dozen "
        "liquor jugs; how vexingly quick daft zebras jump.\n";
    std::string page = "<html><head><title>Bench</title></head><body>\n";
    while (page.size() < bytes)
        page += paragraph;
    return page + "</body></html>\n";
}

PageDumpPage *parsed(const std::string &html)
{
    static bool started = PageDumpHost_Init(false);
    if (!started)
        return nullptr;
    PageDumpPage *page = PageDumpHost_NewPage("http://bench.invalid/page.html");
    if (page)
        PageDumpHost_Feed(page, html, {}, false);
    return page;
}

void layout(HTMLDoc *doc, LONG width)
{
    LayoutBox *box = Layout_MinMax(doc->body, width, 600, width);
    Layout_Place(doc->body, box && box->minWidth > width ? box->minWidth : width, 600, width);
}

void BM_ParseTextPage(benchmark::State &state)
{
    std::string html = text_page(size_t(state.range(0)));
    for (auto _ : state) {
        PageDumpPage *page = parsed(html);
        if (!page) {
            state.SkipWithError("page host");
            return;
        }
        PageDumpHost_FreePage(page);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK(BM_ParseTextPage)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

// range(0): page bytes, range(1): width; 66 000 bytes are 200 paragraphs.
void BM_LayoutTextPage(benchmark::State &state)
{
    std::string html = text_page(size_t(state.range(0)));
    PageDumpPage *page = parsed(html);
    if (!page || !page->doc || !page->doc->body) {
        state.SkipWithError("page host");
        return;
    }
    for (auto _ : state)
        layout(page->doc, LONG(state.range(1)));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
    PageDumpHost_FreePage(page);
}
BENCHMARK(BM_LayoutTextPage)
    ->Args({2 << 20, 1024})
    ->Args({2 << 20, 400})
    ->Args({(2 << 20) / 10, 1024})
    ->Args({(2 << 20) / 10, 400})
    ->Args({200 * 330, 1024})
    ->Args({200 * 330, 400})
    ->Unit(benchmark::kMillisecond);

}  // namespace
