// HTML bookmark files and hotlists for the bookmark manager.

#include "platform/mui/CManagerFormats.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/base/Latin1.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"

namespace {

// Turns HTML bookmark files and plain hotlists into groups and entries, writes a tree back as
// HTML, and frees such trees. Both readers load the whole file as one string, pick out address and
// name, and pass them to add_link, which appends through an Appender, so entries already in the
// target group stay in front. The HTML reader keeps a stack of Appenders to follow nested lists.
// The writer builds the whole page in memory before it touches the disk. FTP addresses are held
// without their scheme, so reading strips it and writing puts it back.
constexpr const char *kFtpScheme = "ftp://";

// Appends the file to out in pieces of up to 8192 bytes; an empty file gives an empty text and
// true.
bool read_whole(CONST_STRPTR path, std::string &out)
{
    BPTR file = Open(path, MODE_OLDFILE);
    if (!file)
        return false;
    char buffer[8192];
    for (LONG got; (got = Read(file, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(got));
    Close(file);
    return true;
}

// Appends to a group's lists in order.
struct Appender {
    // The tails point at the last null link inside the group or its nodes, not into the Appender,
    // so an Appender can be copied or moved by a growing vector. Two copies for one group drift
    // apart as soon as one of them appends, and the stale one would then overwrite a link.
    CManager_Group *group;
    CManager_Entry **entryTail;
    CManager_Group **groupTail;
    explicit Appender(CManager_Group *g) : group(g), entryTail(&g->entries), groupTail(&g->subgroups)
    {
        while (*entryTail)
            entryTail = &(*entryTail)->next;
        while (*groupTail)
            groupTail = &(*groupTail)->next;
    }
};

// Cuts text to size - 1 bytes and always ends it with a zero, so size must be at least 1. A name
// of 100 bytes keeps its first 79 in an 80-byte field.
void copy_cut(char *out, size_t size, const std::string &text)
{
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// A link as an entry; false when memory is short. Addresses that do not
// fit are left out (a cut address would lead elsewhere).
bool add_link(Appender &to, const std::string &address, const std::string &name, const std::string &alias)
{
    bool ftp = Strnicmp(address.c_str(), kFtpScheme, static_cast<LONG>(std::strlen(kFtpScheme))) == 0;
    std::string stored = ftp ? address.substr(std::strlen(kFtpScheme)) : address;
    // The room includes the closing zero, so 255 bytes is the longest address kept. A skipped link
    // still answers true, because callers stop reading on false.
    if (stored.empty() || stored.size() >= sizeof(CManager_Entry::address))
        return true;
    CManager_Entry *entry = CManager_AllocEntry(ftp ? CMENTRY_FTP : CMENTRY_WEB);
    if (!entry)
        return false;
    copy_cut(entry->address, sizeof entry->address, stored);
    // An entry without a name shows its address, here still with the scheme that the address field
    // drops.
    copy_cut(entry->name, sizeof entry->name, name.empty() ? address : name);
    copy_cut(entry->alias, sizeof entry->alias, alias);
    *to.entryTail = entry;
    to.entryTail = &entry->next;
    return true;
}

// Makes a single pass, so the result of one entity is not read again: "&amp;lt;" becomes "&lt;",
// not "<". An unknown entity stays in the text as written.
std::string decode_entities(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        size_t semi = text.find(';', i);
        // An ampersand whose semicolon is more than 8 characters away, or missing, counts as plain
        // text.
        std::string name = semi == std::string::npos || semi - i > 8 ? "" : text.substr(i + 1, semi - i - 1);
        char c = 0;
        if (name == "amp")
            c = '&';
        else if (name == "lt")
            c = '<';
        else if (name == "gt")
            c = '>';
        else if (name == "quot")
            c = '"';
        else if (name.size() > 1 && name[0] == '#') {
            // "&#x41;" gives the name "#x41", read in base 16 as 65, the letter A.
            unsigned long code = name[1] == 'x' || name[1] == 'X' ? std::strtoul(name.c_str() + 2, nullptr, 16)
                                                                   : std::strtoul(name.c_str() + 1, nullptr, 10);
            // The text holds one byte per character, so a code above 255 cannot be stored:
            // "&#8364;" is copied unchanged.
            if (code > 0 && code < 256)
                c = static_cast<char>(code);
        }
        if (c) {
            out += c;
            // Continues after the semicolon. A set c implies a name was found, so semi is a real
            // position here.
            i = semi;
        } else {
            out += '&';
        }
    }
    return out;
}

// Compares a prefix without regard to case and does not check that the tag name ends there. That
// is why inner_text lists "<A " with each kind of blank: a bare "<A" would also stop at
// "<ADDRESS>".
bool starts_tag(const std::string &html, size_t at, const char *name)
{
    return Strnicmp(html.c_str() + at, name, static_cast<LONG>(std::strlen(name))) == 0;
}

// Text of an element up to its end tag, inner tags left out, blanks folded.
// An element left open ends at the next link, heading or list tag.
std::string inner_text(const std::string &html, size_t &at, const char *endTag)
{
    std::string text;
    size_t end = at;
    for (;; ++end) {
        // Tags that are neither the end tag nor a stop, such as <B>, are stepped over and the
        // search goes on behind their "<".
        end = html.find('<', end);
        if (end == std::string::npos || starts_tag(html, end, endTag))
            break;
        bool structural = false;
        for (const char *stop : {"<A ", "<A\n", "<A\t", "<A>", "<DT", "<DL", "</DL", "<H3"})
            structural = structural || starts_tag(html, end, stop);
        if (structural)
            break;
    }
    bool inTag = false, blank = false;
    for (size_t i = at; i < (end == std::string::npos ? html.size() : end); ++i) {
        char c = html[i];
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag) {
            bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            if (space) {
                // A blank is only remembered here and written before the next visible character,
                // so leading and trailing blanks vanish: " Foo <B>bar</B> " gives "Foo bar".
                blank = !text.empty();
            } else {
                if (blank)
                    text += ' ';
                blank = false;
                text += c;
            }
        }
    }
    // Leaves at on the "<" that ended the text, so the caller's loop meets that tag next and a
    // link or list that cut the element short is still handled.
    at = end == std::string::npos ? html.size() : end;
    // Decoding comes last, or a "&lt;" in a name would be taken for the start of a tag.
    return decode_entities(text);
}

// The value of attribute name in a tag's text (between "<" and ">").
std::string attribute(const std::string &tag, const char *name)
{
    size_t length = std::strlen(name);
    for (size_t i = 0; i + length < tag.size(); ++i) {
        // The name must start the tag text or follow a blank, so HREF is not found inside
        // DATA-HREF.
        if (Strnicmp(tag.c_str() + i, name, static_cast<LONG>(length)) != 0 ||
            (i > 0 && tag[i - 1] != ' ' && tag[i - 1] != '\t' && tag[i - 1] != '\n'))
            continue;
        size_t p = i + length;
        while (p < tag.size() && tag[p] == ' ')
            ++p;
        if (p >= tag.size() || tag[p] != '=')
            continue;
        ++p;
        while (p < tag.size() && tag[p] == ' ')
            ++p;
        // A quoted value runs to the same kind of quote and may hold blanks; an unquoted one ends
        // at the first space or ">".
        char quote = p < tag.size() && (tag[p] == '"' || tag[p] == '\'') ? tag[p++] : 0;
        size_t end = p;
        while (end < tag.size() && (quote ? tag[end] != quote : tag[end] != ' ' && tag[end] != '>'))
            ++end;
        return decode_entities(tag.substr(p, end - p));
    }
    return "";
}

// Needs the whole tag name, so "A" matches "A HREF=..." but not "ADDRESS".
bool tag_is(const std::string &tag, const char *name)
{
    size_t length = std::strlen(name);
    return tag.size() >= length && Strnicmp(tag.c_str(), name, static_cast<LONG>(length)) == 0 &&
           (tag.size() == length || tag[length] == ' ' || tag[length] == '\t' || tag[length] == '\n' ||
            tag[length] == '>');
}

std::string escaped(const char *text)
{
    std::string out;
    for (const char *p = text; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += *p; break;
        }
    }
    return out;
}

bool wanted(const CManager_Entry *e, IPTR which)
{
    // Every type other than FTP counts as web, so the two single exports split the entries without
    // loss or overlap.
    return which == CMANAGER_EXPORT_ALL || (which == CMANAGER_EXPORT_FTP) == (e->type == CMENTRY_FTP);
}

// Looks through all levels below the group, so a group with nothing to export is left out together
// with its heading. This holds for an export of everything too: an empty group is not written.
bool has_wanted(const CManager_Group *group, IPTR which)
{
    for (const CManager_Entry *e = group->entries; e; e = e->next)
        if (wanted(e, which))
            return true;
    for (const CManager_Group *g = group->subgroups; g; g = g->next)
        if (has_wanted(g, which))
            return true;
    return false;
}

void write_group(std::string &out, const CManager_Group *group, IPTR which, int depth)
{
    std::string indent(static_cast<size_t>(depth) * 4, ' ');
    for (const CManager_Entry *e = group->entries; e; e = e->next) {
        if (!wanted(e, which))
            continue;
        std::string address = e->address;
        // Undoes the cut made in add_link: "host/pub" gets its scheme back, while an address that
        // already carries one is left alone.
        if (e->type == CMENTRY_FTP && address.find("://") == std::string::npos)
            address = kFtpScheme + address;
        out += indent + "<DT><A HREF=\"" + escaped(address.c_str()) + "\"";
        if (e->alias[0])
            out += " SHORTCUTURL=\"" + escaped(e->alias) + "\"";
        out += ">" + escaped(e->name) + "</A>\n";
    }
    for (const CManager_Group *g = group->subgroups; g; g = g->next) {
        if (!has_wanted(g, which))
            continue;
        out += indent + "<DT><H3>" + escaped(g->name) + "</H3>\n" + indent + "<DL><p>\n";
        write_group(out, g, which, depth + 1);
        out += indent + "</DL><p>\n";
    }
}

}  // namespace

