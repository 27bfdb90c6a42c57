// links: pagedump_host
// Table markup the input picks (tables, rows, cells with spans, widths,
// heights, spacing and alignments, nested tables, framesets), parsed and
// laid out at a width the input chooses, twice. Nothing may crash, hang or
// grow without bound, and the second layout must give what the first gave.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/PageDump.h"
#include "tools/pagedump/PageDumpHost.h"

namespace {

const char *const pieces[] = {
    "<table>", "<table border>", "<table border=3 cellspacing=0 cellpadding=9>", "<table width=\"50%\">",
    "<table width=300>", "<table width=99999999 cellspacing=99999>", "<table align=right>", "<table align=center>",
    "</table>", "<tr>", "<tr valign=top align=right bgcolor=red>", "</tr>", "<td>", "<th>", "</td>", "</th>",
    "<td colspan=2>", "<td rowspan=3>", "<td colspan=99999 rowspan=99999>", "<td width=100>", "<td width=\"30%\">",
    "<td width=\"150%\">", "<td height=50>", "<td height=\"40%\">", "<td nowrap>", "<td valign=bottom>",
    "<td width=-5 colspan=-1>", "<td width=0 height=0>", "word ", "a longer run of words ", "<br>", "<p>",
    "<pre>x\ty</pre>", "<frameset cols=\"30%,*\">", "<frameset rows=\"0,-9,9999999\">", "<frame src=a>",
    "</frameset>", "<b>", "</b>", "\n",
};

std::string layout(const std::string &text, LONG width)
{
    PageDumpPage *page = PageDumpHost_NewPage("http://fuzz.invalid/");
    if (!page)
        return "";
    PageDumpHost_Feed(page, text, {}, false, 0);
    PageDumpOptions options;
    options.width = width;
    std::string first = PageDump_Document(page->doc, options);
    if (PageDump_Document(page->doc, options) != first)
        abort();
    PageDumpHost_FreePage(page);
    return first;
}

}  // namespace

// The font library keeps what it loads the first time for the whole run.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = PageDumpHost_Init(false);
    if (!ready || size < 2 || size > 4096)
        return 0;
    std::string text;
    for (size_t i = 2; i < size; ++i)
        text += pieces[data[i] % (sizeof pieces / sizeof *pieces)];
    layout(text, 1 + data[1] * 4);
    return 0;
}
