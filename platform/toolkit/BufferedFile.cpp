/*
 * Puts a memory buffer between the caller and a dos file handle, so that many small reads or
 * writes cost few dos calls. A file works in one direction for its whole life: the buffer holds
 * bytes read ahead, or bytes not yet written. The dos handle can therefore stand ahead of or
 * behind the caller, and position records the caller's own place. Line reads share refill with
 * plain reads, and formatted output goes through BufferedFile_Write. Seeking writes out or drops
 * the buffer, and closing writes out what is left.
 */
#include "platform/toolkit/BufferedFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/dos/DosError.h"
#include "platform/dos/File.h"

struct BufferedFile {
    BPTR handle = 0;
    bool reading = false;
    bool failed = false;  // a write failed: Close reports it
    std::unique_ptr<char[]> buffer;
    size_t capacity = 0;
    // Reading: the unread bytes are buffer[start, end). Writing: buffer[0, end)
    // waits to be written.
    size_t start = 0;
    size_t end = 0;
    // Differs from the handle's own position: after 10 bytes are read from a freshly filled buffer
    // of 4096, this is 10 and the handle stands at 4096.
    int64_t position = 0;  // where the caller stands in the file
};

namespace {

constexpr LONG default_buffer = 4096;
constexpr LONG smallest_buffer = 256;
constexpr LONG largest_buffer = 1 << 20;

// Writes in pieces of at most 1 GiB, so that each count fits a LONG. A short write counts as a
// failure, and failed is never reset, so Close still reports it if later writes succeed.
bool write_out(BufferedFile *file, const char *bytes, size_t count)
{
    while (count > 0) {
        LONG chunk = static_cast<LONG>(std::min<size_t>(count, 1u << 30));
        if (Write(file->handle, bytes, chunk) != chunk) {
            file->failed = true;
            return false;
        }
        bytes += chunk;
        count -= static_cast<size_t>(chunk);
    }
    return true;
}

// The buffer is emptied even when the write fails: those bytes are not tried again, and failed
// keeps the loss known. A file open for reading has nothing to write and succeeds.
bool flush(BufferedFile *file)
{
    if (file->reading || file->end == 0)
        return true;
    bool ok = write_out(file, file->buffer.get(), file->end);
    file->end = 0;
    return ok;
}

// Reads the next bufferful; false at the end of the file or on error.
bool refill(BufferedFile *file)
{
    // Emptied before the read, so that after a failure start equals end and no old bytes are
    // handed out again.
    file->start = 0;
    file->end = 0;
    LONG got = Read(file->handle, file->buffer.get(), static_cast<LONG>(file->capacity));
    if (got <= 0)
        return false;
    file->end = static_cast<size_t>(got);
    return true;
}

bool readable(BufferedFile *file)
{
    if (!file || !file->reading) {
        SetIoErr(ERROR_ACTION_NOT_KNOWN);
        return false;
    }
    return true;
}

bool writable(BufferedFile *file)
{
    if (!file || file->reading) {
        SetIoErr(ERROR_ACTION_NOT_KNOWN);
        return false;
    }
    return true;
}

}  // namespace

BufferedFile *BufferedFile_Open(CONST_STRPTR name, LONG mode, LONG bufferSize)
{
    if (!name) {
        SetIoErr(ERROR_OBJECT_NOT_FOUND);
        return nullptr;
    }
    BPTR handle = 0;
    switch (mode) {
    case BUFFEREDFILE_READ:
    case BUFFEREDFILE_APPEND:
        handle = Open(name, MODE_OLDFILE);
        break;
    case BUFFEREDFILE_NEW:
        handle = Open(name, MODE_NEWFILE);
        break;
    case BUFFEREDFILE_PRIVATE:
        handle = Dos_OpenWithPermissions(name, MODE_NEWFILE, 0600);
        break;
    default:
        SetIoErr(ERROR_ACTION_NOT_KNOWN);
        return nullptr;
    }
    if (!handle)
        return nullptr;

    int64_t position = 0;
    if (mode == BUFFEREDFILE_APPEND) {
        // Seek answers the position before the move, so a second one by 0 bytes is needed to learn
        // where the end is.
        if (Seek(handle, 0, OFFSET_END) < 0 || (position = Seek(handle, 0, OFFSET_CURRENT)) < 0) {
            // Saved because Close may replace the error that the caller should see.
            LONG error = IoErr();
            Close(handle);
            SetIoErr(error);
            return nullptr;
        }
    }
    auto *file = new (std::nothrow) BufferedFile;
    // 0 and negative sizes give 4096; others are clamped, so 100 becomes 256 and 2000000 becomes
    // 1048576.
    LONG size = bufferSize <= 0 ? default_buffer : std::clamp(bufferSize, smallest_buffer, largest_buffer);
    if (file)
        file->buffer.reset(new (std::nothrow) char[static_cast<size_t>(size)]);
    if (!file || !file->buffer) {
        delete file;
        Close(handle);
        SetIoErr(ERROR_NO_FREE_STORE);
        return nullptr;
    }
    file->handle = handle;
    file->reading = mode == BUFFEREDFILE_READ;
    file->capacity = static_cast<size_t>(size);
    file->position = position;
    return file;
}

