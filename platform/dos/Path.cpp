/*
 * Turns dos names into absolute Linux paths and keeps the process-wide state this needs: the
 * assign table, the private temporary directory and the program directory. A name with a colon
 * part is looked up in the table, or worked out on demand for PROGDIR, T and RAM, and the rest is
 * added as text without asking the file system. The helpers that expect table_mutex to be held do
 * not lock it, so a public function locks once and must not call another locking one meanwhile.
 * Joining and splitting paths is text work that touches no shared state.
 */
#include "platform/dos/Path.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/base/Latin1.h"
#include "platform/dos/DosError.h"
#include "platform/dos/Handles.h"
#include "platform/dos/Lock.h"

using namespace dos_internal;

namespace {

// Guards all the variables below, down to program_dir_default. It is not recursive: one thread
// must not take it twice.
std::mutex table_mutex;
std::map<std::string, std::string> assign_table;  // upper-case name -> Linux directory
bool table_ready = false;
std::string temp_dir;           // made on first use
BPTR program_dir_override = 0;  // the caller's lock
// Made by the first GetProgramDir call that finds no override, then kept, so a later change of
// TREVANEDIR does not move it.
DosLock *program_dir_default = nullptr;

std::string upper_name(const char *name, size_t length)
{
    std::string out(name, length);
    // Without the cast, Latin-1 letters above 127 could reach ToUpper as negative values.
    for (char &c : out)
        c = static_cast<char>(ToUpper(static_cast<unsigned char>(c)));
    return out;
}

// An empty HOME counts as unset; then the user database is asked, and "/" is the last resort, so
// the result is usable as a prefix in every case.
std::string home_dir()
{
    const char *home = getenv("HOME");
    if (home && *home)
        return home;
    struct passwd pw, *result = nullptr;
    char buffer[4096];
    // pw_dir points into buffer, so its text must be copied into the result before this function
    // returns.
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return "/";
}

std::string executable_dir()
{
    char buffer[PATH_MAX];
    // readlink writes no closing zero; the count n is what marks the end of the path.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return current_dir_path();
    std::string path(buffer, static_cast<size_t>(n));
    std::string dir, name;
    split_path(path, dir, name);
    return dir;
}

// Caller holds table_mutex.
void fill_defaults()
{
    if (table_ready)
        return;
    // Set once and never cleared: a default that Dos_SetAssign removed or replaced must not come
    // back on the next lookup.
    table_ready = true;
    std::string config = home_dir() + "/.config/trevane";
    assign_table["ENV"] = config + "/env";
    assign_table["ENVARC"] = config + "/env";
    assign_table["S"] = config + "/s";
    assign_table["SYS"] = "/";
}

// Caller holds table_mutex.
bool make_temp_dir(std::string &out)
{
    // temp_dir is set only after mkdtemp succeeded, so a failed attempt leaves it empty and the
    // next call tries again.
    if (temp_dir.empty()) {
        const char *base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/trevane-XXXXXX";
        // mkdtemp overwrites the X characters in place, so it needs a writable, zero-terminated
        // copy of the pattern.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        if (!mkdtemp(name.data())) {
            set_errno_error(errno);
            return false;
        }
        chmod(name.data(), 0700);
        temp_dir = name.data();
    }
    out = temp_dir;
    return true;
}

// Caller holds table_mutex.
std::string program_dir_path()
{
    if (program_dir_override) {
        // When the override does not yield a lock object, the search goes on with the environment
        // and then the executable.
        DosLock *lock = lock_from(program_dir_override);
        if (lock)
            return lock->path;
    }
    const char *env = getenv("TREVANEDIR");
    if (env && *env)
        return env;
    return executable_dir();
}

// Caller holds table_mutex. The Linux directory of an assign.
bool lookup_assign(const std::string &upper, std::string &out)
{
    fill_defaults();
    if (upper == "PROGDIR") {
        out = program_dir_path();
        return true;
    }
    // An entry made by Dos_SetAssign wins over the temporary directory. Without one, T and RAM
    // both give the same directory, made here if needed.
    if (upper == "T" || upper == "RAM") {
        auto it = assign_table.find(upper);
        if (it != assign_table.end()) {
            out = it->second;
            return true;
        }
        return make_temp_dir(out);
    }
    auto it = assign_table.find(upper);
    if (it == assign_table.end()) {
        SetIoErr(ERROR_OBJECT_NOT_FOUND);
        return false;
    }
    out = it->second;
    return true;
}

