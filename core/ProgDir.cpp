// The program directory override.

#include "core/ProgDir.h"

#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/dos/Var.h"

namespace {

// A nonzero g_override means installed, and this code owns that lock; g_previous has meaning only
// while it is set.
BPTR g_override = 0;
BPTR g_previous = 0;

}  // namespace

void ProgDir_Init()
{
    if (g_override)
        return;
    char value[PROGDIR_VALUE_SIZE];
    if (GetVar(PROGDIR_VARIABLE, value, sizeof value, 0) < 0 || !value[0])
        return;
    BPTR lock = Lock(value, SHARED_LOCK);
    if (!lock)
        return;
    // A file is no program drawer.
    FileInfoBlock info{};
    // A positive entry type is a drawer, a negative one a file.
    if (!Examine(lock, &info) || info.fib_DirEntryType <= 0) {
        UnLock(lock);
        return;
    }
    g_previous = SetProgramDir(lock);
    g_override = lock;
}

void ProgDir_Exit()
{
    if (!g_override)
        return;
    // Put back before the unlock, so "PROGDIR:" does not refer to a released lock.
    SetProgramDir(g_previous);
    UnLock(g_override);
    g_override = 0;
    g_previous = 0;
}

BPTR ProgDir_Lock()
{
    return g_override;
}
