#pragma once
// Test helpers: parse HTML with the page host of tools/pagedump and dump the
// element tree.

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ErrorLog.h"
#include "document/HTMLParse.h"
#include "document/ListMarkerClass.h"
#include "document/PageDump.h"
#include "document/EmptyFrameClass.h"
#include "document/FramesetClass.h"
#include "document/TableClass.h"
#include "tools/pagedump/PageDumpHost.h"

namespace pagehost {

// The page host, started once for the program (with the network server, so
// file: scripts load), and stopped at exit before the network's own statics
// go, so no resolver task outlives them.
inline void Start()
{
    static bool started = [] {
        bool ok = PageDumpHost_Init(true);
        if (ok)
            std::atexit(PageDumpHost_Cleanup);
        return ok;
    }();
    ASSERT_TRUE(started);
    // Suites that try the families with stand-in factories put them back
    // unset; the page host's own list markers, tables and framesets are
    // wanted here.
    HTMLParse_SetFactory(HTMLFACTORY_LISTMARKER, ListMarker_New);
    HTMLParse_SetFactory(HTMLFACTORY_TABLE, Table_New);
    HTMLParse_SetFactory(HTMLFACTORY_FRAMESET, Frameset_New);
    HTMLParse_SetFactory(HTMLFACTORY_FRAME, EmptyFrame_New);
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

// A fixture file's bytes ("" when it cannot be read).
inline std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The stems of the files of a directory that end in suffix, sorted.
inline std::vector<std::string> FileStems(const std::string &dir, const std::string &suffix)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *entry = readdir(d)) {
            std::string name = entry->d_name;
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(name.substr(0, name.size() - suffix.size()));
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The lines of a dump that hold a word, without their indentation.
inline std::string LinesWith(const std::string &dump, const std::string &word)
{
    std::string out;
    size_t start = 0;
    while (start < dump.size()) {
        size_t end = dump.find('\n', start);
        std::string line = dump.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.find(word) != std::string::npos)
            out += line.substr(line.find_first_not_of(' ')) + "\n";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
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
