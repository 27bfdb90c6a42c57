#pragma once
// Test helpers: parse HTML with the page host of tools/pagedump and dump the
// element tree.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ErrorLog.h"
#include "document/HTMLParse.h"
#include "document/ListMarkerClass.h"
#include "document/PageDump.h"
#include "tools/pagedump/PageDumpHost.h"

namespace pagehost {

// The page host, started once for the program (with the network server, so
// file: scripts load).
inline void Start()
{
    static bool started = PageDumpHost_Init(true);
    ASSERT_TRUE(started);
    // Suites that try the families with stand-in factories put them back
    // unset; the page host's own list markers are wanted here.
    HTMLParse_SetFactory(HTMLFACTORY_LISTMARKER, ListMarker_New);
}

// A page parsed from html, fed in pieces at the split offsets; freed with it.
struct Page {
    PageDumpPage *page = nullptr;
    explicit Page(const std::string &html, const std::vector<size_t> &splits = {}, bool plain = false,
                  const char *base = "file:///pages/test.html")
    {
        Start();
        page = PageDumpHost_NewPage(base);
        if (page)
            PageDumpHost_Feed(page, html, splits, plain);
    }
    ~Page() { PageDumpHost_FreePage(page); }
    Page(const Page &) = delete;
    Page &operator=(const Page &) = delete;
    HTMLDoc *doc() const { return page ? page->doc : nullptr; }
    std::string Dump(LONG width = 0) const
    {
        PageDumpOptions options;
        options.width = width;
        return PageDump_Document(doc(), options);
    }
};

inline std::string Dump(const std::string &html, const std::vector<size_t> &splits = {}, bool plain = false)
{
    return Page(html, splits, plain).Dump();
}

// The error log's entries written while fn ran.
template <typename Fn>
std::string LogOf(Fn fn)
{
    Start();
    ErrorLog_Clear();
    fn();
    std::string log = PageDumpHost_ErrorLog();
    ErrorLog_Clear();
    return log;
}

}  // namespace pagehost