BOOL BufferedFile_Close(BufferedFile *file)
{
    if (!file)
        return TRUE;
    // flush comes first in the condition, so buffered bytes are written even after an earlier
    // write has failed.
    bool ok = flush(file) && !file->failed;
    if (!Close(file->handle))
        ok = false;
    delete file;
    return ok ? TRUE : FALSE;
}

LONG BufferedFile_Read(BufferedFile *file, APTR buffer, LONG count)
{
    if (!readable(file) || count < 0 || (!buffer && count))
        return -1;
    char *out = static_cast<char *>(buffer);
    LONG done = 0;
    while (done < count) {
        if (file->start == file->end) {
            size_t wanted = static_cast<size_t>(count - done);
            // With a capacity of 4096 and 100 bytes buffered, a request for 10000 copies the 100
            // and then asks dos for 9900 directly. If that brings 9000, the remaining 900 go
            // through the buffer.
            if (wanted >= file->capacity) {
                // Large reads go straight to the caller's memory.
                LONG got = Read(file->handle, out + done, count - done);
                // Bytes already delivered are reported rather than the error, as the caller would
                // otherwise not know of them.
                if (got < 0)
                    return done ? done : -1;
                if (got == 0)
                    break;
                done += got;
                file->position += got;
                continue;
            }
            if (!refill(file))
                break;
        }
        size_t take = std::min(file->end - file->start, static_cast<size_t>(count - done));
        std::memcpy(out + done, file->buffer.get() + file->start, take);
        file->start += take;
        done += static_cast<LONG>(take);
        file->position += static_cast<int64_t>(take);
    }
    return done;
}

LONG BufferedFile_Write(BufferedFile *file, CONST_APTR buffer, LONG count)
{
    if (!writable(file) || count < 0 || (!buffer && count))
        return -1;
    const char *bytes = static_cast<const char *>(buffer);
    size_t size = static_cast<size_t>(count);
    // What is buffered goes out first, which keeps the bytes in order. With 4000 of 4096 bytes in
    // use, a write of 200 flushes and is then buffered; a write of 5000 flushes and goes straight
    // to the file.
    if (file->end + size > file->capacity) {
        if (!flush(file))
            return -1;
        if (size >= file->capacity) {
            if (!write_out(file, bytes, size))
                return -1;
            file->position += count;
            return count;
        }
    }
    std::memcpy(file->buffer.get() + file->end, bytes, size);
    file->end += size;
    file->position += count;
    return count;
}

LONG BufferedFile_WriteByte(BufferedFile *file, LONG value)
{
    char byte = static_cast<char>(value & 0xff);
    // Masking keeps the byte 0xff, returned as 255, apart from the failure value -1.
    return BufferedFile_Write(file, &byte, 1) == 1 ? (value & 0xff) : -1;
}

