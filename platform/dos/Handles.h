#pragma once
// The dos layer's own objects behind BPTR handles, shared by its files.
// Not for use outside platform/dos.

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/dos/ExAll.h"
#include "platform/dos/Lock.h"

namespace dos_internal {

constexpr uint32_t LOCK_MAGIC = 0x444C4B21;  // "DLK!"
constexpr uint32_t FILE_MAGIC = 0x44464821;  // "DFH!"

// The store file of comments where attributes are refused; scans hide
// every name starting with it (its temporary files too).
constexpr const char COMMENT_STORE_NAME[] = ".trevane-comments";

struct DosLock {
    uint32_t magic = LOCK_MAGIC;
    std::string path;  // canonical absolute Linux path
    LONG mode = SHARED_LOCK;
    dev_t device = 0;
    ino_t inode = 0;
    bool directory = false;
    DIR *scan = nullptr;  // ExNext position
};

enum class BufferState { Idle, Reading, Writing };

struct DosFile {
    uint32_t magic = FILE_MAGIC;
    std::mutex mutex;
    int fd = -1;
    bool owned = true;      // close the descriptor on Close
    bool autoFlush = false; // the standard streams
    bool standard = false;  // Close does nothing
    std::string name;       // the Linux path it was opened by
    DosLock *lock = nullptr;  // from OpenFromLock; released on Close
    BufferState state = BufferState::Idle;
    std::vector<char> buffer;
    size_t position = 0;  // next unread byte (Reading)
    size_t length = 0;    // valid bytes (Reading) or pending bytes (Writing)
};

DosLock *lock_from(BPTR lock);  // NULL (and ERROR_INVALID_LOCK) for a bad handle
DosFile *file_from(BPTR file);  // NULL (and ERROR_INVALID_LOCK) for a bad handle

// Makes a lock on an existing Linux path (canonical form taken here);
// NULL with IoErr set.
DosLock *make_lock(const std::string &linuxPath, LONG mode);
// Forgets a lock in the registry and frees it.
void free_lock(DosLock *lock);
// TRUE when this process holds any lock on the object.
bool object_locked(dev_t device, ino_t inode);

// The calling thread's current directory as a Linux path.
std::string current_dir_path();

// Sets IoErr from an errno.
void set_errno_error(int error);

// Fills the stat-based fields of a FileInfoBlock (not name, not comment).
void fill_info(FileInfoBlock *fib, const struct stat &st, bool link);
ULONG protection_from_mode(mode_t mode);
LONG entry_type_from_mode(mode_t mode, bool isRoot);

// Comments by Linux path; false when the object does not exist.
bool read_comment(const std::string &linuxPath, std::string &comment);
// Keeps the comment store in step with DeleteFile and Rename.
void comment_store_forget(const std::string &linuxPath);
void comment_store_move(const std::string &oldPath, const std::string &newPath);
// Removes the store file when it is all that keeps a directory from being
// empty; true when it did.
bool comment_store_remove_if_alone(const std::string &dirPath);

// Closes the scan state of an ExAllControl (FreeDosObject).
void exall_free_state(::ExAllControl *control);

// Splits a Linux path into directory ("/" for the root) and last name.
void split_path(const std::string &path, std::string &dir, std::string &name);

}  // namespace dos_internal
