/*
 * Looks up, stores and removes named variables held in three places: a table in memory, the
 * process environment and files below the ENV assign. Each entry point checks the name first,
 * since it becomes part of a file path. A lookup goes through the places in order and stops at the
 * first hit; storing and deleting touch just one place, chosen by the local flag, and leave the
 * environment alone. The table is shared by all threads under one mutex, which is not held during
 * file access.
 */
#include "platform/dos/Var.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dos/DosError.h"
#include "platform/dos/Handles.h"
#include "platform/dos/Path.h"

using namespace dos_internal;

namespace {

std::mutex local_mutex;
std::map<std::string, std::string> local_vars;

// Walks the name one component at a time. "a//b", "./a" and "a/../b" are refused, so a name cannot
// climb out of the directory it is appended to.
bool valid_name(const char *name)
{
    if (!name || !*name || name[0] == '/' || strchr(name, ':'))
        return false;
    const char *p = name;
    while (*p) {
        const char *slash = strchr(p, '/');
        size_t length = slash ? static_cast<size_t>(slash - p) : strlen(p);
        if (length == 0 || (length == 1 && p[0] == '.') || (length == 2 && p[0] == '.' && p[1] == '.'))
            return false;
        if (!slash)
            break;
        p = slash + 1;
    }
    return true;
}

bool env_file(const char *name, std::string &path)
{
    std::string dir;
    if (!Dos_GetAssign("ENV", dir))
        return false;
    path = dir + "/" + name;
    return true;
}

bool read_file(const std::string &path, std::string &value)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // A directory can be opened for reading too, and a name such as "a" may be one when "a/b"
    // exists, so the type is checked here.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    value.clear();
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        value.append(buffer, static_cast<size_t>(n));
    close(fd);
    // Zero means the end was reached. After a read error value may hold a part of the file, so
    // callers must not use it when the result is false.
    return n == 0;
}

// Makes every directory up to the file's own, mode 0700.
bool make_parents(const std::string &path)
{
    // The search starts at 1 to skip a leading slash. For "/e/a/b" it makes "/e" and "/e/a"; "b"
    // has no slash after it and is left to the caller. Directories that exist already are fine.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            set_errno_error(errno);
            return false;
        }
    }
    return true;
}

// Writes a temporary file beside the target and renames it over the target, so a reader opening
// the path gets the old value or the new one, not a half-written one. Being in the same directory
// keeps the rename within one file system.
bool write_file(const std::string &path, const char *data, size_t length)
{
    if (!make_parents(path))
        return false;
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back(0);
    int fd = mkostemp(name.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) {
        set_errno_error(errno);
        return false;
    }
    size_t done = 0;
    while (done < length) {
        ssize_t n = write(fd, data + done, length - done);
        if (n <= 0) {
            // Saved first, because close and unlink may change errno.
            int error = errno;
            close(fd);
            unlink(name.data());
            set_errno_error(error);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // A failed close may report a late write error, so the old file is then left in place.
    if (close(fd) != 0 || rename(name.data(), path.c_str()) != 0) {
        int error = errno;
        unlink(name.data());
        set_errno_error(error);
        return false;
    }
    return true;
}

}  // namespace

LONG GetVar(CONST_STRPTR name, STRPTR buffer, LONG size, ULONG flags)
{
    if (!valid_name(name)) {
        SetIoErr(ERROR_BAD_NAME);
        return -1;
    }
    std::string value;
    bool found = false;
    if (!(flags & GVF_GLOBAL_ONLY)) {
        std::lock_guard<std::mutex> guard(local_mutex);
        auto it = local_vars.find(name);
        if (it != local_vars.end()) {
            value = it->second;
            found = true;
        }
    }
    // Names with a slash skip the environment and can come only from the table or a file.
    if (!found && !(flags & GVF_GLOBAL_ONLY) && !strchr(name, '/')) {
        const char *env = getenv(name);
        if (env) {
            value = env;
            found = true;
        }
    }
    if (!found && !(flags & GVF_LOCAL_ONLY)) {
        std::string path;
        found = env_file(name, path) && read_file(path, value);
    }
    if (!found) {
        SetIoErr(ERROR_OBJECT_NOT_FOUND);
        return -1;
    }
    // Cut before the length is taken, so for "ab\ncd" IoErr becomes 2, or 5 with GVF_BINARY_VAR.
    if (!(flags & GVF_BINARY_VAR)) {
        size_t newline = value.find('\n');
        if (newline != std::string::npos)
            value.resize(newline);
    }
    LONG stored = 0;
    if (buffer && size > 0) {
        // "hello" into a size of 4 stores three bytes and a zero, or four bytes with
        // GVF_DONT_NULL_TERM.
        size_t room = (flags & GVF_DONT_NULL_TERM) ? static_cast<size_t>(size) : static_cast<size_t>(size - 1);
        size_t n = value.size() < room ? value.size() : room;
        memcpy(buffer, value.data(), n);
        if (!(flags & GVF_DONT_NULL_TERM))
            buffer[n] = 0;
        stored = static_cast<LONG>(n);
    }
    // A caller detects a cut value by comparing this with the returned count. With a NULL buffer
    // the result is 0 and this alone tells the size needed.
    SetIoErr(static_cast<LONG>(value.size()));
    return stored;
}

BOOL SetVar(CONST_STRPTR name, CONST_STRPTR buffer, LONG size, ULONG flags)
{
    if (!valid_name(name)) {
        SetIoErr(ERROR_BAD_NAME);
        return FALSE;
    }
    if (!buffer)
        buffer = "";
    // With a size of 0 or more the bytes are taken as they are, zeros included.
    size_t length = size < 0 ? strlen(buffer) : static_cast<size_t>(size);
    if (flags & GVF_LOCAL_ONLY) {
        std::lock_guard<std::mutex> guard(local_mutex);
        local_vars[name] = std::string(buffer, length);
        return TRUE;
    }
    std::string path;
    if (!env_file(name, path))
        return FALSE;
    return write_file(path, buffer, length) ? TRUE : FALSE;
}

// Removing a local variable can uncover one of the same name in the environment or in ENV:, which
// GetVar then finds.
BOOL DeleteVar(CONST_STRPTR name, ULONG flags)
{
    if (!valid_name(name)) {
        SetIoErr(ERROR_BAD_NAME);
        return FALSE;
    }
    if (flags & GVF_LOCAL_ONLY) {
        std::lock_guard<std::mutex> guard(local_mutex);
        if (local_vars.erase(name) == 0) {
            SetIoErr(ERROR_OBJECT_NOT_FOUND);
            return FALSE;
        }
        return TRUE;
    }
    std::string path;
    if (!env_file(name, path))
        return FALSE;
    if (unlink(path.c_str()) != 0) {
        set_errno_error(errno);
        return FALSE;
    }
    return TRUE;
}