int64_t BufferedFile_Seek(BufferedFile *file, int64_t position, LONG mode)
{
    if (!file)
        return -1;
    // Pending bytes belong at the old position, so they must be written before the handle moves.
    if (!file->reading && !flush(file))
        return -1;
    int64_t before = file->position;
    int64_t target = 0;
    switch (mode) {
    case BUFFEREDFILE_SEEK_SET:
        target = position;
        break;
    case BUFFEREDFILE_SEEK_CURRENT:
        // Counted from the caller's position, not the handle's, which is off by the bytes read
        // ahead; the move below is then made from the start of the file.
        target = before + position;
        break;
    case BUFFEREDFILE_SEEK_END:
        if (Seek(file->handle, position, OFFSET_END) < 0)
            return -1;
        target = Seek(file->handle, 0, OFFSET_CURRENT);
        if (target < 0)
            return -1;
        break;
    default:
        SetIoErr(ERROR_SEEK_ERROR);
        return -1;
    }
    if (mode != BUFFEREDFILE_SEEK_END) {
        if (target < 0) {
            SetIoErr(ERROR_SEEK_ERROR);
            return -1;
        }
        if (Seek(file->handle, target, OFFSET_BEGINNING) < 0)
            return -1;
    }
    // Bytes read ahead belong to the old place and are dropped once the move has succeeded.
    file->start = file->end = 0;
    file->position = target;
    return before;
}

LONG BufferedFile_VPrintf(BufferedFile *file, CONST_STRPTR format, const IPTR *argv)
{
    if (!writable(file) || !format)
        return -1;
    std::string text;
    Dos_VFormat(text, format, argv);
    return BufferedFile_Write(file, text.data(), static_cast<LONG>(text.size()));
}

// With a size of 5, the line "abcdef\n" comes back as "abcd" and then "ef\n".
LONG BufferedFile_ReadLine(BufferedFile *file, STRPTR buffer, LONG size)
{
    if (!readable(file) || !buffer || size < 2)
        return 0;
    size_t room = static_cast<size_t>(size) - 1;
    size_t stored = 0;
    while (stored < room) {
        if (file->start == file->end && !refill(file))
            break;
        const char *from = file->buffer.get() + file->start;
        size_t available = std::min(file->end - file->start, room - stored);
        const void *newline = std::memchr(from, '\n', available);
        // The added 1 takes the newline along; without one, all the available bytes are taken and
        // the loop goes on.
        size_t take = newline ? static_cast<size_t>(static_cast<const char *>(newline) - from) + 1 : available;
        std::memcpy(buffer + stored, from, take);
        stored += take;
        file->start += take;
        file->position += static_cast<int64_t>(take);
        if (newline)
            break;
    }
    buffer[stored] = 0;
    return static_cast<LONG>(stored);
}

bool BufferedFile_ReadLineString(BufferedFile *file, std::string &line)
{
    // With npos as the limit, no line can be too long.
    return BufferedFile_ReadLineBounded(file, line, std::string::npos) == BUFFEREDFILE_LINE;
}

LONG BufferedFile_ReadLineBounded(BufferedFile *file, std::string &line, size_t limit)
{
    line.clear();
    if (!readable(file))
        return BUFFEREDFILE_LINE_END;
    // Tells a last line without a newline, which is still a line, from the end of the file with
    // nothing read.
    bool any = false;
    for (;;) {
        if (file->start == file->end && !refill(file))
            return any ? BUFFEREDFILE_LINE : BUFFEREDFILE_LINE_END;
        any = true;
        const char *from = file->buffer.get() + file->start;
        size_t available = file->end - file->start;
        const void *newline = std::memchr(from, '\n', available);
        size_t take = newline ? static_cast<size_t>(static_cast<const char *>(newline) - from) : available;
        // line never grows past limit, so the subtraction cannot wrap. The newline does not count:
        // with a limit of 4, "abcd\n" is a whole line, while "abcde\n" gives "abcd" as too long
        // and the next read starts at "e".
        bool over = take > limit - line.size();
        if (over) {
            // Only up to the limit is kept; the reader stops here.
            take = limit - line.size();
            newline = nullptr;
        }
        line.append(from, take);
        // The newline is consumed though it was not stored, so the next call starts on the
        // following line.
        file->start += newline ? take + 1 : take;
        file->position += static_cast<int64_t>(newline ? take + 1 : take);
        if (over)
            return BUFFEREDFILE_LINE_TOO_LONG;
        if (newline)
            return BUFFEREDFILE_LINE;
    }
}
