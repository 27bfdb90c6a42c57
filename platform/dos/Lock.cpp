/*
 * Hands out shared and exclusive locks on files and directories, and builds directory scans,
 * renames, deletions and crash-tolerant file replacement on top of them. A name is resolved to a
 * Linux path, make_lock turns that into a canonical path plus device and inode, and the registry
 * decides whether the lock is granted. The registry is shared by the threads of this process
 * behind one mutex, while the current directory is kept per thread. Examine has to come before
 * ExNext, because it opens the scan that ExNext walks. Operations that move or remove a name also
 * update the comment store, which is keyed by path.
 */
#include "platform/dos/Lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/dos/DosError.h"
#include "platform/dos/Handles.h"
#include "platform/dos/Path.h"

using namespace dos_internal;

namespace {

// Holders of one object: any number of shared ones or a single exclusive one, never both.
struct LockCount {
    int shared = 0;
    bool exclusive = false;
};

std::mutex registry_mutex;
// Keyed by device and inode, so two hard links to one file share a count. An entry exists only
// while a lock is held; object_locked relies on that.
std::map<std::pair<dev_t, ino_t>, LockCount> registry;

// Holds the handle itself, not a copy, so the lock must stay valid while it is current. 0 means
// the directory of the process is used.
thread_local BPTR current_dir = 0;

// Grants or refuses at once, without waiting. With two shared holders a third shared request makes
// the count 3, but an exclusive request is refused until both are gone.
bool register_lock(dev_t device, ino_t inode, LONG mode)
{
    std::lock_guard<std::mutex> guard(registry_mutex);
    LockCount &count = registry[{device, inode}];
    if (count.exclusive || (mode == EXCLUSIVE_LOCK && count.shared > 0)) {
        if (!count.exclusive && count.shared == 0)
            registry.erase({device, inode});
        return false;
    }
    if (mode == EXCLUSIVE_LOCK)
        count.exclusive = true;
    else
        ++count.shared;
    return true;
}

// The mode must be the one given to register_lock, since it selects which half of the count is
// undone. Dropping the last holder erases the entry.
void unregister_lock(dev_t device, ino_t inode, LONG mode)
{
    std::lock_guard<std::mutex> guard(registry_mutex);
    auto it = registry.find({device, inode});
    if (it == registry.end())
        return;
    if (mode == EXCLUSIVE_LOCK)
        it->second.exclusive = false;
    else if (it->second.shared > 0)
        --it->second.shared;
    if (!it->second.exclusive && it->second.shared == 0)
        registry.erase(it);
}

std::string base_name(const std::string &path)
{
    // split_path would give an empty name for the root, so it is named "/" here.
    if (path == "/")
        return "/";
    std::string dir, name;
    split_path(path, dir, name);
    return name;
}

// Cuts text that is too long and always ends it with a zero: with size 4, "abcdef" becomes "abc".
// The size must be at least 1, or size - 1 wraps around.
void copy_text(char *dest, size_t size, const std::string &text)
{
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    memcpy(dest, text.data(), n);
    dest[n] = 0;
}

void fill_named(FileInfoBlock *fib, const std::string &path, const struct stat &st, bool link)
{
    fill_info(fib, st, link);
    // fill_info is not told the path and reports a plain directory, so the root type is set
    // afterwards.
    if (path == "/")
        fib->fib_DirEntryType = fib->fib_EntryType = ST_ROOT;
    copy_text(fib->fib_FileName, sizeof fib->fib_FileName, base_name(path));
    std::string comment;
    fib->fib_Comment[0] = 0;
    // Symbolic links get an empty comment; the store is not asked about them.
    if (!link && read_comment(path, comment))
        copy_text(fib->fib_Comment, sizeof fib->fib_Comment, comment);
}

bool hidden_name(const char *name)
{
    // The length leaves out the closing zero, which makes this a prefix test: a name that
    // continues after the store name is hidden too.
    return !strcmp(name, ".") || !strcmp(name, "..") ||
           !strncmp(name, COMMENT_STORE_NAME, sizeof COMMENT_STORE_NAME - 1);
}

}  // namespace

