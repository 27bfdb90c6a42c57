/*
 * Keeps one face choice for each kind, bold and italic in memory and mirrors the table in a text
 * file. Both entry points first load that file if it was not read yet or if its path has changed
 * since; a first line that differs from the present configuration stamp leaves the table empty. A
 * lookup also compares the face file's own stamp before it answers. A store replaces one entry and
 * writes the whole table again under the configuration stamp taken at load time. The table is
 * shared without a lock, so calls must not overlap.
 */
#include "platform/graphics/FontFaceCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Must match the number of FamilyKind values: they index the table directly and are written to the
// file as one digit.
constexpr int kinds = 3;

struct Entry {
    bool present = false;
    FaceChoice choice;
    std::string stamp;  // the face file's size and modification time
};

struct Cache {
    bool loaded = false;
    std::string path;
    std::string configStamp;
    Entry entries[kinds][2][2];
};

Cache &cache()
{
    static auto *c = new Cache;  // never destroyed: faces may be asked for at exit
    return *c;
}

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::string cache_path()
{
    // Set but empty differs from unset here: the empty path turns the file off, while an unset
    // variable falls through to the cache drawers below.
    if (const char *own = std::getenv("TREVANE_FONT_CACHE"))
        return own;
    std::string base = env("XDG_CACHE_HOME");
    if (base.empty()) {
        std::string home = env("HOME");
        if (home.empty())
            return "";
        base = home + "/.cache";
    }
    return base + "/trevane/font-faces";
}

std::string file_stamp(const std::string &path)
{
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return "-";
    return std::to_string(st.st_size) + "." + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + "." + std::to_string(st.st_ino);
}

// What decides fontconfig's answers: its configuration files and drawers,
// the environment that points elsewhere, the drawers fonts are installed
// into, and fontconfig's own cache drawer (rebuilt after every install).
std::string config_stamp()
{
    std::string home = env("HOME"), config = env("XDG_CONFIG_HOME"), data = env("XDG_DATA_HOME");
    if (config.empty() && !home.empty())
        config = home + "/.config";
    if (data.empty() && !home.empty())
        data = home + "/.local/share";
    std::string stamp = env("FONTCONFIG_FILE") + "|" + env("FONTCONFIG_PATH") + "|" + env("FONTCONFIG_SYSROOT");
    // A missing path adds "-", so a file or drawer that appears later changes the stamp as well.
    for (const std::string &path :
         {std::string("/etc/fonts/fonts.conf"), std::string("/etc/fonts/conf.d"), std::string("/etc/fonts/local.conf"),
          config + "/fontconfig", config + "/fontconfig/fonts.conf", config + "/fontconfig/conf.d", home + "/.fonts.conf",
          std::string("/usr/share/fonts"), std::string("/usr/share/fonts/truetype"),
          std::string("/usr/share/fonts/opentype"), std::string("/usr/local/share/fonts"), data + "/fonts",
          home + "/.fonts", std::string("/var/cache/fontconfig")})
        stamp += "|" + file_stamp(path);
    return stamp;
}

// One line an entry: kind bold italic, then file, index, family, the face's
// own bold and italic, and its file stamp, separated by tabs.
void load(Cache &c)
{
    for (auto &byKind : c.entries)
        for (auto &byBold : byKind)
            for (Entry &e : byBold)
                e = Entry{};
    // Set before anything can fail, so a missing or outdated file is not read again on every
    // lookup.
    c.loaded = true;
    c.path = cache_path();
    c.configStamp = config_stamp();
    if (c.path.empty())
        return;
    std::ifstream in(c.path);
    std::string line;
    // The entries stay empty after a mismatch, and the next save replaces the outdated file.
    if (!std::getline(in, line) || line != c.configStamp)
        return;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        // An empty family still counts as a field because a tab follows it, so the count of seven
        // holds.
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.size() != 7 || fields[0].size() != 3)
            continue;
        // "210" is kind 2 (Mono), bold, not italic. The range checks keep a damaged line from
        // indexing outside the table.
        int kind = fields[0][0] - '0', bold = fields[0][1] - '0', italic = fields[0][2] - '0';
        if (kind < 0 || kind >= kinds || (bold != 0 && bold != 1) || (italic != 0 && italic != 1))
            continue;
        Entry &e = c.entries[kind][bold][italic];
        e.choice.file = fields[1];
        e.choice.index = std::atoi(fields[2].c_str());
        e.choice.family = fields[3];
        e.choice.bold = fields[4] == "1";
        e.choice.italic = fields[5] == "1";
        e.stamp = fields[6];
        e.present = !e.choice.file.empty();
    }
}

