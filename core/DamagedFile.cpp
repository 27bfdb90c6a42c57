/*
 * Renames a damaged file to a free name beside it, then reports the damage and the outcome both in
 * the error log and on the error output. The result is the new name, or an empty string when the
 * file could not be renamed.
 */
#include "core/DamagedFile.h"

#include "core/ErrorLog.h"
#include "platform/dos/DosError.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"

std::string DamagedFile_KeepAside(CONST_STRPTR path, ULONG logType, const std::string &what)
{
    std::string kept;
    LONG error = 0;
    if (path && *path) {
        // Tries "x.damaged", then "x.damaged.1", "x.damaged.2" and so on, up to and including the
        // highest number.
        for (ULONG n = 0; n <= DAMAGEDFILE_MAX_NUMBER; n++) {
            std::string name = path;
            name += ".damaged";
            if (n) {
                name += '.';
                name += std::to_string(n);
            }
            // The rename never replaces: an older damaged file stays too.
            if (Rename(path, name.c_str())) {
                kept = name;
                break;
            }
            error = IoErr();
            // Only a name already taken is worth another number; a different error would end the
            // same way each time.
            if (error != ERROR_OBJECT_EXISTS)
                break;
        }
    }
    std::string message = path ? path : "";
    message += " is damaged: ";
    message += what;
    if (!kept.empty()) {
        message += "; it was kept as ";
        message += kept;
    } else {
        char reason[128];
        if (Fault(error, nullptr, reason, LONG(sizeof reason)) <= 0)
            reason[0] = 0;
        message += "; it could not be kept aside";
        if (reason[0]) {
            message += " (";
            message += reason;
            message += ')';
        }
    }
    ErrorLog_Add(logType, ERRORLOG_LEVEL_WARNING, 0, nullptr, message.c_str());
    // Added after the log call, so the log entry carries no line end.
    message += '\n';
    FPuts(Dos_ErrorOutput(), message.c_str());
    return kept;
}
