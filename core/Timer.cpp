#include "core/Timer.h"

#include <atomic>

#include "platform/timer/Timer.h"

namespace {

// The start reading and whether it is set, in one word for readers in other
// tasks: 0 means not open (a real reading of 0 is stored as 1).
std::atomic<uint64_t> g_start{0};

}  // namespace

BOOL Timer_Open()
{
    if (g_start.load() != 0)
        return TRUE;
    EClockVal now;
    ReadEClock(&now);
    uint64_t ticks = EClock_Ticks(&now);
    g_start.store(ticks ? ticks : 1);
    return TRUE;
}

void Timer_Close() { g_start.store(0); }

BOOL Timer_StartTicks(uint64_t *ticks)
{
    uint64_t start = g_start.load();
    if (start == 0)
        return FALSE;
    *ticks = start;
    return TRUE;
}
