/*
 * Implements buffered file handles over POSIX descriptors. Each DosFile has a single buffer that
 * holds either unread input or unwritten output, as its state says, and settle empties it when the
 * direction changes, before a seek and on Flush or Close. Read, Write and the character and line
 * calls check the handle with file_from, take the file's mutex and then work through fill,
 * read_locked or write_locked, which expect the mutex to be held. The three standard streams are
 * created on first use and stay for the life of the process.
 */
#include "platform/dos/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/dos/DosError.h"
#include "platform/dos/Handles.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"

using namespace dos_internal;

namespace {

// Also the threshold for going round the buffer: a transfer of at least this size uses the
// caller's memory directly.
constexpr size_t BUFFER_SIZE = 8192;

DosFile *make_standard(int fd)
{
    auto *file = new DosFile;
    file->fd = fd;
    // The descriptor belongs to the process, not to this object.
    file->owned = false;
    file->standard = true;
    // With this set, Write empties the buffer after each call and FPutC after each newline.
    file->autoFlush = true;
    file->name = "/dev/stdin";
    return file;
}

// write may accept fewer bytes than asked, so the loop goes on with the rest. After a failure, the
// bytes already accepted stay written.
bool write_all(int fd, const char *data, size_t length)
{
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetIoErr(errno == ENOSPC ? ERROR_DISK_FULL : Dos_ErrorFromErrno(errno));
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Caller holds the file's mutex. Writes pending bytes, or gives unread
// buffered bytes back to the descriptor position. Afterwards Idle.
bool settle(DosFile *file)
{
    bool ok = true;
    if (file->state == BufferState::Writing) {
        ok = write_all(file->fd, file->buffer.data(), file->length);
    } else if (file->state == BufferState::Reading && file->position < file->length) {
        // If 8192 bytes were read ahead and the caller took 100, the descriptor moves back 8092,
        // to where the caller believes it is.
        off_t back = static_cast<off_t>(file->length - file->position);
        // This return leaves the state at Reading although the result is true. A caller that wants
        // to use the buffer for output must look at the state again, as write_locked does.
        if (lseek(file->fd, -back, SEEK_CUR) < 0)
            return true;  // a pipe or terminal: keep what was read for the next read
    }
    // Reached after a failed write as well: the unwritten bytes are dropped and the error is
    // reported once, not again by each later call.
    file->state = BufferState::Idle;
    file->position = file->length = 0;
    return ok;
}

bool ensure_buffer(DosFile *file)
{
    if (file->buffer.size() < BUFFER_SIZE)
        file->buffer.resize(BUFFER_SIZE);
    return true;
}

// Caller holds the mutex. Reads more into the buffer; returns the number
// of bytes now available, 0 at the end, -1 on error.
ssize_t fill(DosFile *file)
{
    // Unread bytes are handed out before the descriptor is touched, so FGetC and FGets make a
    // system call only when the buffer has run dry.
    if (file->state == BufferState::Reading && file->position < file->length)
        return static_cast<ssize_t>(file->length - file->position);
    // Pending output must leave first, because the read below overwrites the same buffer.
    if (file->state == BufferState::Writing && !settle(file))
        return -1;
    ensure_buffer(file);
    ssize_t n;
    do {
        n = read(file->fd, file->buffer.data(), file->buffer.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        SetIoErr(errno == EISDIR ? ERROR_OBJECT_WRONG_TYPE : Dos_ErrorFromErrno(errno));
        file->state = BufferState::Idle;
        return -1;
    }
    file->state = n > 0 ? BufferState::Reading : BufferState::Idle;
    file->position = 0;
    file->length = static_cast<size_t>(n);
    // A zero IoErr lets callers tell the end of the file from an error, which matters for FGetC,
    // where both give -1.
    if (n == 0)
        SetIoErr(0);
    return n;
}

LONG read_locked(DosFile *file, char *out, LONG length)
{
    // Buffered bytes come first, then large remainders directly, then small ones through fill. For
    // 20000 bytes with 500 buffered, 500 are copied and the other 19500 are read straight into
    // out.
    LONG done = 0;
    while (done < length) {
        if (file->state == BufferState::Reading && file->position < file->length) {
            size_t n = file->length - file->position;
            if (n > static_cast<size_t>(length - done))
                n = static_cast<size_t>(length - done);
            memcpy(out + done, file->buffer.data() + file->position, n);
            file->position += n;
            done += static_cast<LONG>(n);
            continue;
        }
        if (file->state == BufferState::Writing && !settle(file))
            return done > 0 ? done : -1;
        size_t want = static_cast<size_t>(length - done);
        if (want >= BUFFER_SIZE) {
            // Large reads go straight into the caller's memory.
            file->state = BufferState::Idle;
            ssize_t n;
            do {
                n = read(file->fd, out + done, want);
            } while (n < 0 && errno == EINTR);
            if (n < 0) {
                SetIoErr(errno == EISDIR ? ERROR_OBJECT_WRONG_TYPE : Dos_ErrorFromErrno(errno));
                return done > 0 ? done : -1;
            }
            done += static_cast<LONG>(n);
            // A short direct read ends the request; trying again could block on a pipe or
            // terminal.
            if (static_cast<size_t>(n) < want)
                break;  // end of file, or a pipe delivered what it had
            continue;
        }
        ssize_t n = fill(file);
        if (n < 0)
            return done > 0 ? done : -1;
        if (n == 0)
            break;
        // A terminal line of 6 bytes answers a request for 100 at once. When the fill covers the
        // request, the loop goes round instead and copies from the buffer, leaving the surplus for
        // the next read.
        if (static_cast<size_t>(n) < BUFFER_SIZE && static_cast<size_t>(n) < want) {
            // Short fill: copy what came and stop rather than block again.
            size_t take = static_cast<size_t>(n);
            memcpy(out + done, file->buffer.data(), take);
            file->position = take;
            done += static_cast<LONG>(take);
            break;
        }
    }
    return done;
}

bool write_locked(DosFile *file, const char *data, size_t length)
{
    if (file->state == BufferState::Reading) {
        // Moves the descriptor back over the read-ahead, so the output lands where the caller
        // stopped reading and not where the buffer ended.
        settle(file);
        if (file->state == BufferState::Reading)  // not seekable: the buffer holds input
            return write_all(file->fd, data, length);
    }
    // With 8000 bytes pending, another 300 would make 8300, more than the 8192 available, so the
    // 8000 are written first.
    if (file->state == BufferState::Writing && file->length + length > BUFFER_SIZE && !settle(file))
        return false;
    // The test above has already flushed pending output in this case, as any pending byte plus
    // this length exceeds the buffer. The bytes therefore reach the file in call order.
    if (length >= BUFFER_SIZE)
        return write_all(file->fd, data, length);
    ensure_buffer(file);
    memcpy(file->buffer.data() + file->length, data, length);
    file->length += length;
    file->state = BufferState::Writing;
    return true;
}

BPTR open_file(CONST_STRPTR name, LONG accessMode, mode_t permissions)
{
    std::string path;
    if (!Dos_ResolvePath(name, path))
        return 0;
    int flags = O_CLOEXEC;
    switch (accessMode) {
    case MODE_OLDFILE: flags |= O_RDWR; break;
    case MODE_NEWFILE: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case MODE_READWRITE: flags |= O_RDWR | O_CREAT; break;
    default:
        SetIoErr(ERROR_ACTION_NOT_KNOWN);
        return 0;
    }
    int fd = open(path.c_str(), flags, permissions);
    // A file that may be read but not written still opens, read-only; a later write to it then
    // fails. EISDIR is in the list so that a directory gets as far as the type check below.
    if (fd < 0 && accessMode == MODE_OLDFILE &&
        (errno == EACCES || errno == EPERM || errno == EROFS || errno == EISDIR || errno == ETXTBSY))
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        // An existing file gets here only after the read-only attempt was refused too, hence the
        // read error; the other modes need write access.
        if (error == EACCES || error == EPERM)
            SetIoErr(accessMode == MODE_OLDFILE ? ERROR_READ_PROTECTED : ERROR_WRITE_PROTECTED);
        else
            set_errno_error(error);
        return 0;
    }
    struct stat st;
    // A read-only open succeeds on a directory, so the type has to be tested on the descriptor.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        SetIoErr(ERROR_OBJECT_WRONG_TYPE);
        return 0;
    }
    auto *file = new (std::nothrow) DosFile;
    if (!file) {
        // No DosFile owns the descriptor yet, so it must be closed here or it would leak.
        close(fd);
        SetIoErr(ERROR_NO_FREE_STORE);
        return 0;
    }
    file->fd = fd;
    file->name = std::move(path);
    return reinterpret_cast<BPTR>(file);
}

}  // namespace

