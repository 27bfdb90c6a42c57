#pragma once
// The network status board: per connection slot (32) a text (the URL being
// fetched or the parked-link text, beginning with the left-align escape),
// the announced total, the bytes received and an idle flag. The network
// server writes it through the NetStatus_ functions; while a status window
// is registered each change is then queued to it (MethodQueue_Push with
// {slot}); the window reads the slot back as a snapshot.
//
// Connections are never handed to the main task: a slot's generation grows
// each time the slot is given a URL, cleared or parked, and Stop names the
// slot and the generation it saw, so it can only abort the connection that
// was shown.
//
// Locks: one mutex guards the whole board and the window word; pushes
// happen under it, so once NetStatus_SetWindow(NULL) returns nothing more
// is queued to the old window. Any task.

#include <atomic>
#include <cstdint>

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

struct NetConnection;

constexpr ULONG NETSTATUS_SLOTS = 32;
constexpr ULONG NETSTATUS_TEXT_SIZE = 80;

// What the main task reads of a slot.
struct NetStatusSnapshot {
    char text[NETSTATUS_TEXT_SIZE];  // "" when the slot is clear
    ULONG total;
    ULONG received;
    BOOL idle;
    ULONG generation;                // 0 while no connection can be stopped
};

void NetStatus_AddTotal(LONG slot, ULONG bytes);
void NetStatus_AddReceived(LONG slot, ULONG bytes);
/// The connection's URL key on its status slot; Stop then sets its abort
/// flag. Server task.
void NetStatus_SetURL(NetConnection *connection);
/// The same for a slot, a URL and the abort flag to set (NULL: none).
void NetStatus_SetSlotURL(LONG slot, CONST_STRPTR url, std::atomic<bool> *abortFlag);
void NetStatus_ClearSlot(LONG slot);
void NetStatus_SetIdle(LONG slot);

/// A copy of the slot; FALSE (snapshot cleared) for a slot out of range.
BOOL NetStatus_Read(LONG slot, NetStatusSnapshot *snapshot);

/// Sets the abort flag of the slot's connection when the slot still holds
/// that generation; TRUE when it did. The caller wakes the server.
BOOL NetStatus_Abort(LONG slot, ULONG generation);

/// The window the changes are queued to (NULL: none), and the one set.
void NetStatus_SetWindow(Object *window);
[[nodiscard]] Object *NetStatus_Window();

/// Clears every slot (start-up and tests).
void NetStatus_Reset();

/// The status text of a URL as it is stored (gauge info-text form): "\el",
/// the URL (78 characters or more: its first 73 and "..."), every "%"
/// doubled while the text stays within NETSTATUS_TEXT_SIZE - 1.
void NetStatus_FormatURL(CONST_STRPTR url, char out[NETSTATUS_TEXT_SIZE]);