// The rest behind an assign: empty components go to the parent.
void append_dos_rest(std::string &base, const char *rest)
{
    const char *p = rest;
    while (*p) {
        const char *slash = strchr(p, '/');
        size_t length = slash ? static_cast<size_t>(slash - p) : strlen(p);
        if (length == 0 && !slash)
            break;
        // The parent step is written as ".." and left for the system to resolve: base "/x" with
        // rest "a//b" becomes "/x/a/../b".
        std::string component = length == 0 ? std::string("..") : std::string(p, length);
        if (base.empty() || base.back() != '/')
            base += '/';
        base += component;
        if (!slash)
            break;
        p = slash + 1;
    }
}

// Length of the volume part including its colon, or 0 when there is none: "ENV:x" gives 4, ":x"
// gives 1, and "a/b:c" gives 0 because a slash comes first.
size_t assign_length(const char *name)
{
    for (const char *p = name; *p; ++p) {
        if (*p == '/')
            return 0;
        if (*p == ':')
            return static_cast<size_t>(p - name) + 1;
    }
    return 0;
}

// Goes one level up in a dos path held as text (AddPart).
void go_up(std::string &path)
{
    if (path.empty() || path == "." ) {
        path = "..";
        return;
    }
    if (path == "/")
        return;
    // Behind a volume name a run of "/" means parents already: add one more.
    // Searched by hand: GCC 12 under LTO warns falsely about find(char) here.
    size_t colon = 0;
    while (colon < path.size() && path[colon] != ':')
        ++colon;
    if (colon < path.size() && path.find_first_not_of('/', colon + 1) == std::string::npos) {
        path += '/';
        return;
    }
    // Trailing slashes go first, so that "a/b/" loses "b" and not an empty last component.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t cut = path.find_last_of("/:");
    std::string last = cut == std::string::npos ? path : path.substr(cut + 1);
    // A parent step cannot be cancelled by removing it; that would lead back down. Going up from
    // ".." therefore gives "../..".
    if (last == "..") {
        path += "/..";
        return;
    }
    if (cut == std::string::npos) {
        path.clear();
        return;
    }
    path.erase(cut + 1);
    // The slash left by the cut is dropped, except for the root and where it follows a colon:
    // "vol:/a" becomes "vol:/", whose slash itself means the parent of the volume.
    if (path.size() > 1 && path.back() == '/' && path[path.size() - 2] != ':' && path[path.size() - 2] != '/')
        path.pop_back();
}

// No slash is added behind a colon or an existing slash, since an extra one there would read as a
// step to the parent.
void append_name(std::string &path, const std::string &name)
{
    if (path.empty())
        path = name;
    else if (path.back() == ':' || path.back() == '/')
        path += name;
    else
        path += '/' + name;
}

}  // namespace

bool Dos_ResolvePath(CONST_STRPTR name, std::string &out)
{
    if (!name) {
        SetIoErr(ERROR_OBJECT_NOT_FOUND);
        return false;
    }
    size_t prefix = assign_length(name);
    if (prefix > 0) {
        std::string base;
        // Only the colon was given, so the volume name is empty and the path starts at the root
        // without a table lookup.
        if (prefix == 1) {
            base = "/";
        } else {
            // The lock covers the lookup only; base is a private copy afterwards.
            std::lock_guard<std::mutex> guard(table_mutex);
            if (!lookup_assign(upper_name(name, prefix - 1), base))
                return false;
        }
        append_dos_rest(base, name + prefix);
        out = std::move(base);
        return true;
    }
    if (name[0] == '/') {
        out = name;
        return true;
    }
    out = current_dir_path();
    // An empty name stands for the current directory itself.
    if (*name) {
        if (out.empty() || out.back() != '/')
            out += '/';
        out += name;
    }
    return true;
}

BOOL Dos_SetAssign(CONST_STRPTR name, CONST_STRPTR target)
{
    if (!name || !*name || strpbrk(name, ":/")) {
        SetIoErr(ERROR_BAD_NAME);
        return FALSE;
    }
    std::string upper = upper_name(name, strlen(name));
    if (upper == "PROGDIR") {
        SetIoErr(ERROR_BAD_NAME);
        return FALSE;
    }
    std::string path;
    // Must come before the lock is taken, because Dos_ResolvePath locks table_mutex itself. A
    // relative target is fixed to the current directory of this moment.
    if (target && !Dos_ResolvePath(target, path))
        return FALSE;
    std::lock_guard<std::mutex> guard(table_mutex);
    // Defaults go in before the change; filled in later, they would overwrite the new entry or
    // restore the removed one.
    fill_defaults();
    if (target)
        assign_table[upper] = path;
    else
        assign_table.erase(upper);
    return TRUE;
}

