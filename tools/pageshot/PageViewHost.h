#pragma once
// A real page view in a headless window, fed by the network server as the
// browser window will feed it: for tools/pageshot, tools/pagedump,
// bench/page_bench and the page tests. The window holds a stand-in for the
// browser object (it shows the transfer it is answered, as the browser
// object decides to) with a scroll group around the view.
//
// Main task only. Needs PageDumpHost_Init(true) first.

#include <string>

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

struct HTMLDoc;
struct PageViewHost;

/// A window of width x height with an empty page view; NULL when the
/// display, the classes or the window cannot be had.
[[nodiscard]] PageViewHost *PageViewHost_Open(LONG width, LONG height);
void PageViewHost_Close(PageViewHost *host);

/// Loads url (file:, about:, http:, https:) into the view through the
/// network server and waits (at most timeoutSeconds) until the transfer is
/// done, its pictures decoded (or failed) and its last feed laid out and
/// drawn. FALSE when it failed or took
/// too long.
[[nodiscard]] bool PageViewHost_Load(PageViewHost *host, const std::string &url, ULONG timeoutSeconds = 60);

/// Lets the window take its input and draw (a few rounds of the event loop).
void PageViewHost_Round(PageViewHost *host);

[[nodiscard]] Object *PageViewHost_View(PageViewHost *host);
[[nodiscard]] HTMLDoc *PageViewHost_Document(PageViewHost *host);
[[nodiscard]] struct Window *PageViewHost_Window(PageViewHost *host);

/// The window's pixels as a PNG file; FALSE when it cannot be written.
[[nodiscard]] bool PageViewHost_SavePNG(PageViewHost *host, const std::string &path);

/// Whether name is a URL of a scheme the network server fetches.
[[nodiscard]] bool PageViewHost_IsURL(const std::string &name);
/// A file name as a file: URL (absolute); a URL stays as it is.
[[nodiscard]] std::string PageViewHost_URLOf(const std::string &name);