bool CManagerFormats_ReadHTML(CONST_STRPTR path, CManager_Group *into)
{
    std::string html;
    if (!path || !into || !read_whole(path, html))
        return false;
    // The bottom element stands for the target group and is never popped, so stack.back() is valid
    // throughout.
    std::vector<Appender> stack{Appender(into)};
    CManager_Group *heading = nullptr;  // a group named by <H3>, waiting for its list
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at)) {
        size_t close = html.find('>', at);
        // A tag cut off by the end of the file ends the reading; what was gathered so far stays,
        // and the answer is still true.
        if (close == std::string::npos)
            break;
        std::string tag = html.substr(at + 1, close - at - 1);
        at = close + 1;
        if (tag_is(tag, "A")) {
            std::string href = attribute(tag, "HREF");
            std::string name = inner_text(html, at, "</A");
            if (!href.empty() && !add_link(stack.back(), href, name, attribute(tag, "SHORTCUTURL")))
                break;
        } else if (tag_is(tag, "H3")) {
            auto *group = new (std::nothrow) CManager_Group{};
            if (!group)
                break;
            copy_cut(group->name, sizeof group->name, inner_text(html, at, "</H3"));
            Appender &top = stack.back();
            *top.groupTail = group;
            top.groupTail = &group->next;
            // The group is already linked into its parent, so it has an owner even if no list
            // follows; it then stays empty.
            heading = group;
        } else if (tag_is(tag, "DL")) {
            // The outermost list is the file's own; a list after a heading
            // is that group's.
            stack.push_back(heading ? Appender(heading) : stack.back());
            heading = nullptr;
        } else if (tag_is(tag, "/DL")) {
            if (stack.size() > 1) {
                Appender inner = stack.back();
                stack.pop_back();
                // A nameless nested list shares its parent's tails.
                if (inner.group == stack.back().group)
                    stack.back() = inner;
            }
            // A heading whose list never came must not claim a list that opens after its parent
            // has closed.
            heading = nullptr;
        }
    }
    return true;
}

