/*
 * Keeps a comment for a file in an extended attribute or, where the file system refuses those, in
 * a store file in the same directory. SetComment and GetComment resolve the name, try the
 * attribute and fall back to the store. The store is read and rewritten whole, with store_mutex
 * held. Its records go by file name, so they do not follow a file by themselves: deletions and
 * renames have to be passed on through comment_store_forget and comment_store_move.
 */
#include "platform/dos/Comment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/DosError.h"
#include "platform/dos/Handles.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"

using namespace dos_internal;

namespace {

constexpr const char ATTRIBUTE[] = "user.comment";

std::atomic<bool> force_store{false};
std::mutex store_mutex;

using Records = std::vector<std::pair<std::string, std::string>>;

// The one kind of failure that leads to the store. Other errors concern the file itself, and the
// store would not help.
bool attributes_refused(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}

std::string store_path(const std::string &dir)
{
    // The root directory already ends in a slash, so it is dropped here to avoid a double one.
    return (dir == "/" ? std::string() : dir) + "/" + COMMENT_STORE_NAME;
}

// Caller holds store_mutex.
bool read_store(const std::string &dir, Records &records)
{
    records.clear();
    int fd = open(store_path(dir).c_str(), O_RDONLY | O_CLOEXEC);
    // A missing store is the normal case and counts as an empty one; other errors are failures.
    if (fd < 0)
        return errno == ENOENT;
    std::string data;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        data.append(buffer, static_cast<size_t>(n));
    close(fd);
    // Each record is a name, a NUL, a comment and a NUL. For "a", NUL, "hi", NUL, end_name is 1
    // and end_comment is 4, so the comment is the 2 bytes from position 2, and the next record
    // starts at 5. A record cut short ends the reading, and those before it are kept.
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end_name = data.find('\0', pos);
        if (end_name == std::string::npos)
            break;
        size_t end_comment = data.find('\0', end_name + 1);
        if (end_comment == std::string::npos)
            break;
        records.emplace_back(data.substr(pos, end_name - pos),
                             data.substr(end_name + 1, end_comment - end_name - 1));
        pos = end_comment + 1;
    }
    return true;
}

// Caller holds store_mutex. Written whole to a new file that replaces the
// old one, so a crash never leaves half a store.
bool write_store(const std::string &dir, const Records &records)
{
    std::string path = store_path(dir);
    // An empty store is deleted rather than written, so the last comment removed takes the file
    // with it.
    if (records.empty()) {
        if (unlink(path.c_str()) != 0 && errno != ENOENT) {
            set_errno_error(errno);
            return false;
        }
        return true;
    }
    std::string data;
    for (const auto &record : records) {
        data += record.first;
        data += '\0';
        data += record.second;
        data += '\0';
    }
    // The new file is made in the same directory because rename replaces a file in one step only
    // within one file system.
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back(0);
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        set_errno_error(errno);
        return false;
    }
    // write may take less than it was given, so this goes on from where it stopped.
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n <= 0) {
            // Saved first, because close and unlink can change errno.
            int error = errno;
            close(fd);
            unlink(name.data());
            set_errno_error(error);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    close(fd);
    if (rename(name.data(), path.c_str()) != 0) {
        int error = errno;
        unlink(name.data());
        set_errno_error(error);
        return false;
    }
    return true;
}

// Sets, replaces or, with an empty comment, removes the record of one file.
bool store_set(const std::string &linuxPath, const std::string &comment)
{
    std::string dir, name;
    split_path(linuxPath, dir, name);
    std::lock_guard<std::mutex> guard(store_mutex);
    Records records;
    read_store(dir, records);
    bool found = false;
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (it->first == name) {
            found = true;
            if (comment.empty())
                records.erase(it);
            else
                it->second = comment;
            break;
        }
    }
    if (!found && !comment.empty())
        records.emplace_back(name, comment);
    // There was nothing to remove, so the store is not touched.
    if (!found && comment.empty())
        return true;
    return write_store(dir, records);
}

bool store_get(const std::string &linuxPath, std::string &comment)
{
    std::string dir, name;
    split_path(linuxPath, dir, name);
    std::lock_guard<std::mutex> guard(store_mutex);
    Records records;
    read_store(dir, records);
    for (const auto &record : records)
        if (record.first == name) {
            comment = record.second;
            return true;
        }
    // No record means an empty comment, not an error.
    comment.clear();
    return true;
}

}  // namespace