namespace dos_internal {

// Turns a handle into its object after checking for the file mark. Failure sets
// ERROR_INVALID_LOCK, so callers just return their own failure value.
DosFile *file_from(BPTR file)
{
    auto *object = reinterpret_cast<DosFile *>(file);
    if (!object || object->magic != FILE_MAGIC) {
        SetIoErr(ERROR_INVALID_LOCK);
        return nullptr;
    }
    return object;
}

}  // namespace dos_internal

BPTR Open(CONST_STRPTR name, LONG accessMode)
{
    return open_file(name, accessMode, 0666);
}

BPTR Dos_OpenWithPermissions(CONST_STRPTR name, LONG accessMode, ULONG permissions)
{
    // Keeps the twelve permission bits of a Unix mode. They take effect only when the open creates
    // the file, and the process umask still applies.
    return open_file(name, accessMode, static_cast<mode_t>(permissions & 07777));
}

BPTR OpenFromLock(BPTR lock)
{
    DosLock *object = lock_from(lock);
    if (!object)
        return 0;
    if (object->directory) {
        SetIoErr(ERROR_OBJECT_WRONG_TYPE);
        return 0;
    }
    // Write access follows the lock: only an exclusive one opens for writing, and there is no
    // fallback to read-only as in open_file.
    int fd = open(object->path.c_str(), (object->mode == EXCLUSIVE_LOCK ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        set_errno_error(errno);
        return 0;
    }
    auto *file = new (std::nothrow) DosFile;
    if (!file) {
        close(fd);
        SetIoErr(ERROR_NO_FREE_STORE);
        return 0;
    }
    file->fd = fd;
    file->name = object->path;
    // From here the file owns the lock, and Close frees it. On every failure above, the lock stays
    // with the caller.
    file->lock = object;
    return reinterpret_cast<BPTR>(file);
}

// Flushes, closes and frees the handle. FALSE reports lost output or a failed close, but a valid
// handle that is not a standard stream is gone all the same and must not be used again.
BOOL Close(BPTR handle)
{
    if (!handle)
        return TRUE;
    DosFile *file = file_from(handle);
    if (!file)
        return FALSE;
    // Standard streams are only flushed; their objects must survive because Input, Output and
    // Dos_ErrorOutput keep returning them.
    if (file->standard) {
        std::lock_guard<std::mutex> guard(file->mutex);
        return settle(file) ? TRUE : FALSE;
    }
    bool ok;
    {
        // The inner block releases the mutex before the delete further down, since the mutex is a
        // member of the object being destroyed.
        std::lock_guard<std::mutex> guard(file->mutex);
        ok = settle(file);
        // close comes before the test of ok, so the descriptor is closed even after a failed
        // flush, while the flush's error remains the one reported.
        if (file->owned && close(file->fd) != 0 && ok) {
            set_errno_error(errno);
            ok = false;
        }
    }
    free_lock(file->lock);
    file->magic = 0;
    delete file;
    return ok ? TRUE : FALSE;
}

LONG Read(BPTR handle, APTR buffer, LONG length)
{
    DosFile *file = file_from(handle);
    if (!file || length < 0)
        return -1;
    std::lock_guard<std::mutex> guard(file->mutex);
    return read_locked(file, static_cast<char *>(buffer), length);
}

LONG Write(BPTR handle, CONST_APTR buffer, LONG length)
{
    DosFile *file = file_from(handle);
    if (!file || length < 0)
        return -1;
    std::lock_guard<std::mutex> guard(file->mutex);
    if (!write_locked(file, static_cast<const char *>(buffer), static_cast<size_t>(length)))
        return -1;
    if (file->autoFlush && !settle(file))
        return -1;
    // Without autoFlush this may only mean that the bytes are buffered. A full disk can then show
    // up as late as the next Write, Seek, Flush or Close.
    return length;
}

int64_t Seek(BPTR handle, int64_t position, LONG mode)
{
    DosFile *file = file_from(handle);
    if (!file)
        return -1;
    std::lock_guard<std::mutex> guard(file->mutex);
    // Needed before the position is asked for: read-ahead is given back and output written, so the
    // old position returned is the caller's own and not the buffer's.
    if (!settle(file))
        return -1;
    off_t old = lseek(file->fd, 0, SEEK_CUR);
    if (old < 0) {
        SetIoErr(ERROR_SEEK_ERROR);
        return -1;
    }
    int whence;
    switch (mode) {
    case OFFSET_BEGINNING: whence = SEEK_SET; break;
    case OFFSET_CURRENT: whence = SEEK_CUR; break;
    case OFFSET_END: whence = SEEK_END; break;
    default:
        SetIoErr(ERROR_SEEK_ERROR);
        return -1;
    }
    if (lseek(file->fd, static_cast<off_t>(position), whence) < 0) {
        SetIoErr(ERROR_SEEK_ERROR);
        return -1;
    }
    return static_cast<int64_t>(old);
}

BOOL Flush(BPTR handle)
{
    DosFile *file = file_from(handle);
    if (!file)
        return FALSE;
    std::lock_guard<std::mutex> guard(file->mutex);
    return settle(file) ? TRUE : FALSE;
}

LONG FGetC(BPTR handle)
{
    DosFile *file = file_from(handle);
    if (!file)
        return -1;
    std::lock_guard<std::mutex> guard(file->mutex);
    if (fill(file) <= 0)
        return -1;
    // The cast keeps byte 0xFF at 255; as a signed char it would look like the -1 of a failure.
    return static_cast<unsigned char>(file->buffer[file->position++]);
}

LONG FPutC(BPTR handle, LONG ch)
{
    DosFile *file = file_from(handle);
    if (!file)
        return -1;
    char c = static_cast<char>(ch);
    std::lock_guard<std::mutex> guard(file->mutex);
    if (!write_locked(file, &c, 1))
        return -1;
    if (file->autoFlush && c == '\n' && !settle(file))
        return -1;
    // Returns the byte stored, so 0x141 gives 0x41.
    return ch & 0xFF;
}

STRPTR FGets(BPTR handle, STRPTR buffer, ULONG length)
{
    DosFile *file = file_from(handle);
    if (!file || !buffer || length == 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(file->mutex);
    ULONG done = 0;
    // One byte is reserved for the zero. A length of 1 never enters the loop and returns NULL with
    // an empty buffer.
    while (done + 1 < length) {
        ssize_t available = fill(file);
        if (available <= 0)
            break;
        const char *start = file->buffer.data() + file->position;
        size_t take = static_cast<size_t>(available);
        if (take > length - 1 - done)
            take = length - 1 - done;
        const void *newline = memchr(start, '\n', take);
        // The newline is kept in the result. With length 5, the line "abcdefg" comes as "abcd" and
        // then "efg" with its newline, so a missing newline marks a cut line or the end of the
        // file.
        if (newline)
            take = static_cast<size_t>(static_cast<const char *>(newline) - start) + 1;
        memcpy(buffer + done, start, take);
        file->position += take;
        done += static_cast<ULONG>(take);
        if (newline)
            break;
    }
    buffer[done] = 0;
    return done > 0 ? buffer : nullptr;
}

LONG FPuts(BPTR handle, CONST_STRPTR text)
{
    if (!text)
        return 0;
    LONG length = static_cast<LONG>(strlen(text));
    // Write returns either the full length or -1, so this comparison catches every failure.
    return Write(handle, text, length) == length ? 0 : -1;
}

BPTR Input()
{
    // A function-local static is built once, on the first call, even with several threads; later
    // calls return the same handle.
    static DosFile *file = make_standard(STDIN_FILENO);
    return reinterpret_cast<BPTR>(file);
}

BPTR Output()
{
    static DosFile *file = make_standard(STDOUT_FILENO);
    return reinterpret_cast<BPTR>(file);
}

BPTR Dos_ErrorOutput()
{
    static DosFile *file = make_standard(STDERR_FILENO);
    return reinterpret_cast<BPTR>(file);
}

int Dos_FileDescriptor(BPTR handle)
{
    // Leaves IoErr, the mutex and the buffer alone. Someone who writes to the descriptor directly
    // should Flush the handle first, or the output may come out of order.
    auto *file = reinterpret_cast<DosFile *>(handle);
    if (!file || file->magic != FILE_MAGIC)
        return -1;
    return file->fd;
}

BOOL ExamineFH(BPTR handle, FileInfoBlock *fib)
{
    DosFile *file = file_from(handle);
    if (!file || !fib)
        return FALSE;
    struct stat st;
    {
        std::lock_guard<std::mutex> guard(file->mutex);
        // Pending output goes to the file first, so that the size fstat reports includes it.
        settle(file);
        if (fstat(file->fd, &st) != 0) {
            set_errno_error(errno);
            return FALSE;
        }
    }
    fill_info(fib, st, false);
    std::string dir, name;
    split_path(file->name, dir, name);
    snprintf(fib->fib_FileName, sizeof fib->fib_FileName, "%s", name.c_str());
    std::string comment;
    // Cleared beforehand, so the field holds an empty text when no comment can be read.
    fib->fib_Comment[0] = 0;
    if (read_comment(file->name, comment))
        snprintf(fib->fib_Comment, sizeof fib->fib_Comment, "%s", comment.c_str());
    return TRUE;
}

BOOL NameFromFH(BPTR handle, STRPTR buffer, LONG size)
{
    DosFile *file = file_from(handle);
    if (!file || !buffer || size <= 0)
        return FALSE;
    buffer[0] = 0;
    char link[64], target[PATH_MAX];
    // The kernel's link shows the file's present path, so a rename after the open is seen. If it
    // cannot be read, the name from the open serves instead.
    snprintf(link, sizeof link, "/proc/self/fd/%d", file->fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    // readlink adds no closing zero, so the string is built from the returned length.
    std::string path = n > 0 ? std::string(target, static_cast<size_t>(n)) : file->name;
    if (path.size() + 1 > static_cast<size_t>(size)) {
        SetIoErr(ERROR_LINE_TOO_LONG);
        return FALSE;
    }
    memcpy(buffer, path.c_str(), path.size() + 1);
    return TRUE;
}

BPTR ParentOfFH(BPTR handle)
{
    DosFile *file = file_from(handle);
    if (!file)
        return 0;
    char name[PATH_MAX];
    // Going through NameFromFH means the parent is the directory the file is in now, not the one
    // it was opened in.
    if (!NameFromFH(handle, name, sizeof name))
        return 0;
    std::string dir, base;
    split_path(name, dir, base);
    return reinterpret_cast<BPTR>(make_lock(dir, SHARED_LOCK));
}
