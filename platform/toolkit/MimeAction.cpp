/*
 * Answers what to do with a MIME type from a settings file that may change while the program runs.
 * Each look-up goes through current(), which holds the source lock while refresh() compares the
 * file's identity with the one last read and, when they differ, parses it anew. The result is a
 * finished Settings object behind a shared pointer, so the search itself runs without the lock.
 * Parsing goes line by line: split_fields() cuts, parse_line() checks, MimeAction_Parse() drops
 * repeated types, and build() adds the index.
 */
#include "platform/toolkit/MimeAction.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/base/Latin1.h"
#include "platform/dos/Path.h"
#include "platform/toolkit/BufferedFile.h"
#include "platform/toolkit/MimeType.h"

namespace {

// byType holds positions in entries, so both belong to the same parse. Once published, the object
// is const and is replaced, not edited.
struct Settings {
    std::vector<MimeActionEntry> entries;
    std::unordered_map<std::string, size_t> byType;  // lower-cased type -> index
    std::vector<MimeActionProblem> problems;
};

// What the loaded settings were read from, to notice a changed file.
struct FileIdentity {
    // While this is false the other fields stay zero, so two checks of a missing file compare
    // equal and cause no new reading.
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;  // nanoseconds

    // Compares every field: a file replaced by another of equal size and time still differs by its
    // inode.
    bool operator==(const FileIdentity &other) const = default;
};

// The lock guards all the other members. settings starts as an empty object, not NULL, so look-ups
// may dereference it without a test.
struct Source {
    std::mutex lock;
    std::string name = MIMEACTION_PREFS;
    bool loaded = false;
    FileIdentity identity;
    std::shared_ptr<const Settings> settings = std::make_shared<Settings>();
};

Source &source()
{
    static Source instance;
    return instance;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    // The step through UBYTE keeps characters above 127 from reaching ToLower as negative numbers
    // where char is signed.
    for (char &c : out)
        c = static_cast<char>(ToLower(static_cast<UBYTE>(c)));
    return out;
}

bool is_blank(char c)
{
    // The carriage return counts as blank, so lines ending in CR LF parse like the others. The
    // newline is absent because MimeAction_Parse() has already cut there.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Splits a line into fields: bare words, or texts in double quotes in which
// \" and \\ stand for " and \. False with a reason for a broken quote.
bool split_fields(std::string_view line, std::vector<std::string> &fields, std::string &reason)
{
    size_t i = 0;
    while (true) {
        while (i < line.size() && is_blank(line[i]))
            i++;
        if (i == line.size())
            return true;
        std::string field;
        if (line[i] == '"') {
            i++;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash before any other character stays as text: "a\"b" gives a"b, while
                // "a\b" keeps its backslash.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    c = line[i++];
                field += c;
            }
            if (!closed) {
                reason = "unclosed quote";
                return false;
            }
            // Without this check, "a"b would silently become two fields and shift the ones after
            // it.
            if (i < line.size() && !is_blank(line[i])) {
                reason = "text after a closing quote";
                return false;
            }
        } else {
            while (i < line.size() && !is_blank(line[i]))
                field += line[i++];
        }
        // An empty quoted text is pushed too, so "" can hold the drawer's place in front of a
        // viewer.
        fields.push_back(std::move(field));
    }
}

// Wants exactly one slash with text on both sides: "image/gif" passes, "image/" and "a/b/c" do
// not. A semicolon is refused because type_key() cuts there, so such an entry could never be
// found.
bool valid_type(const std::string &type)
{
    size_t slash = type.find('/');
    return slash != std::string::npos && slash > 0 && slash + 1 < type.size() &&
           type.find('/', slash + 1) == std::string::npos && type.find_first_of(";\"") == std::string::npos &&
           type.size() < MIMETYPE_MAX;
}

bool parse_action(const std::string &word, ULONG &action)
{
    // The position is the action's value, so the order must follow MIMEACTION_ASK to
    // MIMEACTION_SAVEVIEW; "view" gives 2.
    static const char *const words[] = {"ask", "save", "view", "saveview"};
    for (ULONG i = 0; i < 4; i++) {
        if (Stricmp(word.c_str(), words[i]) == 0) {
            action = i;
            return true;
        }
    }
    if (word.size() == 1 && word[0] >= '0' && word[0] <= '3') {
        action = static_cast<ULONG>(word[0] - '0');
        return true;
    }
    return false;
}

bool parse_flags(const std::string &word, ULONG &flags)
{
    // strtoull would take a minus sign and wrap the value around, and would read an empty word as
    // 0 without complaint.
    if (word.empty() || word[0] == '-' || word[0] == '+')
        return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    char *end = nullptr;
    // Base 0 lets the prefix choose: 0x200 is 512, and 010 is octal 8.
    unsigned long long value = std::strtoull(word.c_str(), &end, 0);
    if (errno || *end || value > 0xffffffffull)
        return false;
    flags = static_cast<ULONG>(value);
    return true;
}

// One line; false with a reason when it is bad. Blank and comment lines
// give true with an empty type.
bool parse_line(std::string_view line, MimeActionEntry &entry, std::string &reason)
{
    size_t first = 0;
    while (first < line.size() && is_blank(line[first]))
        first++;
    // A # starts a comment only as the first character that is not blank; further on it is
    // ordinary field text.
    if (first == line.size() || line[first] == '#')
        return true;
    std::vector<std::string> fields;
    if (!split_fields(line, fields, reason))
        return false;
    if (fields.size() < 3) {
        reason = "needs a type, an action and flags";
        return false;
    }
    if (fields.size() > 5) {
        reason = "too many fields (quote texts with blanks)";
        return false;
    }
    if (!valid_type(fields[0])) {
        reason = "bad type \"" + fields[0] + "\"";
        return false;
    }
    ULONG action = 0;
    if (!parse_action(fields[1], action)) {
        reason = "unknown action \"" + fields[1] + "\"";
        return false;
    }
    ULONG flags = 0;
    if (!parse_flags(fields[2], flags)) {
        reason = "bad flags \"" + fields[2] + "\"";
        return false;
    }
    // The action is or-ed into the low byte below, so flags of 1 with view (2) would turn into
    // saveview (3).
    if (flags & MIMEACTION_KIND_MASK) {
        reason = "flags may not use the low byte (the action's)";
        return false;
    }
    for (size_t i = 3; i < fields.size(); i++) {
        // 255 characters still fit with their zero. MimeAction_Get() copies without a length check
        // and relies on this limit.
        if (fields[i].size() >= MIMEACTION_TEXT_MAX) {
            reason = i == 3 ? "drawer longer than 255 characters" : "viewer longer than 255 characters";
            return false;
        }
    }
    // The entry is filled only after every check has passed; "view" with 0x200 gives the action
    // word 0x202.
    entry.type = fields[0];
    entry.action = action | flags;
    entry.drawer = fields.size() > 3 ? fields[3] : std::string();
    entry.viewer = fields.size() > 4 ? fields[4] : std::string();
    return true;
}

std::shared_ptr<const Settings> build(std::string_view text)
{
    auto settings = std::make_shared<Settings>();
    MimeAction_Parse(text, settings->entries, &settings->problems);
    for (size_t i = 0; i < settings->entries.size(); i++)
        settings->byType.emplace(lower(settings->entries[i].type), i);
    return settings;
}

FileIdentity identify(const std::string &name)
{
    FileIdentity identity;
    std::string path;
    struct stat info;
    // A name that does not resolve, or that leads to a directory or device, counts as a missing
    // file.
    if (!Dos_ResolvePath(name.c_str(), path) || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return identity;
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return identity;
}

bool read_file(const std::string &name, std::string &text)
{
    BufferedFile *file = BufferedFile_Open(name.c_str(), BUFFEREDFILE_READ, 4096);
    if (!file)
        return false;
    char chunk[4096];
    LONG got;
    while ((got = BufferedFile_Read(file, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(got));
    BufferedFile_Close(file);
    // A negative count means a read error; the text may then hold a first part, which refresh()
    // discards.
    return got == 0;
}

void report(const std::string &name, const Settings &settings)
{
    for (const MimeActionProblem &problem : settings.problems)
        std::fprintf(stderr, "%s line %u: %s; line skipped\n", name.c_str(), problem.line, problem.reason.c_str());
}

// Reads the file again when it changed since the last reading. Callers hold
// the source lock. Returns false when the file exists but cannot be read.
bool refresh(Source &src, bool force)
{
    // Taken before the reading: if the file is written meanwhile, the next look-up sees another
    // identity and reads again.
    FileIdentity now = identify(src.name);
    if (src.loaded && !force && now == src.identity)
        return true;
    // Recorded before the outcome is known, so a failed reading is not repeated until the file
    // changes or force is set.
    src.loaded = true;
    src.identity = now;
    std::string text;
    if (!now.exists || !read_file(src.name, text)) {
        // A new object rather than a cleared one, because other threads may still be searching the
        // old settings.
        src.settings = std::make_shared<Settings>();
        return false;
    }
    src.settings = build(text);
    report(src.name, *src.settings);
    return true;
}

std::shared_ptr<const Settings> current()
{
    Source &src = source();
    std::lock_guard<std::mutex> guard(src.lock);
    refresh(src, false);
    return src.settings;
}

// The type without parameters and surrounding blanks, lower-cased.
std::string type_key(CONST_STRPTR type)
{
    std::string_view text(type);
    size_t semicolon = text.find(';');
    if (semicolon != std::string_view::npos)
        text = text.substr(0, semicolon);
    // Trimming follows the cut, so the blank before a semicolon goes too: " Image/GIF ; q=1"
    // becomes "image/gif".
    while (!text.empty() && (is_blank(text.front()) || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (is_blank(text.back()) || text.back() == '\n'))
        text.remove_suffix(1);
    return lower(text);
}

}  // namespace

LONG MimeAction_Parse(std::string_view text, std::vector<MimeActionEntry> &entries,
                      std::vector<MimeActionProblem> *problems)
{
    LONG added = 0;
    // Duplicates are sought only among entries added by this call; those the caller already had do
    // not count.
    size_t first_new = entries.size();
    ULONG number = 0;
    while (!text.empty()) {
        size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // Blank, comment and bad lines are counted as well, so the number matches what an editor
        // shows.
        number++;
        MimeActionEntry entry;
        std::string reason;
        if (!parse_line(line, entry, reason)) {
            if (problems)
                problems->push_back({number, reason});
            continue;
        }
        if (entry.type.empty())
            continue;
        bool duplicate = false;
        for (size_t i = first_new; i < entries.size() && !duplicate; i++)
            duplicate = Stricmp(entries[i].type.c_str(), entry.type.c_str()) == 0;
        if (duplicate) {
            if (problems)
                problems->push_back({number, "type " + entry.type + " given twice"});
            continue;
        }
        entries.push_back(std::move(entry));
        added++;
    }
    return added;
}

bool MimeAction_Find(CONST_STRPTR type, MimeActionEntry &out)
{
    if (!type)
        return false;
    // Holding the pointer keeps entries and index alive even if another thread loads new settings
    // during the search.
    std::shared_ptr<const Settings> settings = current();
    auto it = settings->byType.find(type_key(type));
    if (it == settings->byType.end())
        return false;
    out = settings->entries[it->second];
    return true;
}

LONG MimeAction_Get(CONST_STRPTR type, STRPTR drawer, STRPTR viewer, ULONG *action)
{
    MimeActionEntry entry;
    if (!MimeAction_Find(type, entry))
        return 0;
    // The parser keeps both texts below MIMEACTION_TEXT_MAX.
    if (drawer)
        std::memcpy(drawer, entry.drawer.c_str(), entry.drawer.size() + 1);
    if (viewer)
        std::memcpy(viewer, entry.viewer.c_str(), entry.viewer.size() + 1);
    if (action)
        *action = entry.action;
    return 1;
}

LONG MimeAction_Load(CONST_STRPTR name)
{
    Source &src = source();
    std::lock_guard<std::mutex> guard(src.lock);
    // The name changes and the file is read under one lock, so no look-up can pair the new name
    // with the old settings.
    src.name = name ? name : MIMEACTION_PREFS;
    if (!refresh(src, true))
        return -1;
    return static_cast<LONG>(src.settings->entries.size());
}

std::vector<MimeActionProblem> MimeAction_Problems()
{
    // Goes through current(), so it may itself read a changed file first; the caller gets its own
    // copy of the list.
    return current()->problems;
}
