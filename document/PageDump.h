#pragma once
// A readable text form of a parsed page's element tree, for tools/pagedump
// and the page tests: one line per element, indented by its nesting, with
// the attributes that matter; text runs with their font, style, colour and
// link. Adjacent runs alike in everything but their text are shown as one,
// so where a parse call happened to end (the data arrived in pieces) does
// not show.
//
// Main task only.

#include <string>

#include "document/HTMLDoc.h"
#include "platform/base/Types.h"

struct PageDumpOptions {
    LONG width = 0;   // > 0: lay the page out at this width first and show each box
    LONG height = 0;  // the view's height for that layout (0: the page's own minimum)
};

// The document's tree from its body: the title, the refresh and the base
// URL first, then the elements. An empty page gives the header alone.
[[nodiscard]] std::string PageDump_Document(HTMLDoc *doc, const PageDumpOptions &options = {});