bool Dos_GetAssign(CONST_STRPTR name, std::string &out)
{
    if (!name || !*name) {
        SetIoErr(ERROR_OBJECT_NOT_FOUND);
        return false;
    }
    std::lock_guard<std::mutex> guard(table_mutex);
    return lookup_assign(upper_name(name, strlen(name)), out);
}

BOOL Dos_HasAssign(CONST_STRPTR name)
{
    return name && assign_length(name) > 0 ? TRUE : FALSE;
}

// Leading slashes first shorten the path, then components are added one by one, and each extra
// slash between them takes one off again: "a" with "x//y" goes to "a/x", back to "a", then to
// "a/y".
std::string Dos_AddPart(const std::string &dirname, const std::string &filename)
{
    if (filename.empty())
        return dirname;
    if (assign_length(filename.c_str()) > 0)
        return filename;
    std::string path = dirname;
    size_t i = 0;
    while (i < filename.size() && filename[i] == '/') {
        go_up(path);
        ++i;
    }
    while (i < filename.size()) {
        size_t slash = filename.find('/', i);
        if (slash == std::string::npos) {
            append_name(path, filename.substr(i));
            break;
        }
        append_name(path, filename.substr(i, slash - i));
        i = slash + 1;
        if (i == filename.size()) {  // a trailing "/" stays
            if (path.empty() || (path.back() != '/' && path.back() != ':'))
                path += '/';
            break;
        }
        while (i < filename.size() && filename[i] == '/') {
            go_up(path);
            ++i;
        }
    }
    return path;
}

BOOL AddPart(STRPTR dirname, CONST_STRPTR filename, ULONG size)
{
    if (!dirname || !filename) {
        SetIoErr(ERROR_OBJECT_NOT_FOUND);
        return FALSE;
    }
    // The result is built apart from the buffer, so dirname is still whole when it turns out not
    // to fit.
    std::string joined = Dos_AddPart(dirname, filename);
    if (joined.size() + 1 > size) {
        SetIoErr(ERROR_LINE_TOO_LONG);
        return FALSE;
    }
    memcpy(dirname, joined.c_str(), joined.size() + 1);
    return TRUE;
}

STRPTR FilePart(CONST_STRPTR path)
{
    if (!path)
        return nullptr;
    const char *start = path;
    for (const char *p = path; *p; ++p)
        if (*p == '/' || *p == ':')
            start = p + 1;
    return const_cast<STRPTR>(start);
}

STRPTR PathPart(CONST_STRPTR path)
{
    if (!path)
        return nullptr;
    const char *file = FilePart(path);
    if (file == path)
        return const_cast<STRPTR>(path);
    const char *end = file;
    // Drop the "/" before the file part, but keep a volume's ":" and the root.
    if (end[-1] == '/' && end - 1 > path && end[-2] != ':' && end[-2] != '/')
        --end;
    return const_cast<STRPTR>(end);
}

BPTR GetProgramDir()
{
    std::lock_guard<std::mutex> guard(table_mutex);
    if (program_dir_override)
        return program_dir_override;
    if (!program_dir_default) {
        std::string path = program_dir_path();
        program_dir_default = make_lock(path, SHARED_LOCK);
        // A TREVANEDIR that cannot be locked falls back to the executable's directory. If that
        // fails too, 0 is returned and the next call tries again.
        if (!program_dir_default && getenv("TREVANEDIR"))
            program_dir_default = make_lock(executable_dir(), SHARED_LOCK);
    }
    return reinterpret_cast<BPTR>(program_dir_default);
}

BPTR SetProgramDir(BPTR lock)
{
    // Only the handle is swapped: neither lock is released, and the cached default stays ready for
    // a return to 0.
    std::lock_guard<std::mutex> guard(table_mutex);
    BPTR old = program_dir_override;
    program_dir_override = lock;
    return old;
}

bool Dos_TempDir(std::string &out)
{
    std::lock_guard<std::mutex> guard(table_mutex);
    return make_temp_dir(out);
}

void Dos_RemoveTempDir()
{
    std::string dir;
    {
        std::lock_guard<std::mutex> guard(table_mutex);
        // Emptying temp_dir under the lock lets another thread make a new directory at once, while
        // the slow removal runs unlocked.
        dir.swap(temp_dir);
    }
    if (!dir.empty()) {
        // The error_code form is used so that a failed removal does not throw; the result is
        // ignored.
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
}
