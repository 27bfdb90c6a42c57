// links: pagedump_host
// Feeds arbitrary bytes, and pages made of real tags with mutated bytes, to
// the parse dispatcher: whole, and split at an offset the input chooses
// (the first part with more data to follow, then all of it as complete).
// Both must give the same element tree; nothing may crash or read outside
// the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/PageDump.h"
#include "tools/pagedump/PageDumpHost.h"

namespace {

// Tags and pieces real pages are made of; the input picks them.
const char *const pieces[] = {
    "<b>", "</b>", "<i>", "</i>", "<p>", "<p align=center>", "</p>", "<br>", "<br clear=all>", "<hr width=50%>",
    "<h1>", "</h1>", "<h3 align=right>", "</h3>", "<ul>", "</ul>", "<ol>", "<li>", "</ol>", "<pre>", "</pre>",
    "<xmp>", "</xmp>", "<nobr>", "</nobr>", "<a href=x.html>", "<a name=n>", "</a>", "<font size=+2 color=red>",
    "</font>", "<basefont size=5>", "<div align=right>", "</div>", "<center>", "</center>", "<title>t</title>",
    "<meta http-equiv=refresh content='1;url=y'>", "<base href=http://h.invalid/>", "<table border>", "<tr>",
    "<td>", "</td>", "</table>", "<script>document.write('<b>w</b>')</script>", "<noscript>n</noscript>",
    "<style>p{}</style>", "<!-- c -->", "&amp;", "&#65;", "&#x42;", "&copy", "\t", "\n", "  ", "text", "<", "&",
};

std::string dump(const std::string &text, size_t split)
{
    PageDumpPage *page = PageDumpHost_NewPage("http://fuzz.invalid/");
    if (!page)
        return "";
    if (split < text.size())
        PageDumpHost_Feed(page, text, {split}, false, 0);
    else
        PageDumpHost_Feed(page, text, {}, false, 0);
    std::string out = PageDump_Document(page->doc);
    PageDumpHost_FreePage(page);
    return out;
}

}  // namespace

// The font library keeps what it loads the first time for the whole run.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = PageDumpHost_Init(false);
    if (!ready || size < 2)
        return 0;
    std::string text;
    if (data[0] & 1) {
        // Raw bytes (a zero byte ends nothing: the dispatcher drops it).
        text.assign(reinterpret_cast<const char *>(data) + 2, size - 2);
    } else {
        // A page of pieces, every fourth byte of the input mutating one.
        for (size_t i = 2; i < size; ++i) {
            UBYTE c = data[i];
            if (i % 4 == 3 && !text.empty())
                text[c % text.size()] = static_cast<char>(data[i - 1]);
            else
                text += pieces[c % (sizeof pieces / sizeof *pieces)];
        }
    }
    size_t split = text.empty() ? 0 : data[1] % (text.size() + 1);
    if (dump(text, text.size()) != dump(text, split))
        abort();
    return 0;
}