void save(const Cache &c)
{
    if (c.path.empty())
        return;
    size_t slash = c.path.rfind('/');
    // Makes at most the last two drawers: for "/a/b/c" first "/a", then "/a/b". Results are
    // ignored because existing drawers are normal and a real failure shows when the file is
    // opened.
    if (slash != std::string::npos && slash > 0) {
        std::string drawer = c.path.substr(0, slash);
        size_t parent = drawer.rfind('/');
        if (parent != std::string::npos && parent > 0)
            (void)mkdir(drawer.substr(0, parent).c_str(), 0700);
        (void)mkdir(drawer.c_str(), 0700);
    }
    // The process number keeps two processes from writing into the same temporary file.
    std::string temporary = c.path + "." + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out)
            return;
        out << c.configStamp << '\n';
        for (int k = 0; k < kinds; ++k)
            for (int b = 0; b < 2; ++b)
                for (int i = 0; i < 2; ++i) {
                    const Entry &e = c.entries[k][b][i];
                    if (!e.present)
                        continue;
                    out << k << b << i << '\t' << e.choice.file << '\t' << e.choice.index << '\t' << e.choice.family
                        << '\t' << (e.choice.bold ? 1 : 0) << '\t' << (e.choice.italic ? 1 : 0) << '\t' << e.stamp
                        << '\n';
                }
        // A failed write returns before the rename, so the previous file stays in place; the
        // block's end closes the stream first.
        if (!out.flush())
            return;
    }
    // Another process may write at the same time: each renames a whole file.
    if (std::rename(temporary.c_str(), c.path.c_str()) != 0)
        (void)std::remove(temporary.c_str());
}

bool usable(const FaceChoice &choice)
{
    // Tabs and line ends would break the file's lines.
    for (const std::string *text : {&choice.file, &choice.family})
        if (text->find_first_of("\t\r\n") != std::string::npos)
            return false;
    return !choice.file.empty();
}

}  // namespace

bool FontFaceCache_Find(FamilyKind kind, bool bold, bool italic, FaceChoice &out)
{
    Cache &c = cache();
    if (!c.loaded || c.path != cache_path())
        load(c);
    Entry &e = c.entries[static_cast<int>(kind)][bold][italic];
    // The face file is examined on each lookup, so a font replaced while the process runs is
    // noticed without a reload.
    if (!e.present || file_stamp(e.choice.file) != e.stamp)
        return false;
    out = e.choice;
    return true;
}

void FontFaceCache_Store(FamilyKind kind, bool bold, bool italic, const FaceChoice &choice)
{
    Cache &c = cache();
    if (!c.loaded || c.path != cache_path())
        load(c);
    if (c.path.empty() || !usable(choice))
        return;
    Entry &e = c.entries[static_cast<int>(kind)][bold][italic];
    std::string stamp = file_stamp(choice.file);
    // An identical choice needs no rewrite; a changed stamp does, or lookups would go on refusing
    // the entry.
    if (e.present && e.stamp == stamp && e.choice.file == choice.file && e.choice.index == choice.index)
        return;
    e.present = true;
    e.choice = choice;
    e.stamp = stamp;
    save(c);
}
