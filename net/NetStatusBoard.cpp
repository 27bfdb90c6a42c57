// The network status board.

#include "net/NetStatusBoard.h"

#include <cstring>
#include <mutex>
#include <string>

#include "core/CatalogStrings.h"
#include "core/MethodQueue.h"
#include "include/CatalogIds.h"
#include "include/UIIds.h"
#include "net/NetConnection.h"

namespace {

// A generation of 0 goes with a null abortFlag: the two are set together, so a slot whose
// connection cannot be stopped shows 0.
struct Slot {
    char text[NETSTATUS_TEXT_SIZE];
    ULONG total;
    ULONG received;
    BOOL idle;
    ULONG generation;
    std::atomic<bool> *abortFlag;  // valid while the generation stands
};

std::mutex g_lock;
Slot g_slots[NETSTATUS_SLOTS];
// One counter serves all slots, so a number seen on one slot does not turn up on another until the
// counter wraps. 0 is kept for "nothing to stop".
ULONG g_nextGeneration = 1;
Object *g_window = nullptr;

// Slot -1, which a connection has when no status slot was free, fails here, so the writers drop
// its changes silently.
bool valid(LONG slot) { return slot >= 0 && ULONG(slot) < NETSTATUS_SLOTS; }

// A new generation: no Stop seen before this change can reach what follows.
void renew(Slot &s, std::atomic<bool> *abortFlag)
{
    s.generation = abortFlag ? g_nextGeneration++ : 0;
    // After 0xFFFFFFFF the counter wraps to 0, which NetStatus_Abort refuses, so it goes on at 1.
    if (g_nextGeneration == 0)
        g_nextGeneration = 1;
    s.abortFlag = abortFlag;
}

// Reads g_window, so the caller must hold g_lock. Without a window the change stays in the slot
// for a later NetStatus_Read.
void push(IPTR method, LONG slot)
{
    if (g_window)
        MethodQueue_Push(g_window, 2, method, IPTR(slot));
}

void copy_text(char *out, CONST_STRPTR text)
{
    std::strncpy(out, text, NETSTATUS_TEXT_SIZE - 1);
    // strncpy writes no zero when the text fills the space, so the last byte is set by hand.
    out[NETSTATUS_TEXT_SIZE - 1] = 0;
}

}  // namespace

void NetStatus_FormatURL(CONST_STRPTR url, char out[NETSTATUS_TEXT_SIZE])
{
    std::string text = "\033l";
    const std::string whole = url ? url : "";
    // A URL of 77 characters still goes in whole: with the two escape bytes it makes 79, the most
    // that fits before the zero. From 78 on, 2 + 73 + 3 bytes give 78.
    text += whole.size() >= 78 ? whole.substr(0, 73) + "..." : whole;
    // Doubling may push the end out: cut at byte 78 before each one.
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 2)) {
        // Cutting to 78 leaves room for one more byte, so the text is at most 79 after the
        // insertion. If the cut removes this "%" itself the loop ends, and no single "%" stays
        // behind.
        if (text.size() > 78)
            text.resize(78);
        if (at >= text.size())
            break;
        text.insert(at, 1, '%');
    }
    if (text.size() > NETSTATUS_TEXT_SIZE - 1)
        text.resize(NETSTATUS_TEXT_SIZE - 1);
    std::memcpy(out, text.c_str(), text.size() + 1);
}

void NetStatus_AddTotal(LONG slot, ULONG bytes)
{
    if (!valid(slot))
        return;
    std::lock_guard<std::mutex> hold(g_lock);
    g_slots[slot].idle = FALSE;
    g_slots[slot].total += bytes;
    push(MM_NetStatusWindow_Total, slot);
}

void NetStatus_AddReceived(LONG slot, ULONG bytes)
{
    if (!valid(slot))
        return;
    std::lock_guard<std::mutex> hold(g_lock);
    g_slots[slot].idle = FALSE;
    g_slots[slot].received += bytes;
    push(MM_NetStatusWindow_Received, slot);
}

// The board keeps a pointer into the connection. The slot must be cleared, parked or given another
// URL before the connection is freed, or a Stop would write to freed memory.
void NetStatus_SetURL(NetConnection *connection)
{
    if (connection)
        NetStatus_SetSlotURL(connection->nc_StatusSlot, connection->nc_URLKey.c_str(), &connection->nc_Abort);
}

void NetStatus_SetSlotURL(LONG slot, CONST_STRPTR url, std::atomic<bool> *abortFlag)
{
    if (!valid(slot))
        return;
    char text[NETSTATUS_TEXT_SIZE];
    // Formatted before the lock is taken, as building the strings needs nothing from the board.
    NetStatus_FormatURL(url, text);
    std::lock_guard<std::mutex> hold(g_lock);
    std::memcpy(g_slots[slot].text, text, sizeof text);
    renew(g_slots[slot], abortFlag);
    push(MM_NetStatusWindow_URL, slot);
}

void NetStatus_ClearSlot(LONG slot)
{
    if (!valid(slot))
        return;
    std::lock_guard<std::mutex> hold(g_lock);
    Slot &s = g_slots[slot];
    s.text[0] = 0;
    s.idle = FALSE;
    s.received = s.total = 0;
    renew(s, nullptr);
    push(MM_NetStatusWindow_Clear, slot);
}

void NetStatus_SetIdle(LONG slot)
{
    if (!valid(slot))
        return;
    std::lock_guard<std::mutex> hold(g_lock);
    Slot &s = g_slots[slot];
    s.received = s.total = 0;
    s.idle = TRUE;
    copy_text(s.text, CatalogStrings[MSG_PARKED_CONNECTION]);
    // Without a flag the generation becomes 0, so Stop has no effect on a parked link.
    renew(s, nullptr);
    push(MM_NetStatusWindow_Idle, slot);
}

BOOL NetStatus_Read(LONG slot, NetStatusSnapshot *snapshot)
{
    *snapshot = {};
    if (!valid(slot))
        return FALSE;
    // The text and the generation are copied under one lock, so the number handed back to
    // NetStatus_Abort belongs to the URL shown.
    std::lock_guard<std::mutex> hold(g_lock);
    const Slot &s = g_slots[slot];
    std::memcpy(snapshot->text, s.text, sizeof s.text);
    snapshot->total = s.total;
    snapshot->received = s.received;
    snapshot->idle = s.idle;
    snapshot->generation = s.generation;
    return TRUE;
}

BOOL NetStatus_Abort(LONG slot, ULONG generation)
{
    if (!valid(slot) || !generation)
        return FALSE;
    std::lock_guard<std::mutex> hold(g_lock);
    Slot &s = g_slots[slot];
    // If the window saw generation 5 and the slot has since been given a new URL as 6, a Stop with
    // 5 ends here.
    if (s.generation != generation || !s.abortFlag)
        return FALSE;
    // Set while g_lock is held, so the slot cannot pass to another connection between the test and
    // the store.
    s.abortFlag->store(true);
    return TRUE;
}

void NetStatus_SetWindow(Object *window)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_window = window;
}

Object *NetStatus_Window()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_window;
}

// The generation counter and the window are left as they are: a generation seen before the reset
// does not fit a slot filled after it. Nothing is queued to the window.
void NetStatus_Reset()
{
    std::lock_guard<std::mutex> hold(g_lock);
    for (Slot &s : g_slots)
        s = {};
}
