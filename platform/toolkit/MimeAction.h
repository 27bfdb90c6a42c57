#pragma once
// What to do with a MIME type: the settings file "ENV:MIME.prefs", one
// type a line (the layout is in README.md):
//     image/gif  view  0x200  ""  "/usr/bin/display %f"
// Fields: the type; the action word (ask, save, view, saveview, or 0-3);
// flags (a number; 0x200 = images of this type are shown inline); the
// target drawer; the viewer command. The viewer command is only text here:
// whoever runs it splits it into an argument vector first.
//
// The file is read on the first look-up and again whenever it has changed
// (the MIME editor writes it while the program runs). Bad lines are
// skipped; their line numbers and reasons are kept (MimeAction_Problems)
// and written to standard error when the file is read.
// Any thread may call these (the network server does).

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"

// The action word: the action in the low byte, flags above it.
constexpr ULONG MIMEACTION_ASK = 0;
constexpr ULONG MIMEACTION_SAVE = 1;
constexpr ULONG MIMEACTION_VIEW = 2;
constexpr ULONG MIMEACTION_SAVEVIEW = 3;
constexpr ULONG MIMEACTION_KIND_MASK = 0xff;
constexpr ULONG MIMEACTION_INLINE = 0x200;  // show images of this type inline

// Room of the drawer and viewer texts in the vector form: 255 characters
// and the zero. Longer fields make the line bad (never cut).
constexpr size_t MIMEACTION_TEXT_MAX = 256;

// The settings file read by default.
constexpr const char *MIMEACTION_PREFS = "ENV:MIME.prefs";

struct MimeActionEntry {
    std::string type;    // as written (compared ignoring case)
    ULONG action = 0;    // kind | flags
    std::string drawer;  // "" when none
    std::string viewer;  // "" when none
};

struct MimeActionProblem {
    ULONG line = 0;  // 1 = first line
    std::string reason;
};

// Parses the text of a settings file. Appends the good entries to entries
// (a type given twice: the first line holds) and a problem per bad line to
// problems (may be NULL). Returns the number of entries appended.
LONG MimeAction_Parse(std::string_view text, std::vector<MimeActionEntry> &entries,
                      std::vector<MimeActionProblem> *problems);

// Finds the entry of a type ("image/gif"; parameters after ";" are
// ignored). True and out filled when the type has an entry.
[[nodiscard]] bool MimeAction_Find(CONST_STRPTR type, MimeActionEntry &out);

// The vector form: copies the entry's drawer and viewer into the two
// 256-byte buffers (either may be NULL) and its action word to *action
// (may be NULL). Returns 1 when the type has an entry, else 0 (nothing is
// written then).
[[nodiscard]] LONG MimeAction_Get(CONST_STRPTR type, STRPTR drawer, STRPTR viewer, ULONG *action);

// Reads the settings from another file (a dos name) from now on, at once.
// NULL goes back to MIMEACTION_PREFS. Returns the number of entries read, or
// -1 when the file cannot be read (no entries then). For tests and for a
// program started with other settings.
LONG MimeAction_Load(CONST_STRPTR name);

// The bad lines of the last reading of the file.
std::vector<MimeActionProblem> MimeAction_Problems();
