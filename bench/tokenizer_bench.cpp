// Throughput of the HTML tokenizer on a large generated page, whole and in
// 16 KB portions as a transfer delivers it, beside libxml2's HTML parser on
// the same bytes. libxml2 is loaded at run time (package libxml2-dev brings
// it), so this program needs nothing more at build time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/LibXml2.h"
#include "document/HTMLTokenizer.h"

namespace {

// The tokenizer state these read with (each program its own).
HTMLTokState tok;

// A page of about 4 MB with what real pages have: nested tables, links
// with long query strings, images, forms, entities, comments and script.
const std::string &large_page()
{
    static const std::string page = [] {
        std::string out = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html><head><title>Bench &amp; "
                          "page</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html\"></head>\n"
                          "<body bgcolor=\"#ffffff\" text=black link=\"#0000ee\">\n";
        for (int i = 0; out.size() < 4 * 1024 * 1024; ++i) {
            std::string n = std::to_string(i);
            out += "<!-- section " + n + " -->\n<table border=0 cellpadding=\"2\" cellspacing=2 width=\"100%\">\n";
            out += "<tr><td valign=top width=\"20%\"><a href=\"/article.cgi?id=" + n +
                   "&amp;sort=date&amp;page=2\" target=_top>Article " + n + "</a></td>\n";
            out += "<td><p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                   "incididunt ut labore et dolore magna aliqua &mdash; caf&eacute; &copy; 2001 &#169; "
                   "&#x41;&nbsp;<b>bold</b> <i>italic</i> <font color=\"#cc0000\" size=+1>red</font>.</p>\n";
            out += "<img src=\"images/pic" + n + ".gif\" width=120 height=\"80\" alt=\"Picture &quot;" + n +
                   "&quot;\" border=0><br>\n";
            out += "<ul><li>First item<li>Second item with a <a href='#x" + n + "'>link</a></ul>\n";
            out += "<form action=\"/search\" method=get><input type=text name=q size=30 value=\"\">"
                   "<input type=submit value=\"Go\"></form></td></tr>\n</table>\n";
            if (i % 10 == 0)
                out += "<script language=\"JavaScript\">\nif (a < b && c > d) { x = 1; }\n</script>\n";
        }
        out += "</body></html>\n";
        return out;
    }();
    return page;
}

size_t tokenize(const std::string &page)
{
    CONST_STRPTR cursor = page.c_str();
    CONST_STRPTR end = cursor + page.size();
    LONG line = 1;
    size_t tokens = 0;
    while (cursor < end) {
        if (HTMLTok_NextToken(&tok, &cursor, &line, FALSE) == 0)
            break;
        ++tokens;
    }
    return tokens;
}

// As the document builder is fed: the text so far, zero-terminated at its
// current end, resumed where a token needed more data.
size_t tokenize_in_portions(std::string &buffer, size_t portion)
{
    size_t tokens = 0, resume = 0;
    LONG line = 1;
    CONST_STRPTR base = buffer.c_str();
    for (size_t length = portion;; length += portion) {
        bool final = length >= buffer.size();
        if (final)
            length = buffer.size();
        char saved = buffer[length];
        buffer[length] = 0;
        CONST_STRPTR cursor = base + resume;
        CONST_STRPTR end = base + length;
        while (cursor < end) {
            CONST_STRPTR start = cursor;
            LONG lineAtStart = line;
            if (HTMLTok_NextToken(&tok, &cursor, &line, final ? FALSE : TRUE) == 0) {
                if (!final) {
                    cursor = start;
                    line = lineAtStart;
                }
                break;
            }
            ++tokens;
        }
        buffer[length] = saved;
        resume = static_cast<size_t>(cursor - base);
        if (final)
            return tokens;
    }
}

const LibXml2 &libxml2() { return LibXml2_Get(); }

void BM_Tokenizer(benchmark::State &state)
{
    const std::string &page = large_page();
    size_t tokens = 0;
    for (auto _ : state)
        tokens += tokenize(page);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
    state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Tokenizer)->Unit(benchmark::kMillisecond);

void BM_TokenizerIn16KPortions(benchmark::State &state)
{
    std::string page = large_page();
    size_t tokens = 0;
    for (auto _ : state)
        tokens += tokenize_in_portions(page, 16384);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
    state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TokenizerIn16KPortions)->Unit(benchmark::kMillisecond);

void BM_LibXml2HTMLParser(benchmark::State &state)
{
    if (!libxml2().ready()) {
        state.SkipWithError("libxml2.so.2 not found (package libxml2-dev)");
        return;
    }
    const std::string &page = large_page();
    for (auto _ : state)
        libxml2().parse(page);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_LibXml2HTMLParser)->Unit(benchmark::kMillisecond);

// Both over the same bytes in each iteration; the counter is libxml2's time
// over the tokenizer's, so above 1 means the tokenizer is faster.
void BM_TokenizerOverLibXml2(benchmark::State &state)
{
    if (!libxml2().ready()) {
        state.SkipWithError("libxml2.so.2 not found (package libxml2-dev)");
        return;
    }
    const std::string &page = large_page();
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, theirs{};
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(tokenize(page));
        Clock::time_point t1 = Clock::now();
        libxml2().parse(page);
        Clock::time_point t2 = Clock::now();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    state.counters["ratio"] = ours.count() ? static_cast<double>(theirs.count()) / static_cast<double>(ours.count()) : 0;
}
BENCHMARK(BM_TokenizerOverLibXml2)->Unit(benchmark::kMillisecond);

}  // namespace
