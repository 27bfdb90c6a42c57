/*
 * Keeps one error number per thread and turns numbers into text. Codes from errno come in through
 * Dos_ErrorFromErrno, which picks a dos number or shifts the errno above ERROR_SYSTEM_BASE;
 * Dos_ErrorText undoes that shift when it needs the system's wording. Fault builds on
 * Dos_ErrorText, and PrintFault on Fault. The error value and the text buffer are both
 * thread-local, so no locking is needed.
 */
#include "platform/dos/DosError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

thread_local LONG last_error = 0;
thread_local char text_buffer[128];

struct ErrorText {
    LONG code;
    const char *text;
};

constexpr ErrorText error_texts[] = {
    {ERROR_INVALID_COMPONENT_NAME, "invalid component name"},
    {ERROR_OBJECT_WRONG_TYPE, "object is of the wrong type"},
    {ERROR_NO_FREE_STORE, "not enough memory"},
    {ERROR_BAD_TEMPLATE, "bad template"},
    {ERROR_BAD_NUMBER, "bad number"},
    {ERROR_REQUIRED_ARG_MISSING, "required argument missing"},
    {ERROR_KEY_NEEDS_ARG, "keyword needs an argument"},
    {ERROR_TOO_MANY_ARGS, "too many arguments"},
    {ERROR_UNMATCHED_QUOTES, "unmatched quotes"},
    {ERROR_LINE_TOO_LONG, "line too long"},
    {ERROR_BAD_PATTERN, "bad pattern"},
    {ERROR_OBJECT_IN_USE, "object in use"},
    {ERROR_OBJECT_EXISTS, "object already exists"},
    {ERROR_DIR_NOT_FOUND, "directory not found"},
    {ERROR_OBJECT_NOT_FOUND, "object not found"},
    {ERROR_OBJECT_TOO_LARGE, "object too large"},
    {ERROR_ACTION_NOT_KNOWN, "action not known"},
    {ERROR_INVALID_LOCK, "invalid lock"},
    {ERROR_DIRECTORY_NOT_EMPTY, "directory not empty"},
    {ERROR_TOO_MANY_LEVELS, "too many levels of links"},
    {ERROR_SEEK_ERROR, "seek error"},
    {ERROR_COMMENT_TOO_BIG, "comment too long"},
    {ERROR_DISK_FULL, "disk full"},
    {ERROR_DELETE_PROTECTED, "object is protected from deletion"},
    {ERROR_WRITE_PROTECTED, "object is protected from writing"},
    {ERROR_READ_PROTECTED, "object is protected from reading"},
    {ERROR_NOT_A_DOS_DISK, "not a valid file system"},
    {ERROR_NO_MORE_ENTRIES, "no more entries in directory"},
    {ERROR_RENAME_ACROSS_DEVICES, "rename across file systems"},
    {ERROR_FILE_NOT_OBJECT, "file is not executable"},
    {ERROR_BREAK, "break"},
    {ERROR_BAD_NAME, "bad name"},
};

}  // namespace

LONG IoErr()
{
    return last_error;
}

LONG SetIoErr(LONG code)
{
    // Handing back the old value lets a caller save the error, do other work and restore it.
    LONG old = last_error;
    last_error = code;
    return old;
}

CONST_STRPTR Dos_ErrorText(LONG code)
{
    for (const ErrorText &entry : error_texts)
        if (entry.code == code)
            return entry.text;
    // An errno of 5 without a dos number travels as 1005 and is looked up here as 5 again.
    // ERROR_SYSTEM_BASE itself carries no errno and falls through to the numeric text.
    if (code > ERROR_SYSTEM_BASE) {
        // strerror_r (GNU form) may or may not use our buffer.
        const char *text = strerror_r(code - ERROR_SYSTEM_BASE, text_buffer, sizeof text_buffer);
        return text;
    }
    snprintf(text_buffer, sizeof text_buffer, "error %ld", static_cast<long>(code));
    return text_buffer;
}

LONG Fault(LONG code, CONST_STRPTR header, STRPTR buffer, LONG len)
{
    if (!buffer || len <= 0)
        return 0;
    buffer[0] = 0;
    if (code == 0)
        return 0;
    const char *text = Dos_ErrorText(code);
    int n = header ? snprintf(buffer, static_cast<size_t>(len), "%s: %s", header, text)
                   : snprintf(buffer, static_cast<size_t>(len), "%s", text);
    if (n < 0)
        return 0;
    // snprintf returns the length the whole text would have had. With len 10 and "object not
    // found" (16 characters) the buffer holds 9, and 9 is returned.
    return n < len ? n : len - 1;
}

BOOL PrintFault(LONG code, CONST_STRPTR header)
{
    char line[256];
    // The size passed is one less than the array, so n is at most 254 and the newline still fits;
    // it replaces the closing zero, which write does not need.
    LONG n = Fault(code, header, line, sizeof line - 1);
    if (n <= 0)
        return FALSE;
    line[n++] = '\n';
    ssize_t written = write(STDERR_FILENO, line, static_cast<size_t>(n));
    // A partial write counts as not printed, and so does code 0, for which Fault returns no text.
    return written == n ? TRUE : FALSE;
}

LONG Dos_ErrorFromErrno(int error)
{
    switch (error) {
    case 0: return 0;
    case ENOENT: return ERROR_OBJECT_NOT_FOUND;
    case ENOTDIR: return ERROR_DIR_NOT_FOUND;
    case EEXIST: return ERROR_OBJECT_EXISTS;
    case ENOTEMPTY: return ERROR_DIRECTORY_NOT_EMPTY;
    case EISDIR: return ERROR_OBJECT_WRONG_TYPE;
    case ENOMEM: return ERROR_NO_FREE_STORE;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EROFS: return ERROR_WRITE_PROTECTED;
    // The errno does not tell reading from writing, so this picks the read error; open_file tests
    // for these two itself and chooses by access mode.
    case EACCES:
    case EPERM: return ERROR_READ_PROTECTED;
    case EBUSY:
    case ETXTBSY: return ERROR_OBJECT_IN_USE;
    case ELOOP: return ERROR_TOO_MANY_LEVELS;
    case ENAMETOOLONG: return ERROR_LINE_TOO_LONG;
    case EXDEV: return ERROR_RENAME_ACROSS_DEVICES;
    case EFBIG: return ERROR_OBJECT_TOO_LARGE;
    case ESPIPE: return ERROR_SEEK_ERROR;
    case ENOEXEC: return ERROR_FILE_NOT_OBJECT;
    case EBADF: return ERROR_INVALID_LOCK;
    // Keeps the errno recoverable, so Dos_ErrorText can still show the system's text for it.
    default: return ERROR_SYSTEM_BASE + error;
    }
}
