#pragma once
// What parsing a page needs around it, for tools/pagedump and the page
// tests: the page element classes, the script engine, and stand-ins for the
// page view (the script document object, which collects document.write
// text while the parser captures it) and the browser object (the script
// window, which holds the page's script runtime). The real ones live in
// browser/; these do only what the parser asks of them.
//
// Main task only.

#include <string>
#include <vector>

#include "document/HTMLDoc.h"
#include "platform/base/Types.h"

// Makes the classes and starts the script engine; with network, also the
// method queue, settings, timer, resolver and network server (for http:,
// file: and external scripts). FALSE when something cannot start.
[[nodiscard]] bool PageDumpHost_Init(bool network);
void PageDumpHost_Cleanup();

struct PageDumpPage {
    HTMLDoc *doc = nullptr;
    Object *view = nullptr;     // the stand-in page view (script document)
    Object *browser = nullptr;  // the stand-in browser object (script window)
};

// A new document with its stand-ins and base URL; NULL when memory fails.
[[nodiscard]] PageDumpPage *PageDumpHost_NewPage(CONST_STRPTR baseURL);
void PageDumpHost_FreePage(PageDumpPage *page);

// Feeds text as a page view does while a transfer runs: the bytes up to each
// split offset (in increasing order) with more data to follow, then all of
// it as complete. Each call starts where the previous one stopped; while an
// external script loads the feeding waits (at most timeoutSeconds) for it.
// plain: as text/plain.
void PageDumpHost_Feed(PageDumpPage *page, const std::string &text, const std::vector<size_t> &splits, bool plain,
                       ULONG timeoutSeconds = 10);

// The error log's entries as lines "type level: message", oldest first.
[[nodiscard]] std::string PageDumpHost_ErrorLog();
