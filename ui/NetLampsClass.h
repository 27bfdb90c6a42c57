#pragma once
// NetLampsClass (Area.mui): one small lamp per connection slot of the
// network server, in two rows (c = (count + 1) / 2 lamps in the first; with
// an odd count the last lamp of the first row sits between the rows). The
// lamp count is PREF_NET_MAXCONNECTIONS, read at every set-up, 1 to 32.
//
// NetLamps_SetState may be called from any task: it stores the slot's state
// in a table shared by all lamp objects and queues MM_NetLamps_Redraw to each
// lamp object that is set up; each draws the changed lamp once. States
// persist for the whole run, so a new window shows the current ones. The
// lamp lock guards the states, the pending redraws and the list of lamp
// objects; drawing takes it too.
//
// Lamp states (net/TransferStatus.h TRANSFER_LAMP_*): 0 off, 1 connecting,
// 2 connected, 3 receiving, 4 stalled, 5 parked.
//
// Main task only, except NetLamps_SetState and NetLamps_State.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

constexpr ULONG NETLAMPS_SLOTS = 32;
constexpr ULONG NETLAMPS_STATES = 6;
constexpr ULONG NETLAMPS_SIZE = 7;   // a lamp is 7 x 7 pixels
constexpr ULONG NETLAMPS_PITCH = 8;  // from one lamp to the next

struct MP_NetLamps_Redraw {
    IPTR MethodID;
};

/// Makes the class with its lamp lock and object list, and makes
/// NetLamps_SetState the network server's lamp function
/// (Transfer_SetLampFunction). NetLamps_DeleteClass undoes both.
[[nodiscard]] BOOL NetLamps_CreateClass();
void NetLamps_DeleteClass();
[[nodiscard]] MUI_CustomClass *NetLamps_GetClass();

/// Sets a slot's state (slot 0..31, state 0..5; others are ignored) and
/// queues the redraws. Any task.
void NetLamps_SetState(LONG slot, LONG state);
/// A slot's state (0 for a slot out of range). Any task.
[[nodiscard]] LONG NetLamps_State(LONG slot);

/// The colour of a state as 0xRRGGBB (0 for a state out of range).
[[nodiscard]] ULONG NetLamps_Colour(LONG state);

/// Where lamp i is drawn relative to the inner left edge and the lamp top,
/// for a lamp count (tests and the drawing share it).
struct NetLampPlace {
    LONG x;
    LONG y;
};
[[nodiscard]] NetLampPlace NetLamps_Place(ULONG count, ULONG slot);
