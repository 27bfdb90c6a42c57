/*
 * Asks uname for the system and machine names on the first call of any function here and keeps
 * them in static buffers, which call_once fills a single time for all threads.
 */
#include "core/System.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

struct SystemNames {
    char os[65] = "Unknown";
    char machine[65] = "unknown";
    char processor[80] = "unknown native";
};

SystemNames g_names;
std::once_flag g_detected;

void copy_name(char *to, size_t size, const char *from)
{
    if (!from[0])
        return;
    std::snprintf(to, size, "%s", from);
}

void detect()
{
    struct utsname name;
    // The "unknown" defaults then stay for good, since call_once does not run detect again after a
    // normal return.
    if (uname(&name) != 0)
        return;
    copy_name(g_names.os, sizeof g_names.os, name.sysname);
    copy_name(g_names.machine, sizeof g_names.machine, name.machine);
    std::snprintf(g_names.processor, sizeof g_names.processor, "%s native", g_names.machine);
}

const SystemNames &names()
{
    std::call_once(g_detected, detect);
    return g_names;
}

}  // namespace

void System_DetectOS() { (void)names(); }

CONST_STRPTR System_OSName() { return names().os; }

CONST_STRPTR System_MachineName() { return names().machine; }

CONST_STRPTR System_ProcessorText() { return names().processor; }