bool CManagerFormats_ReadHotlist(CONST_STRPTR path, CManager_Group *into)
{
    std::string text;
    if (!path || !into || !read_whole(path, text))
        return false;
    Appender to(into);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        // Also removes the carriage return of files with CR LF line ends, which would otherwise
        // end up in the name or address.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        // The first run of blanks parts address from name; later blanks belong to the name.
        // "host/pub  My files" gives "host/pub" and "My files", and a line without a blank has no
        // name.
        size_t gap = line.find_first_of(" \t", first);
        std::string address = line.substr(first, gap == std::string::npos ? std::string::npos : gap - first);
        size_t nameAt = gap == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", gap);
        std::string name = nameAt == std::string::npos ? "" : line.substr(nameAt);
        if (!add_link(to, address, name, ""))
            break;
    }
    return true;
}

bool CManagerFormats_WriteHTML(CONST_STRPTR path, const CManager_Group *root, IPTR which)
{
    if (!path)
        return false;
    std::string out = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\">\n"
                      "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n";
    if (root)
        write_group(out, root, which, 1);
    out += "</DL><p>\n";
    std::string fresh = std::string(path) + ".new";
    // Bookmarks are the user's own: a left-over file would keep its mode,
    // the new one is private.
    DeleteFile(fresh.c_str());
    BPTR file = Dos_OpenWithPermissions(fresh.c_str(), MODE_NEWFILE, 0600);
    if (!file)
        return false;
    bool ok = Write(file, out.data(), static_cast<LONG>(out.size())) == static_cast<LONG>(out.size());
    // Close comes first in the test so that it runs even after a failed write; its own failure
    // counts too, as it can report data that never reached the disk.
    ok = Close(file) && ok;
    // The finished file takes the place of the old one only when it was written whole.
    return ok && Dos_ReplaceFile(fresh.c_str(), path, (std::string(path) + ".bak").c_str(), FALSE);
}

// Frees the group, the siblings after it and everything below, so pass the first of a list, or a
// root, already unlinked. Recursion follows the nesting, the loop the siblings; null does nothing.
void CManagerFormats_FreeGroups(CManager_Group *group)
{
    while (group) {
        // Links are read before their node is freed, here and for the entries below.
        CManager_Group *next = group->next;
        CManagerFormats_FreeGroups(group->subgroups);
        for (CManager_Entry *e = group->entries; e;) {
            CManager_Entry *after = e->next;
            CManager_FreeEntry(e);
            e = after;
        }
        delete group;
        group = next;
    }
}