namespace dos_internal {

// The magic number is read through the handle, so a nonzero handle must point to readable memory.
DosLock *lock_from(BPTR lock)
{
    auto *object = reinterpret_cast<DosLock *>(lock);
    if (!object || object->magic != LOCK_MAGIC) {
        SetIoErr(ERROR_INVALID_LOCK);
        return nullptr;
    }
    return object;
}

void set_errno_error(int error)
{
    SetIoErr(Dos_ErrorFromErrno(error));
}

// Trailing slashes are dropped first. "/a/b/" gives "/a" and "b", "/a" gives "/" and "a", and a
// bare "x" gives the current directory and "x".
void split_path(const std::string &path, std::string &dir, std::string &name)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.find_last_of('/');
    if (slash == std::string::npos) {
        dir = current_dir_path();
        name = p;
    } else {
        dir = slash == 0 ? "/" : p.substr(0, slash);
        name = p.substr(slash + 1);
    }
}

std::string current_dir_path()
{
    if (current_dir) {
        auto *lock = reinterpret_cast<DosLock *>(current_dir);
        if (lock->magic == LOCK_MAGIC)
            return lock->path;
    }
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer))
        return buffer;
    return "/";
}

// The object must exist, as realpath fails otherwise. Symbolic links are followed, so the lock is
// on the target and its stored path contains no links.
DosLock *make_lock(const std::string &linuxPath, LONG mode)
{
    // An unknown mode is treated as shared, so the registry and the lock agree on what to undo
    // later.
    if (mode != SHARED_LOCK && mode != EXCLUSIVE_LOCK)
        mode = SHARED_LOCK;
    char *real = realpath(linuxPath.c_str(), nullptr);
    if (!real) {
        set_errno_error(errno);
        return nullptr;
    }
    std::string path(real);
    free(real);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        set_errno_error(errno);
        return nullptr;
    }
    // Registered before the object is allocated; a failed allocation must therefore take the
    // registration back.
    if (!register_lock(st.st_dev, st.st_ino, mode)) {
        SetIoErr(ERROR_OBJECT_IN_USE);
        return nullptr;
    }
    auto *lock = new (std::nothrow) DosLock;
    if (!lock) {
        unregister_lock(st.st_dev, st.st_ino, mode);
        SetIoErr(ERROR_NO_FREE_STORE);
        return nullptr;
    }
    lock->path = std::move(path);
    lock->mode = mode;
    lock->device = st.st_dev;
    lock->inode = st.st_ino;
    lock->directory = S_ISDIR(st.st_mode);
    return lock;
}

// Ends a scan still open and gives up the registration, using the values stored when the lock was
// made. The handle must not be used afterwards.
void free_lock(DosLock *lock)
{
    if (!lock)
        return;
    if (lock->scan)
        closedir(lock->scan);
    unregister_lock(lock->device, lock->inode, lock->mode);
    lock->magic = 0;
    delete lock;
}

bool object_locked(dev_t device, ino_t inode)
{
    std::lock_guard<std::mutex> guard(registry_mutex);
    return registry.count({device, inode}) > 0;
}

// Owner write stands for both write and delete, as Linux has no delete bit. Mode 0640 gives owner
// read, write and delete plus group read.
ULONG protection_from_mode(mode_t mode)
{
    ULONG p = 0;
    if (mode & S_IRUSR) p |= FIBF_READ;
    if (mode & S_IWUSR) p |= FIBF_WRITE | FIBF_DELETE;
    if (mode & S_IXUSR) p |= FIBF_EXECUTE;
    if (mode & S_IRGRP) p |= FIBF_GRP_READ;
    if (mode & S_IWGRP) p |= FIBF_GRP_WRITE;
    if (mode & S_IXGRP) p |= FIBF_GRP_EXECUTE;
    if (mode & S_IROTH) p |= FIBF_OTR_READ;
    if (mode & S_IWOTH) p |= FIBF_OTR_WRITE;
    if (mode & S_IXOTH) p |= FIBF_OTR_EXECUTE;
    return p;
}

LONG entry_type_from_mode(mode_t mode, bool isRoot)
{
    if (S_ISDIR(mode))
        return isRoot ? ST_ROOT : ST_USERDIR;
    if (S_ISLNK(mode))
        return ST_SOFTLINK;
    if (S_ISREG(mode))
        return ST_FILE;
    return ST_SPECIAL;
}