namespace dos_internal {

// Returns false when the file cannot be reached, and true with an empty string when it has no
// comment.
bool read_comment(const std::string &linuxPath, std::string &comment)
{
    comment.clear();
    if (!force_store) {
        char buffer[256];
        ssize_t n = getxattr(linuxPath.c_str(), ATTRIBUTE, buffer, sizeof buffer);
        if (n >= 0) {
            comment.assign(buffer, static_cast<size_t>(n));
            return true;
        }
        // The file exists and its file system takes attributes, so the store is not asked.
        if (errno == ENODATA)
            return true;
        if (errno == ENOENT || errno == ENOTDIR) {
            set_errno_error(errno);
            return false;
        }
        if (!attributes_refused(errno))
            return true;  // e.g. no permission to read it: no comment
    }
    // The store cannot tell whether the file exists, so that is checked here.
    struct stat st;
    if (stat(linuxPath.c_str(), &st) != 0) {
        set_errno_error(errno);
        return false;
    }
    return store_get(linuxPath, comment);
}

// Drops the record of a file; the store is rewritten only if it held one.
void comment_store_forget(const std::string &linuxPath)
{
    std::string dir, name;
    split_path(linuxPath, dir, name);
    std::lock_guard<std::mutex> guard(store_mutex);
    Records records;
    if (!read_store(dir, records) || records.empty())
        return;
    for (auto it = records.begin(); it != records.end(); ++it)
        if (it->first == name) {
            records.erase(it);
            write_store(dir, records);
            return;
        }
}

// Takes the record out of the old directory's store and adds it to the new one's. Without a record
// for the old name nothing changes.
void comment_store_move(const std::string &oldPath, const std::string &newPath)
{
    std::string oldDir, oldName, newDir, newName;
    split_path(oldPath, oldDir, oldName);
    split_path(newPath, newDir, newName);
    std::string comment;
    {
        // The lock ends with this block because store_set() takes the same mutex, which cannot be
        // locked twice by one thread.
        std::lock_guard<std::mutex> guard(store_mutex);
        Records records;
        if (!read_store(oldDir, records) || records.empty())
            return;
        bool found = false;
        for (auto it = records.begin(); it != records.end(); ++it)
            if (it->first == oldName) {
                comment = it->second;
                records.erase(it);
                found = true;
                break;
            }
        if (!found)
            return;
        write_store(oldDir, records);
    }
    // Keeps an error inside store_set() from replacing the caller's error code.
    LONG saved = IoErr();
    store_set(newPath, comment);
    SetIoErr(saved);
}

// Deletes the store if it is the directory's sole entry, which would otherwise keep the directory
// from being removed. Returns true only if it was deleted.
bool comment_store_remove_if_alone(const std::string &dirPath)
{
    DIR *dir = opendir(dirPath.c_str());
    if (!dir)
        return false;
    bool only_store = true, store_seen = false;
    while (struct dirent *entry = readdir(dir)) {
        if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, ".."))
            continue;
        if (!strcmp(entry->d_name, COMMENT_STORE_NAME))
            store_seen = true;
        else
            only_store = false;
    }
    closedir(dir);
    if (!only_store || !store_seen)
        return false;
    std::lock_guard<std::mutex> guard(store_mutex);
    return unlink(store_path(dirPath).c_str()) == 0;
}

}  // namespace dos_internal

BOOL SetComment(CONST_STRPTR name, CONST_STRPTR comment)
{
    // A null comment counts as an empty one, and that removes the comment.
    if (!comment)
        comment = "";
    if (strlen(comment) > static_cast<size_t>(DOS_COMMENT_MAX)) {
        SetIoErr(ERROR_COMMENT_TOO_BIG);
        return FALSE;
    }
    std::string path;
    if (!Dos_ResolvePath(name, path))
        return FALSE;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        set_errno_error(errno);
        return FALSE;
    }
    if (!force_store) {
        int result = *comment ? setxattr(path.c_str(), ATTRIBUTE, comment, strlen(comment), 0)
                              : removexattr(path.c_str(), ATTRIBUTE);
        // Removing a comment that was not there is a success too.
        if (result == 0 || (!*comment && errno == ENODATA))
            return TRUE;
        if (!attributes_refused(errno)) {
            SetIoErr(errno == EACCES || errno == EPERM ? ERROR_WRITE_PROTECTED : Dos_ErrorFromErrno(errno));
            return FALSE;
        }
    }
    return store_set(path, comment) ? TRUE : FALSE;
}

// Returns the full length of the comment, or -1 on failure. size counts the final NUL: a comment
// of 6 bytes with size 5 stores 4 bytes and the NUL but returns 6, which shows the caller that it
// was cut.
LONG GetComment(CONST_STRPTR name, STRPTR buffer, LONG size)
{
    std::string path, comment;
    if (!Dos_ResolvePath(name, path) || !read_comment(path, comment))
        return -1;
    if (buffer && size > 0) {
        size_t n = comment.size() < static_cast<size_t>(size - 1) ? comment.size() : static_cast<size_t>(size - 1);
        memcpy(buffer, comment.data(), n);
        buffer[n] = 0;
    }
    return static_cast<LONG>(comment.size());
}

// While set, reading and writing both skip the attributes and use the store.
void Dos_ForceCommentStore(BOOL force)
{
    force_store = force != FALSE;
}