void fill_info(FileInfoBlock *fib, const struct stat &st, bool link)
{
    // For a link the type is forced to soft link, whatever st describes.
    fib->fib_DirEntryType = fib->fib_EntryType = entry_type_from_mode(link ? S_IFLNK : st.st_mode, false);
    fib->fib_Protection = protection_from_mode(st.st_mode);
    // Only regular files report a size; directories and devices show 0.
    fib->fib_Size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
    fib->fib_NumBlocks = static_cast<int64_t>(st.st_blocks);
    Dos_UnixToDateStamp(static_cast<int64_t>(st.st_mtim.tv_sec), &fib->fib_Date);
    // A tick is 20,000,000 ns, so this adds 0 to 49 to the ticks of the whole second: 500,000,000
    // ns adds 25.
    fib->fib_Date.ds_Tick += static_cast<LONG>(st.st_mtim.tv_nsec / 20000000);
}

}  // namespace dos_internal

BPTR Lock(CONST_STRPTR name, LONG mode)
{
    std::string path;
    if (!Dos_ResolvePath(name, path))
        return 0;
    return reinterpret_cast<BPTR>(make_lock(path, mode));
}

void UnLock(BPTR lock)
{
    if (!lock)
        return;
    DosLock *object = lock_from(lock);
    if (object)
        free_lock(object);
}

// Only shared locks can be duplicated. The copy is made from the stored path, so it counts as a
// separate holder and needs its own UnLock.
BPTR DupLock(BPTR lock)
{
    if (!lock)
        return 0;
    DosLock *object = lock_from(lock);
    if (!object)
        return 0;
    if (object->mode == EXCLUSIVE_LOCK) {
        SetIoErr(ERROR_OBJECT_IN_USE);
        return 0;
    }
    return reinterpret_cast<BPTR>(make_lock(object->path, SHARED_LOCK));
}

// Compares the objects, not the paths, so locks taken through different hard links are the same.
BOOL SameLock(BPTR a, BPTR b)
{
    DosLock *la = lock_from(a);
    DosLock *lb = lock_from(b);
    return la && lb && la->device == lb->device && la->inode == lb->inode ? TRUE : FALSE;
}

// Also starts or restarts the scan: an open one is closed first, so a second Examine makes ExNext
// begin again. The data is read afresh from the path, not from the time of locking.
BOOL Examine(BPTR lock, FileInfoBlock *fib)
{
    DosLock *object = lock_from(lock);
    if (!object || !fib)
        return FALSE;
    struct stat st;
    if (stat(object->path.c_str(), &st) != 0) {
        set_errno_error(errno);
        return FALSE;
    }
    fill_named(fib, object->path, st, false);
    if (object->scan) {
        closedir(object->scan);
        object->scan = nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
        object->scan = opendir(object->path.c_str());
        if (!object->scan) {
            set_errno_error(errno);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL ExNext(BPTR lock, FileInfoBlock *fib)
{
    DosLock *object = lock_from(lock);
    if (!object || !fib)
        return FALSE;
    if (!object->scan) {
        // A directory has no open scan before Examine and again after the last entry; both cases
        // report the end.
        SetIoErr(object->directory ? ERROR_NO_MORE_ENTRIES : ERROR_OBJECT_WRONG_TYPE);
        return FALSE;
    }
    for (;;) {
        // readdir returns NULL both at the end and on error, and only a changed errno tells them
        // apart.
        errno = 0;
        struct dirent *entry = readdir(object->scan);
        if (!entry) {
            // Saved before closedir, which may change errno.
            int error = errno;
            closedir(object->scan);
            object->scan = nullptr;
            if (error)
                set_errno_error(error);
            else
                SetIoErr(ERROR_NO_MORE_ENTRIES);
            return FALSE;
        }
        if (hidden_name(entry->d_name))
            continue;
        struct stat st;
        // Links are not followed, so a dangling link is still listed, with its own data.
        if (fstatat(dirfd(object->scan), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // gone since readdir
        // Under the root no second slash is added: "/etc", not "//etc".
        std::string path = object->path == "/" ? "/" + std::string(entry->d_name)
                                               : object->path + "/" + entry->d_name;
        fill_named(fib, path, st, S_ISLNK(st.st_mode));
        return TRUE;
    }
}

BOOL NameFromLock(BPTR lock, STRPTR buffer, LONG size)
{
    if (!buffer || size <= 0) {
        SetIoErr(ERROR_LINE_TOO_LONG);
        return FALSE;
    }
    buffer[0] = 0;
    DosLock *object = lock_from(lock);
    if (!object)
        return FALSE;
    // The closing zero counts: "/a/b" needs a size of at least 5. A path that does not fit is
    // refused rather than cut, and the buffer is left empty.
    if (object->path.size() + 1 > static_cast<size_t>(size)) {
        SetIoErr(ERROR_LINE_TOO_LONG);
        return FALSE;
    }
    memcpy(buffer, object->path.c_str(), object->path.size() + 1);
    return TRUE;
}

// Gives "" for a bad handle without touching IoErr. The text belongs to the lock and is valid only
// until the lock is freed.
CONST_STRPTR Dos_LockPath(BPTR lock)
{
    auto *object = reinterpret_cast<DosLock *>(lock);
    if (!object || object->magic != LOCK_MAGIC)
        return "";
    return object->path.c_str();
}

BPTR ParentDir(BPTR lock)
{
    DosLock *object = lock_from(lock);
    if (!object)
        return 0;
    // The root has no parent; IoErr 0 distinguishes this from a failure.
    if (object->path == "/") {
        SetIoErr(0);
        return 0;
    }
    std::string dir, name;
    split_path(object->path, dir, name);
    return reinterpret_cast<BPTR>(make_lock(dir, SHARED_LOCK));
}

// Returns the previous handle and frees nothing, so ownership of both locks stays with the caller.
BPTR CurrentDir(BPTR lock)
{
    BPTR old = current_dir;
    current_dir = lock;
    return old;
}

BPTR CreateDir(CONST_STRPTR name)
{
    std::string path;
    if (!Dos_ResolvePath(name, path))
        return 0;
    if (mkdir(path.c_str(), 0700) != 0) {
        set_errno_error(errno);
        return 0;
    }
    // The new directory comes back exclusively locked, so further locks on it are refused until
    // the caller unlocks this one.
    return reinterpret_cast<BPTR>(make_lock(path, EXCLUSIVE_LOCK));
}

BOOL DeleteFile(CONST_STRPTR name)
{
    std::string path;
    if (!Dos_ResolvePath(name, path))
        return FALSE;
    struct stat st;
    // lstat looks at a link itself, so a link is checked and removed instead of its target.
    if (lstat(path.c_str(), &st) != 0) {
        set_errno_error(errno);
        return FALSE;
    }
    if (object_locked(st.st_dev, st.st_ino)) {
        SetIoErr(ERROR_OBJECT_IN_USE);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) {
        if (rmdir(path.c_str()) != 0) {
            int error = errno;
            // A directory holding nothing but the comment store counts as empty: the store is
            // removed and rmdir tried once more. If that fails too, the error of the first attempt
            // is reported.
            if (!((error == ENOTEMPTY || error == EEXIST) && comment_store_remove_if_alone(path) &&
                  rmdir(path.c_str()) == 0)) {
                SetIoErr(error == EACCES || error == EPERM ? ERROR_DELETE_PROTECTED : Dos_ErrorFromErrno(error));
                return FALSE;
            }
        }
    } else if (unlink(path.c_str()) != 0) {
        int error = errno;
        SetIoErr(error == EACCES || error == EPERM ? ERROR_DELETE_PROTECTED : Dos_ErrorFromErrno(error));
        return FALSE;
    }
    comment_store_forget(path);
    return TRUE;
}

BOOL Rename(CONST_STRPTR oldName, CONST_STRPTR newName)
{
    std::string from, to;
    if (!Dos_ResolvePath(oldName, from) || !Dos_ResolvePath(newName, to))
        return FALSE;
    // RENAME_NOREPLACE makes an existing target fail in the same step as the rename, so nothing is
    // overwritten.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        int error = errno;
        if (error != EINVAL && error != ENOSYS) {
            set_errno_error(error);
            return FALSE;
        }
        // A file system without the no-replace rename: check, then rename.
        struct stat st;
        if (lstat(to.c_str(), &st) == 0) {
            SetIoErr(ERROR_OBJECT_EXISTS);
            return FALSE;
        }
        if (rename(from.c_str(), to.c_str()) != 0) {
            set_errno_error(errno);
            return FALSE;
        }
    }
    comment_store_move(from, to);
    return TRUE;
}

namespace {

// fsync of a file or drawer by its Linux path.
bool sync_linux_path(const std::string &path, bool directory)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    bool ok = fsync(fd) == 0;
    // close may change errno, and the caller reports the fsync error.
    int error = errno;
    close(fd);
    errno = error;
    return ok;
}

std::string parent_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Consumes fresh: it takes over the name on success and is deleted when a later step fails. Fresh
// and name must be on one file system, since rename cannot cross between two. With no old file,
// backup is left alone.
BOOL Dos_ReplaceFile(CONST_STRPTR fresh, CONST_STRPTR name, CONST_STRPTR backup, BOOL keepBackup)
{
    std::string from, to, kept;
    if (!Dos_ResolvePath(fresh, from) || !Dos_ResolvePath(name, to) || !Dos_ResolvePath(backup, kept))
        return FALSE;
    // The new bytes reach the disk before the name points at them, so a
    // crash leaves the old file or the new one, never an empty one.
    if (!sync_linux_path(from, false)) {
        set_errno_error(errno);
        DeleteFile(fresh);
        return FALSE;
    }
    struct stat st;
    const bool hadOld = lstat(to.c_str(), &st) == 0;
    bool linked = false;
    if (hadOld) {
        // The old file becomes the backup by a second name, so the name
        // itself is never missing; the rename below swaps it in one step.
        DeleteFile(backup);
        // Where hard links are refused, the old file is renamed to the backup instead, and the
        // name is missing until the rename below.
        linked = link(to.c_str(), kept.c_str()) == 0;
        if (linked) {
            comment_store_move(to, kept);
        } else if (!Rename(name, backup)) {
            // Kept because DeleteFile may set IoErr itself.
            LONG error = IoErr();
            DeleteFile(fresh);
            SetIoErr(error);
            return FALSE;
        }
    }
    if (rename(from.c_str(), to.c_str()) != 0) {
        int error = errno;
        // Undoes the backup step: a second name is simply removed after its comment moves back,
        // while a renamed file is renamed back.
        if (linked) {
            comment_store_move(kept, to);
            unlink(kept.c_str());
        } else if (hadOld) {
            Rename(backup, name);
        }
        DeleteFile(fresh);
        set_errno_error(error);
        return FALSE;
    }
    // Follows the old file's comment to the backup, so the two do not mix.
    comment_store_move(from, to);
    (void)sync_linux_path(parent_of(to), true);
    if (hadOld && !keepBackup) {
        // A second name of the file now replaced: nothing else holds it.
        if (linked) {
            unlink(kept.c_str());
            comment_store_forget(kept);
        } else {
            DeleteFile(backup);
        }
    }
    return TRUE;
}

BOOL SetProtection(CONST_STRPTR name, ULONG protect)
{
    std::string path;
    if (!Dos_ResolvePath(name, path))
        return FALSE;
    // Starts from nothing, so bits not asked for are cleared. The delete flag is not consulted;
    // write access decides it when the mode is read back.
    mode_t mode = 0;
    if (protect & FIBF_READ) mode |= S_IRUSR;
    if (protect & FIBF_WRITE) mode |= S_IWUSR;
    if (protect & FIBF_EXECUTE) mode |= S_IXUSR;
    if (protect & FIBF_GRP_READ) mode |= S_IRGRP;
    if (protect & FIBF_GRP_WRITE) mode |= S_IWGRP;
    if (protect & FIBF_GRP_EXECUTE) mode |= S_IXGRP;
    if (protect & FIBF_OTR_READ) mode |= S_IROTH;
    if (protect & FIBF_OTR_WRITE) mode |= S_IWOTH;
    if (protect & FIBF_OTR_EXECUTE) mode |= S_IXOTH;
    if (chmod(path.c_str(), mode) != 0) {
        set_errno_error(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL SetFileDate(CONST_STRPTR name, const DateStamp *date)
{
    std::string path;
    if (!date || !Dos_ResolvePath(name, path))
        return FALSE;
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time unchanged; only the modification time is set.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(Dos_DateStampToUnix(date));
    // The remainder is the part below a second, the reverse of fill_info: 25 ticks become
    // 500,000,000 ns.
    times[1].tv_nsec = static_cast<long>(date->ds_Tick % TICKS_PER_SECOND) * 20000000L;
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        set_errno_error(errno);
        return FALSE;
    }
    return TRUE;
}
